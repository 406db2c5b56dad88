#include "installer/core/Shortcuts.h"

#include "installer/core/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

namespace {

const QString kSubmenu = QStringLiteral("Dorvale");
const QString kRemoveEntry = QStringLiteral("Vantrel-remove.desktop");
const QString kMenuFragment = QStringLiteral("/dorvale-vantrel.menu");

bool writeText(const QString &path, const QString &text)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}

// The desktop file id of an entry in applications/Dorvale/ is "Dorvale-Vantrel.desktop".
// No document type line: menu readers (GLib's, KDE's) parse without a DTD.
QString menuFragment()
{
    return QStringLiteral("<Menu>\n"
                          "  <Name>Applications</Name>\n"
                          "  <Menu>\n"
                          "    <Name>%1</Name>\n"
                          "    <Directory>%1.directory</Directory>\n"
                          "    <Include>\n"
                          "      <Filename>%1-%2</Filename>\n"
                          "      <Filename>%1-%3</Filename>\n"
                          "    </Include>\n"
                          "  </Menu>\n"
                          "</Menu>\n")
        .arg(kSubmenu, DesktopEntry::FileName, kRemoveEntry);
}

} // namespace

const QString Shortcuts::IconFile = QStringLiteral("vantrel.png");
const QString Shortcuts::Submenu = kSubmenu;
const QString Shortcuts::RemoveEntryFile = kRemoveEntry;

QStringList Shortcuts::menuFiles(const InstallPlaces &places)
{
    if (places.applicationsFolder.isEmpty())
        return {};
    const QString submenu = places.applicationsFolder + u'/' + kSubmenu + u'/';
    return {submenu + DesktopEntry::FileName, submenu + kRemoveEntry, places.menusFolder + kMenuFragment,
            places.directoriesFolder + u'/' + kSubmenu + QStringLiteral(".directory")};
}

Shortcuts::Shortcuts(const InstallPlaces &places, const QString &installFolder)
    : m_places(places), m_folder(QDir::cleanPath(installFolder))
{}

bool Shortcuts::writeIcon()
{
    Q_INIT_RESOURCE(installer);
    const QString path = m_folder + u'/' + IconFile;
    QFile icon(QStringLiteral(":/installer/vantrel.png"));
    if (!icon.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(icon.readAll());
    return out.commit();
}

bool Shortcuts::writeEntry(const QString &path)
{
    if (!writeIcon() || !writeText(path, DesktopEntry::text(m_folder, m_folder + u'/' + IconFile)))
        return false;
    // Desktops start only launchers that are executable.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup
                                    | QFile::ExeOther);
    return true;
}

void Shortcuts::markTrusted(const QString &path)
{
    if (m_places.trustTool.isEmpty())
        return;
    // GNOME asks before running a desktop launcher it does not trust; others ignore the mark.
    QProcess gio;
    gio.start(m_places.trustTool, {QStringLiteral("set"), QStringLiteral("-t"), QStringLiteral("string"), path,
                                   QStringLiteral("metadata::trusted"), QStringLiteral("true")});
    if (!gio.waitForFinished(5000))
        gio.kill();
    gio.waitForFinished(1000);
}

bool Shortcuts::createDesktop()
{
    if (m_places.desktopFolder.isEmpty() || !QFileInfo(m_places.desktopFolder).isDir())
        return false;
    const QString path = m_places.desktopFolder + u'/' + DesktopEntry::FileName;
    if (!writeEntry(path))
        return false;
    markTrusted(path);
    return true;
}

bool Shortcuts::createMenuEntry()
{
    if (m_places.applicationsFolder.isEmpty())
        return false;
    const QString entry = m_places.applicationsFolder + u'/' + kSubmenu + u'/' + DesktopEntry::FileName;
    const QString directory = QStringLiteral("[Desktop Entry]\nType=Directory\nName=%1\nIcon=folder\n").arg(kSubmenu);
    if (!writeEntry(entry))
        return false;
    // Offered only where the copied installer can do it.
    const QString remove = m_places.applicationsFolder + u'/' + kSubmenu + u'/' + kRemoveEntry;
    if (QFileInfo::exists(m_folder + QStringLiteral("/install"))) {
        if (!writeText(remove, DesktopEntry::removeText(m_folder, m_folder + u'/' + IconFile)))
            return false;
        QFile::setPermissions(remove, QFile::permissions(remove) | QFile::ExeOwner | QFile::ExeUser);
    }
    return writeText(m_places.directoriesFolder + u'/' + kSubmenu + QStringLiteral(".directory"), directory)
           && writeText(m_places.menusFolder + kMenuFragment, menuFragment());
}

#include "installer/core/Uninstall.h"

#include "installer/core/CopyPlan.h"
#include "installer/core/CopyRun.h"
#include "installer/core/DesktopEntry.h"
#include "installer/core/Shortcuts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

const QStringList Uninstall::DataFiles{QStringLiteral("medic.mdb"), QStringLiteral("medic.mdw"),
                                       QStringLiteral("medics.ini")};

Uninstall::Uninstall(const InstallPlaces &places, const QString &installFolder)
    : m_places(places), m_folder(QDir::cleanPath(installFolder))
{}

bool Uninstall::isInstalled() const
{
    return QFileInfo::exists(m_folder + u'/' + CopyRun::LogFileName);
}

QStringList Uninstall::loggedFiles() const
{
    QFile log(m_folder + u'/' + CopyRun::LogFileName);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    // Only names the wizard copies, and only in this folder: the log is a text file anyone
    // with access to the folder may have changed.
    QStringList known = CopyPlan::packageFiles();
    known << CopyRun::InstallerFile;
    QStringList files;
    const QString separator = QStringLiteral(" => ");
    for (const QString &line : QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"))) {
        const qsizetype at = line.indexOf(separator);
        if (at < 0)
            continue;
        const QString name = line.left(at);
        if (known.contains(name) && line.mid(at + separator.size()) == m_folder + u'/' + name && !files.contains(name))
            files << name;
    }
    return files;
}

void Uninstall::remove(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return;
    if (QFile::remove(path))
        m_removed << path;
    else
        m_failed << path;
}

void Uninstall::removeEmptyFolder(const QString &path)
{
    if (QFileInfo(path).isDir() && QDir().rmdir(path))
        m_removed << path;
}

bool Uninstall::run(bool removeData)
{
    m_removed.clear();
    m_kept.clear();
    m_failed.clear();
    for (const QString &name : loggedFiles()) {
        const QString path = m_folder + u'/' + name;
        if (!removeData && DataFiles.contains(name)) {
            if (QFileInfo::exists(path))
                m_kept << path;
            continue;
        }
        remove(path);
    }
    remove(m_folder + u'/' + Shortcuts::IconFile);
    if (!m_places.desktopFolder.isEmpty())
        remove(m_places.desktopFolder + u'/' + DesktopEntry::FileName);
    for (const QString &path : Shortcuts::menuFiles(m_places))
        remove(path);
    removeEmptyFolder(m_places.applicationsFolder + u'/' + Shortcuts::Submenu);
    // The log goes last: without it a second run would not know what to remove.
    if (m_failed.isEmpty())
        remove(m_folder + u'/' + CopyRun::LogFileName);
    removeEmptyFolder(m_folder);
    return m_failed.isEmpty();
}

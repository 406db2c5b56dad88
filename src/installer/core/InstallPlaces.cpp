#include "installer/core/InstallPlaces.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextStream>

#include <unistd.h>

namespace {

QString fromEnv(const QProcessEnvironment &env, const QString &name, const QString &fallback)
{
    const QString value = env.value(name);
    // The XDG rules ignore relative values.
    return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : fallback;
}

} // namespace

QString InstallPlaces::defaultFolder() const
{
    return root + QStringLiteral("/Dorvale/Vantrel");
}

QString InstallPlaces::desktopOf(const QString &home, const QString &configHome)
{
    QString desktop = home + QStringLiteral("/Desktop");
    QFile dirs(configHome + QStringLiteral("/user-dirs.dirs"));
    if (dirs.open(QIODevice::ReadOnly | QIODevice::Text)) {
        static const QRegularExpression line(QStringLiteral(R"(^\s*XDG_DESKTOP_DIR\s*=\s*"([^"]*)\"\s*$)"));
        QTextStream in(&dirs);
        while (!in.atEnd()) {
            const auto match = line.match(in.readLine());
            if (!match.hasMatch())
                continue;
            QString value = match.captured(1);
            if (value.startsWith(QLatin1String("$HOME")))
                value = home + value.mid(5);
            if (QDir::isAbsolutePath(value))
                desktop = value;
        }
    }
    desktop = QDir::cleanPath(desktop);
    if (desktop == QDir::cleanPath(home) || !QFileInfo(desktop).isDir())
        return QString();
    return desktop;
}

InstallPlaces InstallPlaces::forUser(bool admin, const QProcessEnvironment &env)
{
    const QString home = QDir::cleanPath(env.value(QStringLiteral("HOME"), QDir::homePath()));
    const QString dataHome = fromEnv(env, QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    const QString configHome = fromEnv(env, QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));

    InstallPlaces places;
    places.desktopFolder = desktopOf(home, configHome);
    if (admin) {
        places.root = QStringLiteral("/opt");
        places.applicationsFolder = QStringLiteral("/usr/share/applications");
        places.menusFolder = QStringLiteral("/etc/xdg/menus/applications-merged");
        places.directoriesFolder = QStringLiteral("/usr/share/desktop-directories");
    } else {
        places.root = home + QStringLiteral("/.local/opt");
        places.applicationsFolder = dataHome + QStringLiteral("/applications");
        places.menusFolder = configHome + QStringLiteral("/menus/applications-merged");
        places.directoriesFolder = dataHome + QStringLiteral("/desktop-directories");
    }
    return places;
}

InstallPlaces InstallPlaces::current()
{
    InstallPlaces places = forUser(::geteuid() == 0, QProcessEnvironment::systemEnvironment());
    places.trustTool = QStandardPaths::findExecutable(QStringLiteral("gio"));
    return places;
}

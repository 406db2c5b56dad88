#pragma once

#include <QProcessEnvironment>
#include <QString>

// Where an installation and its shortcuts go, for the user running the
// installer: the system's folders for root, the user's own otherwise.
class InstallPlaces
{
public:
    QString root;               // plays the program files folder: /opt or ~/.local/opt
    QString desktopFolder;      // empty when the user has no desktop folder
    QString applicationsFolder; // .desktop files of the menu
    QString menusFolder;        // menu fragments merged into the applications menu
    QString directoriesFolder;  // .directory files naming submenus
    QString trustTool;          // gio, to mark a desktop launcher trusted; empty: not marked

    QString defaultFolder() const;

    // `admin` stands for root; the folders come from HOME and the XDG variables in `env`.
    static InstallPlaces forUser(bool admin, const QProcessEnvironment &env);
    static InstallPlaces current();

    // The user's desktop as xdg-user-dir finds it: XDG_DESKTOP_DIR in user-dirs.dirs, else
    // ~/Desktop; empty when it does not exist or is the home folder itself (no desktop).
    static QString desktopOf(const QString &home, const QString &configHome);
};

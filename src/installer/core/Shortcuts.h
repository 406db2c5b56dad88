#pragma once

#include "installer/core/InstallPlaces.h"

#include <QString>
#include <QStringList>

// Creates the launchers that stand for the shell links: Vantrel.desktop on the
// desktop, and in the applications menu under a Dorvale submenu.
class Shortcuts
{
public:
    static const QString IconFile; // written into the install folder for both launchers
    static const QString Submenu;
    static const QString RemoveEntryFile;

    // The menu entries (the program's and "Remove Vantrel"), the menu fragment and the .directory file.
    static QStringList menuFiles(const InstallPlaces &places);

    Shortcuts(const InstallPlaces &places, const QString &installFolder);

    bool createDesktop();
    bool createMenuEntry();

private:
    bool writeIcon();
    bool writeEntry(const QString &path);
    void markTrusted(const QString &path);

    InstallPlaces m_places;
    QString m_folder;
};

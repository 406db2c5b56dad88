#pragma once

#include "installer/core/InstallPlaces.h"

#include <QString>
#include <QStringList>

// Removes what a wizard install put in place: the files install.log names in
// the install folder, the launchers and the menu files. The database, the
// workgroup file and the settings stay unless the user asks for them to go.
class Uninstall
{
public:
    // The files that hold the user's records and choices.
    static const QStringList DataFiles;

    Uninstall(const InstallPlaces &places, const QString &installFolder);

    // False when the folder holds no install.log (nothing known to remove).
    bool isInstalled() const;
    // True when everything meant to go is gone.
    bool run(bool removeData);

    const QStringList &removed() const { return m_removed; }
    const QStringList &kept() const { return m_kept; }
    const QStringList &failed() const { return m_failed; }

private:
    QStringList loggedFiles() const;
    void remove(const QString &path);
    void removeEmptyFolder(const QString &path);

    InstallPlaces m_places;
    QString m_folder;
    QStringList m_removed;
    QStringList m_kept;
    QStringList m_failed;
};

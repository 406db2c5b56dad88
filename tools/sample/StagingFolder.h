#pragma once

#include <QLockFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A hidden folder inside the target folder (".vantrel-sample-XXXXXX") where
// the files are made under their own names, and from which they move into
// place at the very end: a run that fails or is stopped leaves nothing in the
// target folder. One killed outright leaves its staging folder behind; a
// later run in the same folder removes it once its owner is no longer running
// (a lock file inside names the owner).
class StagingFolder
{
public:
    explicit StagingFolder(const QString &target);

    bool isValid() const { return m_lock != nullptr; }
    QString errorString() const { return m_error; }
    QString path() const { return m_dir.path(); }

    // Moves the named files into the target folder, never over a file that is
    // there: all of them or none.
    bool publish(const QStringList &names, QString *error);

    // Removes what runs that died left in the target folder.
    static void removeStale(const QString &target);

private:
    QString m_target;
    QString m_error;
    // Declared before the lock: the lock is released before the folder goes.
    QTemporaryDir m_dir;
    std::unique_ptr<QLockFile> m_lock;
};

#include "StagingFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kPrefix = QStringLiteral(".vantrel-sample-");
const QString kLockName = QStringLiteral("owner.lock");

// A folder whose owner died between making it and taking its lock has no lock
// file; one that young may still be about to get it.
constexpr qint64 kUnlockedGraceMs = 60 * 1000;

} // namespace

StagingFolder::StagingFolder(const QString &target)
    : m_target(target), m_dir(QDir(target).filePath(kPrefix + QStringLiteral("XXXXXX")))
{
    if (!m_dir.isValid()) {
        m_error = m_dir.errorString();
        return;
    }
    auto lock = std::make_unique<QLockFile>(QDir(m_dir.path()).filePath(kLockName));
    if (!lock->tryLock(0)) {
        m_error = QStringLiteral("cannot lock %1").arg(QDir::toNativeSeparators(m_dir.path()));
        return;
    }
    m_lock = std::move(lock);
}

bool StagingFolder::publish(const QStringList &names, QString *error)
{
    const QDir staging(m_dir.path());
    const QDir target(m_target);
    QStringList moved;
    for (const QString &name : names) {
        // QFile::rename never replaces an existing file.
        if (QFile::rename(staging.filePath(name), target.filePath(name))) {
            moved << name;
            continue;
        }
        *error = QFileInfo::exists(target.filePath(name))
                     ? QStringLiteral("%1 already exists; it is left unchanged.")
                           .arg(QDir::toNativeSeparators(target.filePath(name)))
                     : QStringLiteral("%1 could not be written.").arg(QDir::toNativeSeparators(target.filePath(name)));
        for (const QString &back : std::as_const(moved))
            QFile::rename(target.filePath(back), staging.filePath(back));
        return false;
    }
    return true;
}

void StagingFolder::removeStale(const QString &target)
{
    const QFileInfoList folders
        = QDir(target).entryInfoList({kPrefix + QStringLiteral("*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &folder : folders) {
        if (folder.isSymLink())
            continue;
        const QString lockPath = QDir(folder.filePath()).filePath(kLockName);
        if (QFileInfo::exists(lockPath)) {
            // Only a lock whose process is gone is stale; a live run keeps its folder however long it takes.
            QLockFile lock(lockPath);
            lock.setStaleLockTime(0);
            if (!lock.tryLock(0))
                continue;
            lock.unlock();
        } else if (folder.lastModified().msecsTo(QDateTime::currentDateTime()) < kUnlockedGraceMs) {
            continue;
        }
        QDir(folder.filePath()).removeRecursively();
    }
}

#include "core/reminders/RunLock.h"

#include <QDeadlineTimer>
#include <QLockFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>

namespace {

// One number for "the reminder run" among the advisory locks of the database.
constexpr qint64 AdvisoryKey = 0x56616e7472656c31; // "Vantrel1"

bool isPostgres(const QSqlDatabase &db)
{
    return db.driverName() == QLatin1String("QPSQL");
}

} // namespace

RunLock::RunLock(const QSqlDatabase &db) : m_db(db) {}

RunLock::~RunLock()
{
    if (m_advisory) {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("SELECT pg_advisory_unlock(?)"));
        q.addBindValue(AdvisoryKey);
        q.exec();
    }
    if (m_file)
        m_file->unlock();
}

bool RunLock::acquire(int waitMs)
{
    if (isPostgres(m_db)) {
        const QDeadlineTimer deadline(waitMs);
        QSqlQuery q(m_db);
        while (true) {
            q.prepare(QStringLiteral("SELECT pg_try_advisory_lock(?)"));
            q.addBindValue(AdvisoryKey);
            if (!q.exec() || !q.next()) {
                m_error = q.lastError().text();
                return false;
            }
            if (q.value(0).toBool()) {
                m_advisory = true;
                return true;
            }
            if (deadline.hasExpired()) {
                m_error = QStringLiteral("another reminder run is still working on this database");
                return false;
            }
            QThread::msleep(200);
        }
    }
    // The connection may name its file as a URI with options.
    QString file = m_db.databaseName();
    if (file.startsWith(QLatin1String("file:")))
        file = QUrl(file).toLocalFile();
    const QString lockPath = file + QStringLiteral(".remind-lock");
    m_file = std::make_unique<QLockFile>(lockPath);
    // A holder on another computer cannot be asked whether it still runs;
    // no run takes hours.
    m_file->setStaleLockTime(3 * 60 * 60 * 1000);
    if (m_file->tryLock(waitMs))
        return true;
    m_error = m_file->error() == QLockFile::LockFailedError
                  ? QStringLiteral("another reminder run is still working on this database")
                  : QStringLiteral("the lock file %1 cannot be written").arg(lockPath);
    m_file.reset();
    return false;
}

#pragma once

#include <QSqlDatabase>
#include <QString>

#include <memory>

class QLockFile;

// Lets one unattended reminder run at a time work on a database, without a
// write lock: other copies keep saving while the run talks to the mail
// server. A second run waits here and then finds the first one's notices
// logged. On SQLite a lock file beside the database (shared folders too), on
// PostgreSQL an advisory lock of the session; both go when the process dies.
class RunLock
{
public:
    explicit RunLock(const QSqlDatabase &db);
    ~RunLock();
    RunLock(const RunLock &) = delete;
    RunLock &operator=(const RunLock &) = delete;

    // Waits up to `waitMs` for another run to end; false with error() otherwise.
    bool acquire(int waitMs);
    QString error() const { return m_error; }

private:
    QSqlDatabase m_db;
    std::unique_ptr<QLockFile> m_file;
    bool m_advisory = false;
    QString m_error;
};

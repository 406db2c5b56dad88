#pragma once

#include "core/data/DbError.h"

#include <QSqlDatabase>
#include <QString>

// One write transaction on a connection, rolled back unless committed. The
// outermost one takes the engine's write lock at once (Dialect::beginWrite),
// so writers queue instead of deadlocking; one opened while another is active
// on the same connection becomes a savepoint inside it, so a part can fail
// without losing the work around it. Inner transactions end before outer ones.
class WriteTransaction
{
public:
    explicit WriteTransaction(const QSqlDatabase &db);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction &) = delete;
    WriteTransaction &operator=(const WriteTransaction &) = delete;

    // Begun, and neither committed nor rolled back yet. False right after
    // construction when the transaction could not begin: error() tells why.
    bool isActive() const { return m_active; }
    bool isSavepoint() const { return m_level > 0; }

    // False with error() when nothing was begun, a transaction opened inside
    // this one is still open, or the engine refused; the work is rolled back then.
    bool commit();
    void rollback();

    const DbError &error() const { return m_error; }

    // How many transactions are open on the connection of this name.
    static int depth(const QString &connectionName);

private:
    bool run(const QString &sql, bool keepError);
    void finish();

    QSqlDatabase m_db;
    QString m_savepoint;
    int m_level = 0;
    bool m_active = false;
    DbError m_error;
};

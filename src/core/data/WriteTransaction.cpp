#include "core/data/WriteTransaction.h"

#include "core/data/Dialect.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Open transactions per connection name. Connections live on their own
// threads, so the table is shared; no statement runs while it is locked.
QMutex depthMutex;
QHash<QString, int> depths;

int currentDepth(const QString &name)
{
    const QMutexLocker lock(&depthMutex);
    return depths.value(name);
}

void setDepth(const QString &name, int depth)
{
    const QMutexLocker lock(&depthMutex);
    if (depth > 0)
        depths.insert(name, depth);
    else
        depths.remove(name);
}

} // namespace

WriteTransaction::WriteTransaction(const QSqlDatabase &db) : m_db(db), m_level(currentDepth(db.connectionName()))
{
    if (m_level == 0) {
        m_active = run(Dialect::forDatabase(m_db).beginWrite(), true);
    } else {
        m_savepoint = QStringLiteral("vantrel_tx_%1").arg(m_level);
        m_active = run(QStringLiteral("SAVEPOINT ") + m_savepoint, true);
    }
    if (m_active)
        setDepth(m_db.connectionName(), m_level + 1);
}

WriteTransaction::~WriteTransaction()
{
    rollback();
}

int WriteTransaction::depth(const QString &connectionName)
{
    return currentDepth(connectionName);
}

bool WriteTransaction::run(const QString &sql, bool keepError)
{
    QSqlQuery q(m_db);
    if (q.exec(sql))
        return true;
    if (!keepError)
        return false;
    m_error = DbError::fromSqlError(q.lastError(), m_db);
    // A closed connection fails without saying why.
    if (!m_error.isValid())
        m_error = DbError::make(m_db.isOpen() ? QStringLiteral("%1 failed.").arg(sql)
                                              : QStringLiteral("The database connection is not open."));
    return false;
}

void WriteTransaction::finish()
{
    m_active = false;
    setDepth(m_db.connectionName(), m_level);
}

bool WriteTransaction::commit()
{
    if (!m_active) {
        if (!m_error.isValid())
            m_error = DbError::make(QStringLiteral("The transaction is not active."));
        return false;
    }
    if (currentDepth(m_db.connectionName()) > m_level + 1) {
        m_error = DbError::make(QStringLiteral("A transaction opened inside this one is still open."));
        return false;
    }
    if (isSavepoint()) {
        // PostgreSQL refuses the release after a failed statement inside.
        if (run(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint, true)) {
            finish();
            return true;
        }
        rollback();
        return false;
    }
    // After a failed statement PostgreSQL answers COMMIT by rolling back
    // without an error; a query in between tells.
    if (run(QStringLiteral("SELECT 1"), true) && run(QStringLiteral("COMMIT"), true)) {
        finish();
        return true;
    }
    rollback();
    return false;
}

void WriteTransaction::rollback()
{
    if (!m_active)
        return;
    if (isSavepoint()) {
        run(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_savepoint, false);
        run(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint, false);
    } else {
        run(QStringLiteral("ROLLBACK"), false);
    }
    finish();
}

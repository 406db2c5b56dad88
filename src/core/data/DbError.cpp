#include "core/data/DbError.h"

#include "core/data/Dialect.h"

#include <QSqlError>

DbError DbError::fromSqlError(const QSqlError &error, const QSqlDatabase &db)
{
    return fromSqlError(error, Dialect::forDatabase(db));
}

DbError DbError::fromSqlError(const QSqlError &error, const Dialect &dialect)
{
    DbError e;
    e.description = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    e.nativeNumber = error.nativeErrorCode();
    e.source = dialect.errorSource();
    e.sqlState = dialect.isDuplicateKey(e.nativeNumber, e.description) ? DuplicateKey : e.nativeNumber;
    return e;
}

DbError DbError::make(const QString &description, const QString &source, const QString &sqlState)
{
    DbError e;
    e.description = description;
    e.source = source;
    e.sqlState = sqlState;
    return e;
}

#include "core/data/DbError.h"

#include <QSqlError>

DbError DbError::fromSqlError(const QSqlError &error, const QString &driverName)
{
    DbError e;
    e.description = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    e.nativeNumber = error.nativeErrorCode();
    const bool pg = driverName.startsWith(QLatin1String("QPSQL"));
    e.source = pg ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
    e.sqlState = e.nativeNumber;
    if (pg) {
        if (e.nativeNumber == QLatin1String("23505"))
            e.sqlState = DuplicateKey;
    } else {
        // 1555 primary key, 2067 unique index; 19 is the plain constraint code an
        // older driver reports, which carries the kind only in its text.
        if (e.nativeNumber == QLatin1String("1555") || e.nativeNumber == QLatin1String("2067"))
            e.sqlState = DuplicateKey;
        else if (e.nativeNumber == QLatin1String("19") && e.description.contains(QLatin1String("UNIQUE")))
            e.sqlState = DuplicateKey;
    }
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

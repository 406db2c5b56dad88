#pragma once

#include <QString>

class Dialect;
class QSqlDatabase;
class QSqlError;

// A provider error as the windows see it. Duplicate keys are classified here,
// once, so every window can test for the state "3022" whatever the engine.
struct DbError
{
    QString description;
    QString source;
    QString nativeNumber;
    QString sqlState;

    static inline const QString DuplicateKey = QStringLiteral("3022");
    static inline const QString DuplicateKeyAlt = QStringLiteral("3399");

    bool isValid() const { return !description.isEmpty() || !sqlState.isEmpty(); }
    bool isDuplicateKey() const { return sqlState == DuplicateKey; }

    // An error of a statement on `db`, or on an engine of `dialect`.
    static DbError fromSqlError(const QSqlError &error, const QSqlDatabase &db);
    static DbError fromSqlError(const QSqlError &error, const Dialect &dialect);
    static DbError make(const QString &description, const QString &source = QStringLiteral("Vantrel"),
                        const QString &sqlState = QString());
};

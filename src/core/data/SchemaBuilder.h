#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Creates the schema in an empty database and brings an older one up to date,
// on either engine, from the one definition in Schema.
class SchemaBuilder
{
public:
    // Every table, the one Utils row (no program password) and the version, in
    // one transaction: all or nothing.
    static bool create(const QSqlDatabase &db, QString *error);

    // Adds each missing table and column, leaves existing ones alone and records
    // the version. Runs on every start; returns the real failures (one text
    // each), empty when there are none. A current database is only read.
    static QStringList upgrade(const QSqlDatabase &db);

    // The recorded version; 0 for a database from before versions were kept.
    static int version(const QSqlDatabase &db, QString *error = nullptr);
};

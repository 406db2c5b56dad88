#pragma once

#include "core/data/Schema.h"

#include <QSqlDatabase>
#include <QString>

// Gives an existing PostgreSQL table what a new database has, altering it in
// place and keeping every row.
class PostgresTableAlter
{
public:
    // Case-insensitive texts, yes/no columns that are never empty, and a
    // counter that numbers new rows after the highest in use; one ALTER TABLE
    // for all columns, so the table is rewritten once.
    static bool conform(const QSqlDatabase &db, const TableDef &table, QString *error);
    // The table's relationships that are still missing, added; one with other
    // actions than the definition's is replaced.
    static bool addMissingForeignKeys(const QSqlDatabase &db, const TableDef &table, QString *error);
};

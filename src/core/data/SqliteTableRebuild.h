#pragma once

#include "core/data/Schema.h"

#include <QSqlDatabase>
#include <QString>

class Dialect;

// Gives an existing SQLite table the definition a new database has, by the
// steps SQLite documents for changing one: a new table with the copied rows
// takes the old one's place, its indexes and triggers are made again, and the
// counter goes on where it stood. Foreign keys must be off.
class SqliteTableRebuild
{
public:
    // A table whose stored definition is already the new one is left alone.
    static bool conform(const QSqlDatabase &db, const Dialect &dialect, const TableDef &table, QString *error);
};

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Column kinds as the record windows know them (the original engine's types).
// Blob: stored bytes (documents), read and written in pieces through Dialect.
enum class FieldKind { Text, Long, YesNo, DateTime, Memo, Counter, Blob };

struct ColumnDef
{
    QString name;
    FieldKind kind = FieldKind::Text;
    int size = 0;          // characters, for Text
    bool required = false; // NOT NULL
    int addedInStep = 0;   // 0: base schema; n: added by upgrade step n
};

struct ForeignKeyDef
{
    enum class Action { NoAction, Cascade, SetNull };
    // One column, or several joined by ", " for a link to a composite key.
    QString column;
    QString refTable;
    QString refColumn;
    Action onDelete = Action::NoAction;
    Action onUpdate = Action::NoAction;
};

struct TableDef
{
    QString name;
    QList<ColumnDef> columns;
    QStringList primaryKey;
    QString primaryKeyConstraint; // named constraint, when the table has one
    QList<QStringList> uniques;
    QList<QStringList> indexes; // plain indexes, for lookups the keys do not serve
    QList<ForeignKeyDef> foreignKeys;
    int addedInStep = 0; // 0: base schema; n: created by upgrade step n
    // n: created by the numbered step n instead of the add-missing pass, since
    // the steps before it expect the tables of their own time.
    int createdByStep = 0;

    const ColumnDef *column(const QString &columnName) const;
};

// The one definition of every table and column; DDL, upgrade and the data
// sets' field kinds all come from here.
namespace Schema {

const QList<TableDef> &tables();
const TableDef *table(const QString &name);                                   // case-insensitive
const ColumnDef *column(const QString &tableName, const QString &columnName); // case-insensitive
// The kind of a column known by name in any table (names mean the same
// everywhere), for result columns of queries.
std::optional<FieldKind> kindOf(const QString &columnName);

// The tables every Vantrel database has had from the first version on; a
// database without one of them is not what it seems, so they are never
// created in an existing database (the later versions' tables are).
const QStringList &coreTableNames();
// CREATE INDEX IF NOT EXISTS statements for the table's indexes.
QStringList indexSql(const TableDef &table);

// Bookkeeping outside the program's own tables: one row holding the number of
// the last upgrade step the database has been through, so numbered steps
// (UpgradeStep) run once.
const TableDef &versionTable();
// What the add-missing pass brings a database to: the last step that added a
// table or column.
int baseVersion();
// What a new database is at: the last numbered step, or the base version.
int currentVersion();

} // namespace Schema

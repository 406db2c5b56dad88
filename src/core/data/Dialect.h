#pragma once

#include "core/data/Schema.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// What differs between the two engines. Statements themselves are written once
// in SQL both accept; values always travel as bound parameters converted here.
class Dialect
{
public:
    enum class Engine { SQLite, PostgreSQL };

    explicit Dialect(Engine engine = Engine::SQLite) : m_engine(engine) {}
    static Dialect forDriver(const QString &driverName);
    static Dialect forDatabase(const QSqlDatabase &db) { return forDriver(db.driverName()); }

    Engine engine() const { return m_engine; }
    bool isSQLite() const { return m_engine == Engine::SQLite; }
    bool isPostgres() const { return m_engine == Engine::PostgreSQL; }

    // A value for binding to a column of the given kind (dates as
    // "yyyy-MM-dd HH:mm:ss" text on both engines, stored as text in SQLite and
    // as timestamp in PostgreSQL; booleans 0/1 in SQLite). Null stays null.
    QVariant toDb(const QVariant &value, FieldKind kind) const;
    // A value read from the database as the program uses it: QDateTime for
    // dates, bool for yes/no, qint64 for longs, QString for texts.
    QVariant fromDb(const QVariant &value, FieldKind kind) const;

    // --- Values and names of the data sets' statements ---------------------
    // A date column read as text: "yyyy-MM-dd HH:mm:ss" parsed directly (the
    // stored form, and much faster than QDateTime::fromString), anything else
    // through fromDb.
    QVariant storedDate(const QString &text) const;
    // A value bound to a column of `kind`; a raw value (a type no kind
    // describes, e.g. a fraction) goes as it was read.
    QVariant bindValue(const QVariant &value, FieldKind kind, bool raw) const;
    // A parameter of a SQL text, converted by its own type: dates as stored
    // date text, booleans as the engine's yes/no, anything else unchanged.
    QVariant paramValue(const QVariant &value) const;
    // The kind of a result column the schema does not know, from the type the
    // driver reports; nullopt for a type no kind describes.
    static std::optional<FieldKind> kindOfType(int typeId);
    // A column name as a quoted identifier (both engines take SQL's double
    // quotes), so reserved words, blanks and quotes in names stay names.
    QString quoteIdentifier(const QString &name) const;
    // The name the catalog keeps for an identifier written unquoted, as the
    // schema's tables are (PostgreSQL folds it to lower case).
    QString catalogName(const QString &unquoted) const;

    // Opens a write transaction that takes the write lock at once
    // (BEGIN IMMEDIATE on SQLite), so two writers queue instead of deadlocking.
    QString beginWrite() const;

    // A row of a table without a key column (Utils) addressed by the engine's
    // own row id: the result column that reads it as a value to bind later,
    // and the condition that finds the row again by that value.
    QString rowKeyColumn() const;
    QString rowKeyCondition(const QString &placeholder) const;
    // Keeps other writers off a table for the rest of the transaction where
    // beginWrite does not (PostgreSQL); empty where it already does.
    QString lockTableSql(const QString &tableName) const;
    // Makes copies upgrading the schema at once take turns for the rest of the
    // transaction; empty where beginWrite already does.
    QString upgradeLockSql() const;

    // SQLite checks relationships only when the connection says so, and the
    // setting cannot change inside a transaction; PostgreSQL always checks.
    // Empty, and always on, there.
    QString foreignKeysSql(bool on) const;
    bool foreignKeysOn(const QSqlDatabase &db, bool *on, QString *error) const;
    // Gives an existing table what a new database has, keeping every row and
    // the counter's next value: case-insensitive texts, yes/no columns that
    // are never empty, a counter that numbers new rows, and (SQLite only) the
    // relationships. SQLite rebuilds the table, so foreign keys must be off;
    // PostgreSQL alters it in place. A table already like that is left alone.
    bool conformTable(const QSqlDatabase &db, const TableDef &table, QString *error) const;
    // The table's relationships that are still missing, added (PostgreSQL).
    bool addMissingForeignKeys(const QSqlDatabase &db, const TableDef &table, QString *error) const;
    // Rows of the table whose links point nowhere (SQLite, where they can
    // exist while foreign keys are off).
    bool countForeignKeyViolations(const QSqlDatabase &db, const TableDef &table, int *count, QString *error) const;

    // Column type in DDL for a column of the schema.
    QString columnType(const ColumnDef &column) const;
    // Statements that prepare an empty database for createTable (PostgreSQL
    // needs the citext extension for case-insensitive texts).
    QStringList prepareSchemaStatements() const;
    QString createTableSql(const TableDef &table) const;
    QString addColumnSql(const QString &tableName, const ColumnDef &column) const;

    // Schema introspection: the names as the engine reports them (PostgreSQL
    // folds unquoted names to lower case). False with *error on failure.
    bool tableNames(const QSqlDatabase &db, QStringList *names, QString *error) const;
    bool columnNames(const QSqlDatabase &db, const QString &tableName, QStringList *names, QString *error) const;

    static QString dateTimeFormat() { return QStringLiteral("yyyy-MM-dd HH:mm:ss"); }

private:
    Engine m_engine;
};

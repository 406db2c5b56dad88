#pragma once

#include "core/data/Schema.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

// What differs between the two engines. Statements themselves are written once
// in SQL both accept; values always travel as bound parameters converted here.
// One instance per engine (SqliteDialect, PostgresDialect), chosen from the
// connection's driver; the rest of the program holds a reference to it and
// never asks which engine it runs on.
class Dialect
{
public:
    virtual ~Dialect() = default;
    Q_DISABLE_COPY_MOVE(Dialect)

    // The engine of a Qt driver ("QPSQL…" is PostgreSQL, anything else SQLite).
    static const Dialect &forDriver(const QString &driverName);
    static const Dialect &forDatabase(const QSqlDatabase &db) { return forDriver(db.driverName()); }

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
    static QString quoteIdentifier(const QString &name);
    // The name the catalog keeps for an identifier written unquoted, as the
    // schema's tables are (PostgreSQL folds it to lower case).
    virtual QString catalogName(const QString &unquoted) const { return unquoted; }

    // --- Comparisons of a row's values as read (one ? each) -----------------
    // A yes/no column holds the bound yes/no, an empty one counting as no.
    virtual QString yesNoEquals(const QString &column) const = 0;
    // A text column holds the bound text, compared with case.
    virtual QString textEqualsWithCase(const QString &column) const = 0;
    // A date column's value to the second, to compare with a bound date.
    virtual QString dateToSecond(const QString &column) const = 0;

    // --- Transactions and locks --------------------------------------------
    // Opens a write transaction that takes the write lock at once
    // (BEGIN IMMEDIATE on SQLite), so two writers queue instead of deadlocking.
    virtual QString beginWrite() const { return QStringLiteral("BEGIN"); }
    // Opens a read-only transaction whose statements all see the same data.
    virtual QString beginSnapshotRead() const = 0;
    // A long read holds back other copies' saves until it ends (SQLite's
    // reader lock), so long reads are better made in parts.
    virtual bool readersHoldBackWriters() const { return false; }
    // Keeps other writers off a table for the rest of the transaction where
    // beginWrite does not (PostgreSQL); empty where it already does.
    virtual QString lockTableSql(const QString &tableName) const;
    // Makes copies upgrading the schema at once take turns for the rest of the
    // transaction; empty where beginWrite already does.
    virtual QString upgradeLockSql() const { return {}; }

    // A row of a table without a key column (Utils) addressed by the engine's
    // own row id: the result column that reads it as a value to bind later,
    // and the condition that finds the row again by that value.
    virtual QString rowKeyColumn() const = 0;
    virtual QString rowKeyCondition(const QString &placeholder) const = 0;
    // The name of a table of this connection's own (CREATE TEMP TABLE), so a
    // table of the same name in the database never answers for it.
    virtual QString temporaryTable(const QString &name) const = 0;

    // --- Errors ---------------------------------------------------------------
    // The source a provider error names ("SQLite", "PostgreSQL").
    virtual QString errorSource() const = 0;
    // The error with this native code and text is a duplicate key.
    virtual bool isDuplicateKey(const QString &nativeCode, const QString &text) const = 0;

    // --- Relationships ------------------------------------------------------
    // SQLite checks relationships only when the connection says so, and the
    // setting cannot change inside a transaction; PostgreSQL always checks.
    // Empty, and always on, there.
    virtual QString foreignKeysSql(bool on) const;
    virtual bool foreignKeysOn(const QSqlDatabase &db, bool *on, QString *error) const;
    // Gives an existing table what a new database has, keeping every row and
    // the counter's next value: case-insensitive texts, yes/no columns that
    // are never empty, a counter that numbers new rows, and (SQLite only) the
    // relationships. SQLite rebuilds the table, so foreign keys must be off;
    // PostgreSQL alters it in place. A table already like that is left alone.
    virtual bool conformTable(const QSqlDatabase &db, const TableDef &table, QString *error) const = 0;
    // The table's relationships that are still missing, added (PostgreSQL).
    virtual bool addMissingForeignKeys(const QSqlDatabase &db, const TableDef &table, QString *error) const;
    // Rows of the table whose links point nowhere (SQLite, where they can
    // exist while foreign keys are off).
    virtual bool countForeignKeyViolations(const QSqlDatabase &db, const TableDef &table, int *count,
                                           QString *error) const;

    // The statements, each with its values, after which the counter column of
    // a table numbers new rows after `last` (rows brought over from elsewhere).
    virtual QList<std::pair<QString, QVariantList>> continueCounterSql(const QString &table, const QString &column,
                                                                       qint64 last) const = 0;

    // --- Who owns the tables ----------------------------------------------
    // Hands tables the connected user does not own to it, where it may act as
    // their owner, so the program's login keeps only the rights to rows; a
    // connection that owns them already changes nothing. *notices says what
    // became of them. Nothing to do where the file's rights are the login.
    virtual bool moveTablesToAdministrator(const QSqlDatabase &db, QStringList *notices, QString *error) const;
    // The connection may change the tables' definitions (it owns them).
    virtual bool ownsTables(const QSqlDatabase &db, bool *owns, QString *error) const;
    // The connection may add tables to its schema.
    virtual bool mayCreateTables(const QSqlDatabase &db, bool *may, QString *error) const;
    // --- Stored bytes, in pieces ------------------------------------------
    // The blob column of one row, found by the table's counter key (SQLite's
    // row id).
    struct BlobPlace
    {
        QString table;
        QString column;
        QString keyColumn;
        qint64 key = 0;
    };
    // The next piece, at most `max` bytes into `data`: the count, 0 at the
    // end, -1 when the source failed.
    using BlobSource = std::function<qint64(char *data, qint64 max)>;
    // Takes one piece; false stops the read.
    using BlobSink = std::function<bool(const char *data, qint64 size)>;
    // The blob becomes the `size` bytes `source` hands out, written a piece at
    // a time (SQLite's incremental blob I/O, PostgreSQL appends) so a large
    // value is never whole in the program's memory. Inside the caller's
    // write transaction; the row exists.
    virtual bool writeBlob(const QSqlDatabase &db, const BlobPlace &place, qint64 size, const BlobSource &source,
                           QString *error) const = 0;
    // The blob handed to `sink` a piece at a time. False with *error when
    // the row is gone or the read failed; a sink's stop is no error.
    virtual bool readBlob(const QSqlDatabase &db, const BlobPlace &place, const BlobSink &sink,
                          QString *error) const = 0;
    // Statements after a table is created that let its blobs be read in
    // pieces without unpacking the whole value (PostgreSQL's storage).
    virtual QStringList tableStorageSql(const TableDef &table) const
    {
        Q_UNUSED(table);
        return {};
    }

    // --- Definitions -------------------------------------------------------
    // Column type in DDL for a column of the schema.
    virtual QString columnType(const ColumnDef &column) const = 0;
    // Statements that prepare an empty database for createTable (PostgreSQL
    // needs the citext extension for case-insensitive texts).
    virtual QStringList prepareSchemaStatements() const { return {}; }
    QString createTableSql(const TableDef &table) const;
    QString addColumnSql(const QString &tableName, const ColumnDef &column) const;
    // A relationship as a table definition's clause.
    static QString foreignKeyClause(const ForeignKeyDef &fk);

    // Schema introspection: the names as the engine reports them (PostgreSQL
    // folds unquoted names to lower case). False with *error on failure.
    virtual bool tableNames(const QSqlDatabase &db, QStringList *names, QString *error) const = 0;
    virtual bool columnNames(const QSqlDatabase &db, const QString &tableName, QStringList *names,
                             QString *error) const = 0;

    static QString dateTimeFormat() { return QStringLiteral("yyyy-MM-dd HH:mm:ss"); }

protected:
    Dialect() = default;

    // The engine's form of a yes/no value.
    virtual QVariant yesNoValue(bool yes) const { return yes; }
    // A column that is the table's whole key, declared with it; empty where
    // the key is declared apart, after the columns.
    virtual QString keyColumnSql(const TableDef &table, const ColumnDef &column) const;
};

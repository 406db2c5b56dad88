#pragma once

#include "core/data/Dialect.h"

// SQLite: dates as text, yes/no as 0/1, case-insensitive texts by NOCASE, and
// relationships the connection checks only when told to.
class SqliteDialect final : public Dialect
{
public:
    SqliteDialect() = default;

    QString yesNoEquals(const QString &column) const override;
    QString textEqualsWithCase(const QString &column) const override;
    QString dateToSecond(const QString &column) const override;

    QString beginWrite() const override;
    QString beginSnapshotRead() const override;
    bool readersHoldBackWriters() const override { return true; }

    QString rowKeyColumn() const override;
    QString rowKeyCondition(const QString &placeholder) const override;
    QString temporaryTable(const QString &name) const override;

    QString errorSource() const override;
    bool isDuplicateKey(const QString &nativeCode, const QString &text) const override;

    QString foreignKeysSql(bool on) const override;
    bool foreignKeysOn(const QSqlDatabase &db, bool *on, QString *error) const override;
    bool conformTable(const QSqlDatabase &db, const TableDef &table, QString *error) const override;
    bool countForeignKeyViolations(const QSqlDatabase &db, const TableDef &table, int *count,
                                   QString *error) const override;

    QList<std::pair<QString, QVariantList>> continueCounterSql(const QString &table, const QString &column,
                                                               qint64 last) const override;
    bool writeBlob(const QSqlDatabase &db, const BlobPlace &place, qint64 size, const BlobSource &source,
                   QString *error) const override;
    bool readBlob(const QSqlDatabase &db, const BlobPlace &place, const BlobSink &sink, QString *error) const override;

    QString columnType(const ColumnDef &column) const override;

    bool tableNames(const QSqlDatabase &db, QStringList *names, QString *error) const override;
    bool columnNames(const QSqlDatabase &db, const QString &tableName, QStringList *names,
                     QString *error) const override;

protected:
    QVariant yesNoValue(bool yes) const override { return yes ? 1 : 0; }
    QString keyColumnSql(const TableDef &table, const ColumnDef &column) const override;
};

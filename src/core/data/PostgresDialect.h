#pragma once

#include "core/data/Dialect.h"

// PostgreSQL: timestamps, booleans, case-insensitive texts as citext, names
// folded to lower case, and relationships always checked.
class PostgresDialect final : public Dialect
{
public:
    PostgresDialect() = default;

    QString catalogName(const QString &unquoted) const override;

    QString yesNoEquals(const QString &column) const override;
    QString textEqualsWithCase(const QString &column) const override;
    QString dateToSecond(const QString &column) const override;

    QString beginSnapshotRead() const override;
    QString lockTableSql(const QString &tableName) const override;
    QString upgradeLockSql() const override;

    QString rowKeyColumn() const override;
    QString rowKeyCondition(const QString &placeholder) const override;
    QString temporaryTable(const QString &name) const override;

    QString errorSource() const override;
    bool isDuplicateKey(const QString &nativeCode, const QString &text) const override;

    bool conformTable(const QSqlDatabase &db, const TableDef &table, QString *error) const override;
    bool addMissingForeignKeys(const QSqlDatabase &db, const TableDef &table, QString *error) const override;

    bool moveTablesToAdministrator(const QSqlDatabase &db, QStringList *notices, QString *error) const override;
    bool ownsTables(const QSqlDatabase &db, bool *owns, QString *error) const override;
    bool mayCreateTables(const QSqlDatabase &db, bool *may, QString *error) const override;

    QList<std::pair<QString, QVariantList>> continueCounterSql(const QString &table, const QString &column,
                                                               qint64 last) const override;
    bool writeBlob(const QSqlDatabase &db, const BlobPlace &place, qint64 size, const BlobSource &source,
                   QString *error) const override;
    bool readBlob(const QSqlDatabase &db, const BlobPlace &place, const BlobSink &sink, QString *error) const override;
    QStringList tableStorageSql(const TableDef &table) const override;

    QString columnType(const ColumnDef &column) const override;
    QStringList prepareSchemaStatements() const override;

    bool tableNames(const QSqlDatabase &db, QStringList *names, QString *error) const override;
    bool columnNames(const QSqlDatabase &db, const QString &tableName, QStringList *names,
                     QString *error) const override;
};

#include "core/data/SqliteDialect.h"

#include "core/data/CatalogSql.h"
#include "core/data/SqliteTableRebuild.h"

#include <QSqlQuery>

QString SqliteDialect::yesNoEquals(const QString &column) const
{
    return QStringLiteral("COALESCE(%1 <> 0, 0) = ?").arg(column);
}

QString SqliteDialect::textEqualsWithCase(const QString &column) const
{
    return column + QStringLiteral(" = ? COLLATE BINARY");
}

QString SqliteDialect::dateToSecond(const QString &column) const
{
    return QStringLiteral("datetime(%1)").arg(column);
}

QString SqliteDialect::beginWrite() const
{
    return QStringLiteral("BEGIN IMMEDIATE");
}

QString SqliteDialect::beginSnapshotRead() const
{
    // The reader's lock, taken at the first read and held to the end, keeps
    // every statement on the same data.
    return QStringLiteral("BEGIN DEFERRED");
}

QString SqliteDialect::rowKeyColumn() const
{
    return QStringLiteral("rowid");
}

QString SqliteDialect::rowKeyCondition(const QString &placeholder) const
{
    return QStringLiteral("rowid = ") + placeholder;
}

QString SqliteDialect::temporaryTable(const QString &name) const
{
    return QStringLiteral("temp.") + name;
}

QString SqliteDialect::errorSource() const
{
    return QStringLiteral("SQLite");
}

bool SqliteDialect::isDuplicateKey(const QString &nativeCode, const QString &text) const
{
    // 1555 primary key, 2067 unique index; 19 is the plain constraint code an
    // older driver reports, which carries the kind only in its text.
    if (nativeCode == QLatin1String("1555") || nativeCode == QLatin1String("2067"))
        return true;
    return nativeCode == QLatin1String("19") && text.contains(QLatin1String("UNIQUE"));
}

QString SqliteDialect::foreignKeysSql(bool on) const
{
    return on ? QStringLiteral("PRAGMA foreign_keys = ON") : QStringLiteral("PRAGMA foreign_keys = OFF");
}

bool SqliteDialect::foreignKeysOn(const QSqlDatabase &db, bool *on, QString *error) const
{
    QVariant value;
    if (!CatalogSql::scalar(db, QStringLiteral("PRAGMA foreign_keys"), {}, &value, error))
        return false;
    *on = value.toInt() != 0;
    return true;
}

bool SqliteDialect::conformTable(const QSqlDatabase &db, const TableDef &table, QString *error) const
{
    return SqliteTableRebuild::conform(db, *this, table, error);
}

bool SqliteDialect::countForeignKeyViolations(const QSqlDatabase &db, const TableDef &table, int *count,
                                              QString *error) const
{
    *count = 0;
    QVariant value;
    if (!CatalogSql::scalar(db, QStringLiteral("SELECT count(*) FROM pragma_foreign_key_check(?)"), {table.name},
                            &value, error))
        return false;
    *count = value.toInt();
    return true;
}

QString SqliteDialect::columnType(const ColumnDef &column) const
{
    switch (column.kind) {
    case FieldKind::Text:
        return QStringLiteral("TEXT COLLATE NOCASE CHECK (length(%1) <= %2)").arg(column.name).arg(column.size);
    case FieldKind::Memo:
        return QStringLiteral("TEXT COLLATE NOCASE");
    case FieldKind::Long:
    case FieldKind::Counter:
        return QStringLiteral("INTEGER");
    case FieldKind::YesNo:
        return QStringLiteral("INTEGER NOT NULL DEFAULT 0");
    case FieldKind::DateTime:
        return QStringLiteral("TEXT");
    }
    return {};
}

QString SqliteDialect::keyColumnSql(const TableDef &table, const ColumnDef &column) const
{
    // The counter must be the rowid alias declared on the column itself;
    // AUTOINCREMENT keeps numbers of deleted rows from coming back, as the
    // original engine's counters did.
    if (column.kind != FieldKind::Counter || table.primaryKey.size() != 1
        || table.primaryKey.first().compare(column.name, Qt::CaseInsensitive) != 0)
        return {};
    QString sql = column.name + QStringLiteral(" INTEGER");
    if (!table.primaryKeyConstraint.isEmpty())
        sql += QStringLiteral(" CONSTRAINT ") + table.primaryKeyConstraint;
    return sql + QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
}

bool SqliteDialect::tableNames(const QSqlDatabase &db, QStringList *names, QString *error) const
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    return CatalogSql::names(query, names, error);
}

bool SqliteDialect::columnNames(const QSqlDatabase &db, const QString &tableName, QStringList *names,
                                QString *error) const
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT name FROM pragma_table_info(:t)"));
    query.bindValue(QStringLiteral(":t"), tableName);
    return CatalogSql::names(query, names, error);
}

QList<std::pair<QString, QVariantList>> SqliteDialect::continueCounterSql(const QString &table, const QString &,
                                                                          qint64 last) const
{
    return {{QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), {table}},
            {QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {table, last}}};
}

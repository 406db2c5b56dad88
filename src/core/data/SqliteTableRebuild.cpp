#include "core/data/SqliteTableRebuild.h"

#include "core/data/CatalogSql.h"
#include "core/data/Dialect.h"

#include <QMap>
#include <QSqlError>
#include <QSqlQuery>

using CatalogSql::exec;
using CatalogSql::names;
using CatalogSql::scalar;

namespace {

// A rename writes the table's name in quotes into the stored statement.
QString unquotedTableName(QString createSql, const QString &tableName)
{
    const QString quotedHead = QStringLiteral("CREATE TABLE ") + Dialect::quoteIdentifier(tableName);
    if (createSql.startsWith(quotedHead, Qt::CaseInsensitive))
        createSql.replace(0, quotedHead.size(), QStringLiteral("CREATE TABLE ") + tableName);
    return createSql;
}

} // namespace

bool SqliteTableRebuild::conform(const QSqlDatabase &db, const Dialect &dialect, const TableDef &table, QString *error)
{
    QVariant stored;
    if (!scalar(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                {table.name}, &stored, error))
        return false;
    if (!stored.isValid()) {
        if (error)
            *error = QStringLiteral("the table %1 does not exist").arg(table.name);
        return false;
    }
    if (unquotedTableName(stored.toString(), table.name) == dialect.createTableSql(table))
        return true;

    // Dropping the old table with foreign keys on would delete the rows
    // that refer to it.
    bool enforced = true;
    if (!dialect.foreignKeysOn(db, &enforced, error))
        return false;
    if (enforced) {
        if (error)
            *error
                = QStringLiteral("foreign keys are still enforced, so the table %1 cannot be rebuilt").arg(table.name);
        return false;
    }

    QStringList objects;
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type IN ('index', 'trigger') AND tbl_name = ? "
                                 "COLLATE NOCASE AND sql IS NOT NULL"));
        q.addBindValue(table.name);
        if (!names(q, &objects, error))
            return false;
    }
    QMap<QString, QString> oldColumns; // lower-case name -> declared type, in no particular order
    QStringList oldOrder;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"));
        q.addBindValue(table.name);
        if (!q.exec()) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
        while (q.next()) {
            oldOrder << q.value(0).toString();
            oldColumns.insert(q.value(0).toString().toLower(), q.value(1).toString());
        }
    }
    QVariant hasSequence;
    if (!scalar(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'sqlite_sequence'"), {}, &hasSequence,
                error))
        return false;
    QVariant oldCounter;
    if (hasSequence.isValid()
        && !scalar(db, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ? COLLATE NOCASE"), {table.name},
                   &oldCounter, error))
        return false;

    TableDef fresh = table;
    fresh.name = QStringLiteral("vantrel_rebuild_") + table.name;
    if (!exec(db, QStringLiteral("DROP TABLE IF EXISTS ") + fresh.name, error)
        || !exec(db, dialect.createTableSql(fresh), error))
        return false;
    QStringList targets, sources;
    for (const ColumnDef &column : table.columns) {
        if (!oldColumns.contains(column.name.toLower()))
            continue;
        targets << column.name;
        // The original engine's yes/no columns were never empty.
        sources << (column.kind == FieldKind::YesNo ? QStringLiteral("COALESCE(%1, 0)").arg(column.name) : column.name);
    }
    // Columns the definition does not know are kept as they are.
    for (const QString &name : std::as_const(oldOrder)) {
        if (table.column(name))
            continue;
        if (!exec(db,
                  QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                      .arg(fresh.name, Dialect::quoteIdentifier(name), oldColumns.value(name.toLower())),
                  error))
            return false;
        targets << Dialect::quoteIdentifier(name);
        sources << Dialect::quoteIdentifier(name);
    }
    if (!exec(db,
              QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                  .arg(fresh.name, targets.join(QStringLiteral(", ")), sources.join(QStringLiteral(", ")), table.name),
              error))
        return false;

    // Views and triggers that name the table are not checked against the
    // moment it is missing.
    QVariant legacyAlter;
    if (!scalar(db, QStringLiteral("PRAGMA legacy_alter_table"), {}, &legacyAlter, error)
        || !exec(db, QStringLiteral("PRAGMA legacy_alter_table = ON"), error))
        return false;
    const bool swapped = exec(db, QStringLiteral("DROP TABLE ") + table.name, error)
                         && exec(db, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(fresh.name, table.name), error);
    exec(db,
         legacyAlter.toInt() ? QStringLiteral("PRAGMA legacy_alter_table = ON")
                             : QStringLiteral("PRAGMA legacy_alter_table = OFF"),
         nullptr);
    if (!swapped)
        return false;

    if (oldCounter.isValid()) {
        QVariant newCounter;
        if (!scalar(db, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {table.name}, &newCounter,
                    error))
            return false;
        const qint64 counter = qMax(oldCounter.toLongLong(), newCounter.toLongLong());
        if (!exec(db, QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), error, {table.name})
            || !exec(db, QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), error,
                     {table.name, counter}))
            return false;
    }
    for (const QString &sql : std::as_const(objects))
        if (!exec(db, sql, error))
            return false;
    return true;
}

#pragma once

#include "core/data/Dialect.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// The writes of a data set to its update table: UPDATE, INSERT and DELETE
// texts with their bind lists, each row found by its values as read. Built
// once per update table and key; it runs nothing itself.
class TableWriter
{
public:
    // One column of a row: its name as the engine reports it, and its value as
    // the program holds it (converted for the engine here).
    struct ColumnValue
    {
        QString column;
        FieldKind kind = FieldKind::Text;
        QVariant value;
        bool raw = false; // a type no kind describes: bound as read
    };

    // Empty `sql` with `error` set when the statement cannot be built.
    struct Statement
    {
        QString sql;
        QVariantList binds;
        QString error;
    };

    // `columns` are the table's columns (empty when unknown: then every result
    // column counts as one); `keyFields` find a row.
    TableWriter(const Dialect &dialect, const QString &table, const QStringList &keyFields, const QStringList &columns);
    // Reads the columns, and the primary key when `keyFields` is empty, from
    // the connection's catalog (nothing for an empty table name).
    static TableWriter fromCatalog(const QSqlDatabase &db, const QString &table, const QStringList &keyFields);

    QString table() const { return m_table; }
    QStringList keyFields() const { return m_keyFields; }
    QStringList columns() const { return m_columns; }
    // Case-insensitive; joined and computed result columns are shown but never written.
    bool writesColumn(const QString &column) const;

    // `changed` are the new values (none: an empty statement, no error);
    // `original` is the row as read (at least its key columns), which the
    // WHERE finds.
    Statement update(const QList<ColumnValue> &changed, const QList<ColumnValue> &original) const;
    // Null values are left out so column defaults apply; a non-empty
    // `counterColumn` comes back as the statement's one result column.
    Statement insert(const QList<ColumnValue> &values, const QString &counterColumn) const;
    Statement remove(const QList<ColumnValue> &original) const;

private:
    // The WHERE of an update or delete: how the row as read is found again.
    // Today by its key as read (NULL parts with IS NULL); the one place for
    // more of the row as read, such as the original values of changed columns.
    bool whereOriginal(const QList<ColumnValue> &original, Statement &statement) const;
    QVariant bound(const ColumnValue &value) const;

    Dialect m_dialect;
    QString m_table;
    QStringList m_keyFields;
    QStringList m_columns;
};

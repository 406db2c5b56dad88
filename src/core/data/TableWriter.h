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
    // WHERE finds by its key, and only while each changed column whose value
    // as read is in `original` still holds that value: a save over a value
    // another copy changed since touches no row.
    Statement update(const QList<ColumnValue> &changed, const QList<ColumnValue> &original) const;
    // Null values are left out so column defaults apply; a non-empty
    // `counterColumn` comes back as the statement's one result column.
    Statement insert(const QList<ColumnValue> &values, const QString &counterColumn) const;
    // Finds the row by its key and only while every column of the table in
    // `original` still holds its value as read (all of them: with unknown
    // columns, the key alone).
    Statement remove(const QList<ColumnValue> &original) const;

private:
    // The WHERE of an update or delete: the row by its key as read (NULL
    // parts with IS NULL), and the `compared` columns still as read.
    bool whereOriginal(const QList<ColumnValue> &original, const QStringList &compared, Statement &statement) const;
    // The condition that a column holds its value as read, compared as the
    // engine stores it: texts with case, dates to the second, an empty
    // yes/no as no. Its bind goes to `statement`.
    QString sameAsRead(const ColumnValue &original, Statement &statement) const;
    QVariant bound(const ColumnValue &value) const;

    const Dialect *m_dialect;
    QString m_table;
    QStringList m_keyFields;
    QStringList m_columns;
};

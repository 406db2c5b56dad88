#pragma once

#include "core/data/ChangeLog.h"
#include "core/data/DbError.h"
#include "core/data/RowStore.h"
#include "core/data/TableWriter.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class Field;
class FieldList;

// Runs a data set's writes to its update table: each field's value on a row
// as TableWriter takes it, the statement on the connection, and a write that
// touched no row refused in the words the windows show. The TableWriter of
// the table is read from the catalog on first use.
class RowWriter
{
public:
    RowWriter(const QSqlDatabase &db, const FieldList &fields, const RowStore &store);

    // Rows are found by keyFields; none: the table's primary key.
    void setTable(const QString &table, const QStringList &keyFields);
    const QString &table() const { return m_table; }
    // As set, or the primary key once the catalog was read.
    const QStringList &keyFields() const { return m_keyFields; }
    const TableWriter &writer();
    // A row's key as text (ValueCompare::keyPart of each key field); empty
    // for no row and when a key field is not in the result.
    QStringList keyOf(const RowStore::Row *row) const;

    // The fields marked in `modified` (by field index) of `edited`, on the row
    // found by its values as read in `original`.
    DbError update(const RowStore::Row &edited, const RowStore::Row &original, const QList<bool> &modified);
    // The first counter field of the result, when there is one, gets *counter
    // and its new value as the engine gives it in *id.
    DbError insert(const RowStore::Row &row, const Field **counter, QVariant *id);
    DbError remove(const RowStore::Row &original);

private:
    TableWriter::ColumnValue columnValue(const Field &field, const RowStore::Row &row) const;
    // Every result column of `row`, as the writer finds a row as read.
    QList<TableWriter::ColumnValue> originalRow(const RowStore::Row &row) const;
    // Runs the statement with its change-log rows in one transaction.
    DbError run(const TableWriter::Statement &statement, ChangeLog::Action action,
                const QList<TableWriter::ColumnValue> &values, const QList<TableWriter::ColumnValue> &original,
                const QString &notFound);

    QSqlDatabase m_db;
    const FieldList &m_fields;
    const RowStore &m_store;
    QString m_table;
    QStringList m_keyFields;
    std::optional<TableWriter> m_writer; // for m_table and m_keyFields; made again when they change
};

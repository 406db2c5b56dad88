#include "core/data/RowWriter.h"

#include "core/data/BoundSql.h"
#include "core/data/FieldList.h"
#include "core/data/ValueCompare.h"

#include <QSqlError>
#include <QSqlQuery>

RowWriter::RowWriter(const QSqlDatabase &db, const FieldList &fields, const RowStore &store)
    : m_db(db), m_fields(fields), m_store(store)
{}

void RowWriter::setTable(const QString &table, const QStringList &keyFields)
{
    if (m_writer && (table != m_table || keyFields != m_keyFields))
        m_writer.reset();
    m_table = table;
    m_keyFields = keyFields;
}

const TableWriter &RowWriter::writer()
{
    if (!m_writer) {
        m_writer = TableWriter::fromCatalog(m_db, m_table, m_keyFields);
        m_keyFields = m_writer->keyFields();
    }
    return *m_writer;
}

TableWriter::ColumnValue RowWriter::columnValue(const Field &field, const RowStore::Row &row) const
{
    return {field.columnName(), field.kind(), m_store.value(row, field.slot()), field.isRaw()};
}

QList<TableWriter::ColumnValue> RowWriter::originalRow(const RowStore::Row &row) const
{
    QList<TableWriter::ColumnValue> columns;
    for (const auto &f : m_fields)
        if (f->role() == Field::Role::Data && f->slot() >= 0)
            columns << columnValue(*f, row);
    return columns;
}

DbError RowWriter::run(const TableWriter::Statement &statement, const QString &notFound)
{
    if (!statement.error.isEmpty())
        return DbError::make(statement.error);
    QSqlQuery q(m_db);
    if (!BoundSql::exec(q, statement.sql, statement.binds))
        return DbError::fromSqlError(q.lastError(), m_db);
    if (q.numRowsAffected() == 0)
        return DbError::make(notFound);
    return DbError();
}

DbError RowWriter::update(const RowStore::Row &edited, const RowStore::Row &original, const QList<bool> &modified)
{
    QList<TableWriter::ColumnValue> changed;
    for (const auto &f : m_fields)
        if (f->isWritable() && modified.value(f->index()))
            changed << columnValue(*f, edited);
    const TableWriter::Statement statement = writer().update(changed, originalRow(original));
    if (statement.error.isEmpty() && statement.sql.isEmpty())
        return DbError();
    return run(statement, QStringLiteral("Row cannot be located for updating. Some values may have been changed "
                                         "since it was last read."));
}

DbError RowWriter::insert(const RowStore::Row &row, const Field **counter, QVariant *id)
{
    QList<TableWriter::ColumnValue> values;
    *counter = nullptr;
    for (const auto &f : m_fields) {
        if (f->role() != Field::Role::Data || !f->isTableColumn())
            continue;
        if (f->kind() == FieldKind::Counter) {
            if (!*counter)
                *counter = f.get();
            continue;
        }
        if (f->isWritable())
            values << columnValue(*f, row);
    }
    const TableWriter::Statement statement = writer().insert(values, *counter ? (*counter)->columnName() : QString());
    QSqlQuery q(m_db);
    if (!BoundSql::exec(q, statement.sql, statement.binds))
        return DbError::fromSqlError(q.lastError(), m_db);
    if (*counter)
        *id = q.next() ? q.value(0) : q.lastInsertId();
    return DbError();
}

DbError RowWriter::remove(const RowStore::Row &original)
{
    return run(writer().remove(originalRow(original)),
               QStringLiteral("Row cannot be located for deleting. Some values may have been changed since it was "
                              "last read."));
}

QStringList RowWriter::keyOf(const RowStore::Row *row) const
{
    QStringList key;
    if (!row)
        return key;
    for (const QString &k : m_keyFields) {
        const Field *f = m_fields.find(k);
        if (!f || f->slot() < 0)
            return QStringList();
        key << ValueCompare::keyPart(m_store.value(*row, f->slot()));
    }
    return key;
}

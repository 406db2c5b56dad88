#include "core/data/RowWriter.h"

#include "core/data/ChangeLog.h"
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

DbError RowWriter::run(const TableWriter::Statement &statement, ChangeLog::Action action,
                       const QList<TableWriter::ColumnValue> &values, const QList<TableWriter::ColumnValue> &original,
                       const QString &notFound)
{
    if (!statement.error.isEmpty())
        return DbError::make(statement.error);
    const ChangeLog::Outcome done = ChangeLog::write(m_db, writer(), statement, action, values, original);
    if (done.error.isValid())
        return done.error;
    if (done.rowsAffected == 0)
        return DbError::make(notFound);
    return DbError();
}

DbError RowWriter::update(const RowStore::Row &edited, const RowStore::Row &original, const QList<bool> &modified)
{
    QList<TableWriter::ColumnValue> changed;
    for (const auto &f : m_fields)
        if (f->isWritable() && modified.value(f->index()))
            changed << columnValue(*f, edited);
    const QList<TableWriter::ColumnValue> before = originalRow(original);
    const TableWriter::Statement statement = writer().update(changed, before);
    if (statement.error.isEmpty() && statement.sql.isEmpty())
        return DbError();
    return run(statement, ChangeLog::Action::Update, changed, before,
               QStringLiteral("Row cannot be located for updating. Some values may have been changed "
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
    const QString counterColumn = *counter ? (*counter)->columnName() : QString();
    const TableWriter::Statement statement = writer().insert(values, counterColumn);
    const ChangeLog::Outcome done
        = ChangeLog::write(m_db, writer(), statement, ChangeLog::Action::Insert, values, {}, counterColumn);
    if (done.error.isValid())
        return done.error;
    if (*counter)
        *id = done.counter;
    return DbError();
}

DbError RowWriter::remove(const RowStore::Row &original)
{
    const QList<TableWriter::ColumnValue> before = originalRow(original);
    return run(writer().remove(before), ChangeLog::Action::Delete, {}, before,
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

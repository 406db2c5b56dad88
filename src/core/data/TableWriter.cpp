#include "core/data/TableWriter.h"

#include <QSqlIndex>
#include <QSqlRecord>

#include <algorithm>

TableWriter::TableWriter(const Dialect &dialect, const QString &table, const QStringList &keyFields,
                         const QStringList &columns)
    : m_dialect(dialect), m_table(table), m_keyFields(keyFields), m_columns(columns)
{}

TableWriter TableWriter::fromCatalog(const QSqlDatabase &db, const QString &table, const QStringList &keyFields)
{
    const Dialect dialect = Dialect::forDatabase(db);
    QStringList columns;
    QStringList keys = keyFields;
    if (!table.isEmpty()) {
        // Qt's drivers take the name as the catalog spells it.
        const QString name = dialect.catalogName(table);
        const QSqlRecord record = db.record(name);
        for (int i = 0; i < record.count(); ++i)
            columns << record.fieldName(i);
        if (keys.isEmpty()) {
            const QSqlIndex primary = db.primaryIndex(name);
            for (int i = 0; i < primary.count(); ++i)
                keys << primary.fieldName(i);
        }
    }
    return TableWriter(dialect, table, keys, columns);
}

bool TableWriter::writesColumn(const QString &column) const
{
    return m_columns.isEmpty() || m_columns.contains(column, Qt::CaseInsensitive);
}

QVariant TableWriter::bound(const ColumnValue &value) const
{
    return m_dialect.bindValue(value.value, value.kind, value.raw);
}

bool TableWriter::whereOriginal(const QList<ColumnValue> &original, Statement &statement) const
{
    if (m_keyFields.isEmpty()) {
        statement.error = QStringLiteral("No key fields to find the row in %1.").arg(m_table);
        return false;
    }
    QStringList conditions;
    for (const QString &key : m_keyFields) {
        const auto it = std::find_if(original.cbegin(), original.cend(), [&key](const ColumnValue &c) {
            return c.column.compare(key, Qt::CaseInsensitive) == 0;
        });
        if (it == original.cend()) {
            statement.error = QStringLiteral("Key field %1 is not in the data set.").arg(key);
            return false;
        }
        if (it->value.isNull()) {
            conditions << m_dialect.quoteIdentifier(it->column) + QStringLiteral(" IS NULL");
        } else {
            conditions << m_dialect.quoteIdentifier(it->column) + QStringLiteral(" = ?");
            statement.binds << bound(*it);
        }
    }
    statement.sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return true;
}

TableWriter::Statement TableWriter::update(const QList<ColumnValue> &changed, const QList<ColumnValue> &original) const
{
    Statement s;
    if (changed.isEmpty())
        return s;
    QStringList sets;
    for (const ColumnValue &c : changed) {
        sets << m_dialect.quoteIdentifier(c.column) + QStringLiteral(" = ?");
        s.binds << bound(c);
    }
    s.sql = QStringLiteral("UPDATE ") + m_table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
    if (!whereOriginal(original, s))
        return Statement{QString(), {}, s.error};
    return s;
}

TableWriter::Statement TableWriter::insert(const QList<ColumnValue> &values, const QString &counterColumn) const
{
    Statement s;
    QStringList columns;
    for (const ColumnValue &c : values) {
        if (c.value.isNull())
            continue;
        columns << m_dialect.quoteIdentifier(c.column);
        s.binds << bound(c);
    }
    s.sql = QStringLiteral("INSERT INTO ") + m_table;
    if (columns.isEmpty())
        s.sql += QStringLiteral(" DEFAULT VALUES");
    else
        s.sql += QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                 + QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + QLatin1Char(')');
    if (!counterColumn.isEmpty())
        s.sql += QStringLiteral(" RETURNING ") + m_dialect.quoteIdentifier(counterColumn);
    return s;
}

TableWriter::Statement TableWriter::remove(const QList<ColumnValue> &original) const
{
    Statement s;
    s.sql = QStringLiteral("DELETE FROM ") + m_table;
    if (!whereOriginal(original, s))
        return Statement{QString(), {}, s.error};
    return s;
}

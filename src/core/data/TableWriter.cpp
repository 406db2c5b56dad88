#include "core/data/TableWriter.h"

#include <QRegularExpression>
#include <QSqlIndex>
#include <QSqlRecord>

#include <algorithm>

TableWriter::TableWriter(const Dialect &dialect, const QString &table, const QStringList &keyFields,
                         const QStringList &columns)
    : m_dialect(&dialect), m_table(table), m_keyFields(keyFields), m_columns(columns)
{}

TableWriter TableWriter::fromCatalog(const QSqlDatabase &db, const QString &table, const QStringList &keyFields)
{
    const Dialect &dialect = Dialect::forDatabase(db);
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
    return m_dialect->bindValue(value.value, value.kind, value.raw);
}

namespace {

const TableWriter::ColumnValue *findColumn(const QList<TableWriter::ColumnValue> &values, const QString &name)
{
    const auto it = std::find_if(values.cbegin(), values.cend(), [&name](const TableWriter::ColumnValue &c) {
        return c.column.compare(name, Qt::CaseInsensitive) == 0;
    });
    return it == values.cend() ? nullptr : &*it;
}

} // namespace

QString TableWriter::sameAsRead(const ColumnValue &original, Statement &statement) const
{
    const QString column = m_dialect->quoteIdentifier(original.column);
    if (original.raw) {
        if (original.value.isNull())
            return column + QStringLiteral(" IS NULL");
        statement.binds << original.value;
        return column + QStringLiteral(" = ?");
    }
    switch (original.kind) {
    case FieldKind::YesNo:
        // Shown as unticked, an empty yes/no is a no; a new row holds empty
        // where the column default put a no.
        statement.binds << m_dialect->toDb(original.value.toBool(), FieldKind::YesNo);
        return m_dialect->yesNoEquals(column);
    case FieldKind::Text:
    case FieldKind::Memo:
        if (original.value.isNull())
            return column + QStringLiteral(" IS NULL");
        statement.binds << bound(original);
        // Compared with case: a case-only change by another copy is a change.
        return m_dialect->textEqualsWithCase(column);
    case FieldKind::DateTime: {
        // To the second, as the program reads and writes dates.
        const QString stored = m_dialect->dateToSecond(column);
        const QVariant value = bound(original);
        if (value.isNull())
            return stored + QStringLiteral(" IS NULL");
        statement.binds << value;
        return stored + QStringLiteral(" = ?");
    }
    case FieldKind::Long:
    case FieldKind::Counter:
    case FieldKind::Blob:
        break;
    }
    if (original.value.isNull())
        return column + QStringLiteral(" IS NULL");
    statement.binds << bound(original);
    return column + QStringLiteral(" = ?");
}

bool TableWriter::whereOriginal(const QList<ColumnValue> &original, const QStringList &compared,
                                Statement &statement) const
{
    if (m_keyFields.isEmpty()) {
        statement.error = QStringLiteral("No key fields to find the row in %1.").arg(m_table);
        return false;
    }
    // The key as read finds the row through its index (compared as the key's
    // column compares); the compared columns must still hold what was read.
    QStringList conditions;
    for (const QString &key : m_keyFields) {
        const ColumnValue *value = findColumn(original, key);
        if (!value) {
            statement.error = QStringLiteral("Key field %1 is not in the data set.").arg(key);
            return false;
        }
        if (value->value.isNull()) {
            conditions << m_dialect->quoteIdentifier(value->column) + QStringLiteral(" IS NULL");
        } else {
            conditions << m_dialect->quoteIdentifier(value->column) + QStringLiteral(" = ?");
            statement.binds << bound(*value);
        }
    }
    for (const QString &name : compared) {
        const ColumnValue *value = findColumn(original, name);
        if (!value)
            continue;
        const qsizetype binds = statement.binds.size();
        const QString condition = sameAsRead(*value, statement);
        // A key column compared as its key condition finds it adds nothing.
        const qsizetype key = m_keyFields.indexOf(QRegularExpression(
            QStringLiteral("^%1$").arg(QRegularExpression::escape(name)), QRegularExpression::CaseInsensitiveOption));
        if (key >= 0 && conditions.at(key) == condition) {
            statement.binds.resize(binds);
            continue;
        }
        conditions << condition;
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
    QStringList compared;
    for (const ColumnValue &c : changed) {
        sets << m_dialect->quoteIdentifier(c.column) + QStringLiteral(" = ?");
        s.binds << bound(c);
        compared << c.column;
    }
    s.sql = QStringLiteral("UPDATE ") + m_table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
    if (!whereOriginal(original, compared, s))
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
        columns << m_dialect->quoteIdentifier(c.column);
        s.binds << bound(c);
    }
    s.sql = QStringLiteral("INSERT INTO ") + m_table;
    if (columns.isEmpty())
        s.sql += QStringLiteral(" DEFAULT VALUES");
    else
        s.sql += QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                 + QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + QLatin1Char(')');
    if (!counterColumn.isEmpty())
        s.sql += QStringLiteral(" RETURNING ") + m_dialect->quoteIdentifier(counterColumn);
    return s;
}

TableWriter::Statement TableWriter::remove(const QList<ColumnValue> &original) const
{
    Statement s;
    s.sql = QStringLiteral("DELETE FROM ") + m_table;
    // Every column of the table as read: a row another copy changed since is
    // not deleted.
    QStringList compared;
    for (const ColumnValue &c : original)
        if (m_columns.contains(c.column, Qt::CaseInsensitive))
            compared << c.column;
    if (!whereOriginal(original, compared, s))
        return Statement{QString(), {}, s.error};
    return s;
}

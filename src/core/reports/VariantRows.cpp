#include "core/reports/VariantRows.h"

VariantRows::VariantRows(const QList<QVariantMap> &rows)
{
    m_rows.reserve(rows.size());
    for (const auto &row : rows)
        append(row);
}

void VariantRows::append(const QVariantMap &row)
{
    QVariantMap folded;
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        folded.insert(it.key().toLower(), it.value());
    m_rows.append(folded);
}

QVariant VariantRows::value(int row, const QString &field) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    return m_rows.at(row).value(field.toLower());
}

#include "core/reminders/ReminderRows.h"

#include "core/reports/ReportContext.h"

#include <QHash>

namespace {

// Column numbers by name as spelt and by name in lower case.
struct ColumnNames
{
    QHash<QString, int> exact;
    QHash<QString, int> folded;

    ColumnNames()
    {
        const auto &columns = ReminderRow::columns();
        for (int i = 0; i < ReminderRow::columnCount; ++i) {
            exact.insert(columns[size_t(i)].name, i);
            folded.insert(columns[size_t(i)].name.toLower(), i);
        }
    }

    int indexOf(const QString &field) const
    {
        if (const auto it = exact.constFind(field); it != exact.constEnd())
            return *it;
        return folded.value(field.toLower(), -1);
    }
};

} // namespace

QVariant ReminderRows::value(int row, const QString &field) const
{
    static const ColumnNames names;
    const int column = names.indexOf(field);
    if (row < 0 || row >= m_rows.size() || column < 0)
        return {};
    const QString &text = m_rows.at(row).*ReminderRow::columns()[size_t(column)].field;
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QString ReminderRows::text(const ReportContext &row, ReminderRow::Field field)
{
    return row.text(ReminderRow::columnName(field));
}

bool ReminderRows::isNull(const ReportContext &row, ReminderRow::Field field)
{
    return row.isNull(ReminderRow::columnName(field));
}

#pragma once

#include "core/reminders/ReminderRow.h"
#include "core/reports/RowSource.h"

#include <QList>

class ReportContext;

// Reminder rows for the report engine, their fields by the work table's
// column names. An empty text reads as null, as the table stores it.
class ReminderRows final : public RowSource
{
public:
    ReminderRows() = default;
    explicit ReminderRows(const QList<ReminderRow> &rows) : m_rows(rows) {}

    void append(const ReminderRow &row) { m_rows.append(row); }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, const QString &field) const override;

    // A field of a report's current row, read through whatever rows it runs over.
    static QString text(const ReportContext &row, ReminderRow::Field field);
    static bool isNull(const ReportContext &row, ReminderRow::Field field);

private:
    QList<ReminderRow> m_rows;
};

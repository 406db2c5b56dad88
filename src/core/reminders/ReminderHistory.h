#pragma once

#include "core/data/DbError.h"
#include "core/reports/ReportDocument.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

// Every notice the reminder log holds for one medic, newest first, and the
// same list as a report.
class ReminderHistory
{
public:
    explicit ReminderHistory(const QSqlDatabase &db);

    // Rows with SentAt and Expires as date-times and the log's texts.
    bool load(const QString &medicNum);
    const QList<QVariantMap> &rows() const { return m_rows; }
    DbError lastError() const { return m_lastError; }

    // The titles of the columns, in order.
    static QStringList columnTitles();
    // The row's values as the window and the report show them, in the same order.
    static QStringList shownValues(const QVariantMap &row);

    ReportDocument report(const QString &medicNum, const QString &medicName,
                          const QDateTime &printedAt = QDateTime()) const;

private:
    QSqlDatabase m_db;
    QList<QVariantMap> m_rows;
    DbError m_lastError;
};

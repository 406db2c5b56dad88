#pragma once

#include "core/data/DataSet.h"
#include "core/data/DbError.h"
#include "core/reminders/ReminderSql.h"

#include <QDate>
#include <QObject>
#include <QSqlDatabase>

#include <memory>

class Clock;

// The reminder query `qReminder`: every certification overdue or expiring
// within 90 days, with the days left and the four category flags as
// calculated fields. Filter and sort rewrite lines 3 and 4 and reopen it.
class ReminderQuery : public QObject
{
    Q_OBJECT

public:
    using Filter = ReminderSql::Filter;

    ReminderQuery(const QSqlDatabase &db, const Clock &clock, QObject *parent = nullptr);
    ~ReminderQuery() override;

    DataSet &qReminder() { return *m_query; }
    const ReminderSql &text() const { return m_sql; }
    DbError lastError() const { return m_query->lastError(); }

    bool open();
    // Re-runs the query (today re-read from the clock) and keeps the row.
    bool refresh();

    Filter filter() const { return m_sql.filter(); }
    // Closes, replaces line 3 and reopens; the sort stays.
    bool setFilter(Filter filter);

    // A click on the title of `field`: replaces line 4 and reopens, or does
    // nothing for a title that does not sort. The order chosen stays for every
    // later query, also in a window opened again.
    bool sortBy(const QString &field);
    static void resetChosenSort();

Q_SIGNALS:
    void filterChanged(ReminderSql::Filter filter);

private:
    bool reopen();
    void bindToday();

    const Clock &m_clock;
    QDate m_today; // of the last query
    ReminderSql m_sql;
    std::unique_ptr<DataSet> m_query;
};

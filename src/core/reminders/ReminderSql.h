#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The text of the reminder query, kept as four lines whose third (filter) and
// fourth (sort) are replaced in place, and the day bounds it is bound with.
// "Today" is always a parameter, so every engine and every test agrees on it.
class ReminderSql
{
public:
    enum class Filter { All, Over, Days1to30, Days31to60, Days61to90 };

    ReminderSql();

    // The radio items, in order: "all", "over", "1-30", "31-60", "61-90".
    static QStringList filterItems();
    static QString filterLine(Filter filter);
    static QString defaultSortLine();
    // Line 4 for a click on the title of `field`; empty when that title does not sort.
    static QString sortLineFor(const QString &field);
    // Each medic's rows together, by certification name within a medic.
    static QString fillSortLine();

    const QStringList &lines() const { return m_lines; }
    QString line(int number) const { return m_lines.value(number - 1); }
    void setLine(int number, const QString &text) { m_lines[number - 1] = text; }
    QString sql() const { return m_lines.join(QLatin1Char('\n')); }

    Filter filter() const { return m_filter; }
    void setFilter(Filter filter);

    // Leaves out a certification whose notice for its present band and expiry
    // date is already in the reminder log.
    bool skipsReminded() const { return m_skipReminded; }
    void setSkipReminded(bool skip);
    // The band of MedicXCert.Expires as the reminder log names it, NULL
    // between bands and beyond 90 days.
    static QString bandSql();
    static QString remindedSql();

    // Midnight bounds for the parameters the current text uses.
    QVariantMap bindings(const QDate &today) const;
    static QVariantMap bindingsFor(const QString &sql, const QDate &today);

    // Expires minus today in days; fractional when Expires has a time of day.
    static double daysLeft(const QDateTime &expires, const QDate &today);
    // Days left as a person reads them: one decimal at most, none when whole
    // ("60", "0.5"); a value that rounds to zero shows "0", never "-0".
    static QString daysText(double days);
    // -1 when the category holds, else 0 (the original's True / False).
    static int overDue(double days) { return days <= 0 ? -1 : 0; }
    static int betw0130(double days) { return days >= 1 && days <= 30 ? -1 : 0; }
    static int betw3160(double days) { return days >= 31 && days <= 60 ? -1 : 0; }
    static int betw6190(double days) { return days >= 61 && days <= 90 ? -1 : 0; }

private:
    QStringList m_lines;
    Filter m_filter = Filter::All;
    bool m_skipReminded = false;
};

#include "core/reminders/ReminderSql.h"

#include <QLocale>
#include <QRegularExpression>

#include <array>
#include <cmath>

namespace {

// Parameter name and day offset from today of every bound the filters use.
constexpr std::array<std::pair<const char *, int>, 7> dayBounds{
    {{"today", 0}, {"day1", 1}, {"day30", 30}, {"day31", 31}, {"day60", 60}, {"day61", 61}, {"day90", 90}}};

} // namespace

ReminderSql::ReminderSql()
    : m_lines{QStringLiteral("SELECT MedicXCert.MedicNum, Medics.LASTNAME, Certs.CertName, MedicXCert.Instructor, "
                             "MedicXCert.Expires, MedicXCert.Issued"),
              QStringLiteral("FROM Medics INNER JOIN (Certs INNER JOIN MedicXCert ON Certs.CertID = MedicXCert.CertID) "
                             "ON Medics.MedicNum = MedicXCert.MedicNum"),
              filterLine(Filter::All), defaultSortLine()}
{}

QStringList ReminderSql::filterItems()
{
    return {QStringLiteral("all"), QStringLiteral("over"), QStringLiteral("1-30"), QStringLiteral("31-60"),
            QStringLiteral("61-90")};
}

QString ReminderSql::filterLine(Filter filter)
{
    // Days = Expires - today counts fractional days, so "Days <= 90" is
    // "Expires <= today + 90 days at midnight", and a range is inclusive on
    // both midnight bounds.
    QString fragment;
    switch (filter) {
    case Filter::All:
        fragment = QStringLiteral(" <= :day90");
        break;
    case Filter::Over:
        fragment = QStringLiteral(" <= :today");
        break;
    case Filter::Days1to30:
        fragment = QStringLiteral(" BETWEEN :day1 AND :day30");
        break;
    case Filter::Days31to60:
        fragment = QStringLiteral(" BETWEEN :day31 AND :day60");
        break;
    case Filter::Days61to90:
        fragment = QStringLiteral(" BETWEEN :day61 AND :day90");
        break;
    }
    return QStringLiteral("WHERE ((MedicXCert.Expires") + fragment + QStringLiteral("))");
}

QString ReminderSql::defaultSortLine()
{
    return QStringLiteral("ORDER BY Certs.CertName, MedicXCert.MedicNum");
}

QString ReminderSql::sortLineFor(const QString &field)
{
    const QString f = field.toLower();
    if (f == QLatin1String("medicnum") || f == QLatin1String("lastname"))
        return QStringLiteral("order by MedicXCert.MedicNum");
    if (f == QLatin1String("certname"))
        return QStringLiteral("order by Certs.CertName, MedicXCert.MedicNum");
    // The original engine stored True as -1, so its ascending sort put the
    // instructors first, and it put missing dates first; both engines here are
    // told so, as their own orders differ.
    if (f == QLatin1String("instructor"))
        return QStringLiteral("order by MedicXCert.Instructor DESC NULLS LAST, Certs.CertName");
    if (f == QLatin1String("expires"))
        return QStringLiteral("order by MedicXCert.Expires, Certs.CertName");
    if (f == QLatin1String("issued"))
        return QStringLiteral("order by MedicXCert.Issued NULLS FIRST, Certs.CertName");
    return QString();
}

QString ReminderSql::fillSortLine()
{
    return QStringLiteral("ORDER BY MedicXCert.MedicNum, Certs.CertName");
}

void ReminderSql::setFilter(Filter filter)
{
    m_filter = filter;
    setLine(3, m_skipReminded ? filterLine(filter) + QStringLiteral(" AND NOT ") + remindedSql() : filterLine(filter));
}

void ReminderSql::setSkipReminded(bool skip)
{
    m_skipReminded = skip;
    setFilter(m_filter);
}

QString ReminderSql::bandSql()
{
    return QStringLiteral("(CASE WHEN MedicXCert.Expires <= :today THEN 'overdue' "
                          "WHEN MedicXCert.Expires BETWEEN :day1 AND :day30 THEN '1-30' "
                          "WHEN MedicXCert.Expires BETWEEN :day31 AND :day60 THEN '31-60' "
                          "WHEN MedicXCert.Expires BETWEEN :day61 AND :day90 THEN '61-90' END)");
}

QString ReminderSql::remindedSql()
{
    return QStringLiteral("EXISTS (SELECT 1 FROM ReminderLog WHERE ReminderLog.MedicNum = MedicXCert.MedicNum "
                          "AND ReminderLog.CertID = MedicXCert.CertID AND ReminderLog.Expires = MedicXCert.Expires "
                          "AND ReminderLog.Band = ")
           + bandSql() + QLatin1Char(')');
}

QVariantMap ReminderSql::bindings(const QDate &today) const
{
    return bindingsFor(sql(), today);
}

QVariantMap ReminderSql::bindingsFor(const QString &sql, const QDate &today)
{
    QVariantMap out;
    for (const auto &[name, offset] : dayBounds) {
        const QString param = QLatin1Char(':') + QLatin1String(name);
        const QRegularExpression used(QRegularExpression::escape(param) + QStringLiteral("\\b"));
        if (sql.contains(used))
            out.insert(QLatin1String(name), QDateTime(today.addDays(offset), QTime(0, 0)));
    }
    return out;
}

double ReminderSql::daysLeft(const QDateTime &expires, const QDate &today)
{
    // Calendar days plus the time of day as a fraction, as the original's
    // serial dates count: daylight-saving changes do not shift a bound.
    return double(today.daysTo(expires.date())) + expires.time().msecsSinceStartOfDay() / 86400000.0;
}

QString ReminderSql::daysText(double days)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const double tenths = std::round(days * 10);
    if (tenths == 0)
        return locale.toString(0);
    if (std::fmod(tenths, 10) == 0)
        return locale.toString(qint64(tenths / 10));
    return locale.toString(tenths / 10, 'f', 1);
}

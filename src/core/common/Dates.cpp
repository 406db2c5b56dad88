#include "core/common/Dates.h"

#include <QLocale>
#include <QRegularExpression>

namespace Dates {

QString shortDateFormat()
{
    // Built once a locale: tests and settings change the default locale.
    thread_local QLocale locale;
    thread_local QString format;
    const QLocale current;
    if (format.isEmpty() || current != locale) {
        static const QRegularExpression years(QStringLiteral("y+"));
        locale = current;
        format = current.dateFormat(QLocale::ShortFormat).replace(years, QStringLiteral("yyyy"));
    }
    return format;
}

QString shortDate(const QDate &date)
{
    return date.isValid() ? QLocale().toString(date, shortDateFormat()) : QString();
}

QString shortDate(const QDateTime &dateTime)
{
    return shortDate(dateTime.date());
}

QDate parseEnteredDate(const QString &text, const QDate &today)
{
    static const QRegularExpression shape(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})\\s*$"));
    const auto m = shape.match(text);
    if (!m.hasMatch())
        return {};
    const int month = m.captured(1).toInt();
    const int day = m.captured(2).toInt();
    int year = m.captured(3).toInt();
    if (m.captured(3).size() == 2) {
        const int pivot = today.year() + 20;
        year += (pivot / 100) * 100;
        if (year > pivot)
            year -= 100;
    }
    const QDate date(year, month, day);
    return date.isValid() ? date : QDate();
}

} // namespace Dates

#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace Dates {

// The system's short date format with the year widened to four digits (en_US: M/d/yyyy).
QString shortDateFormat();
QString shortDate(const QDate &date);
QString shortDate(const QDateTime &dateTime);

// How the locale's short date is typed: the order of day, month and year
// ('d', 'M', 'y'), the separator it shows, and whether the month is a name.
struct EntryOrder
{
    QString order;
    QString separator;
    bool monthName = false;
    bool trailingPoint = false; // Hungarian and Korean dates end with a point
};
EntryOrder entryOrder(const QLocale &locale = QLocale());

// Reads a date as typed into a date field, in the order the locale shows it
// (en_US "2/4/02" and en_GB "4/2/02" are both 4 February 2002). The parts
// are separated as the locale shows them or by a slash (de_DE "4.2.02" and
// "4/2/02"); where the locale names the month, its name or its number are
// both read. Two-digit
// years fall into the century window [today-79, today+20]. Returns an invalid
// date for anything that is not a real calendar date.
QDate parseEnteredDate(const QString &text, const QDate &today = QDate::currentDate(),
                       const QLocale &locale = QLocale());

// The picture a typed date must fit in the locale, and two examples of
// 4 February 2002 in it (en_US: "02/04/2002" and "2/4/02").
QString entryPicture(const QLocale &locale = QLocale());
QString longExample(const QLocale &locale = QLocale());
QString shortExample(const QLocale &locale = QLocale());

} // namespace Dates

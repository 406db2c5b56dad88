#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace Dates {

// The system's short date format with the year widened to four digits (en_US: M/d/yyyy).
QString shortDateFormat();
QString shortDate(const QDate &date);
QString shortDate(const QDateTime &dateTime);

// Reads a date as typed into a date field ("2/4/02", "02/04/2002": month/day/year).
// Two-digit years fall into the century window [today-79, today+20]. Returns an
// invalid date for anything that is not a real calendar date.
QDate parseEnteredDate(const QString &text, const QDate &today = QDate::currentDate());

} // namespace Dates

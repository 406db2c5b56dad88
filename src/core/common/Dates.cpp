#include "core/common/Dates.h"

#include <QRegularExpression>
#include <QStringList>

namespace Dates {

namespace {

int monthFromName(const QString &name, const QLocale &locale)
{
    const auto same = [&name](QString known) {
        if (known.endsWith(QLatin1Char('.')))
            known.chop(1);
        return !known.isEmpty() && name.compare(known, Qt::CaseInsensitive) == 0;
    };
    for (int month = 1; month <= 12; ++month) {
        for (const auto format : {QLocale::ShortFormat, QLocale::LongFormat}) {
            if (same(locale.monthName(month, format)) || same(locale.standaloneMonthName(month, format)))
                return month;
        }
    }
    return 0;
}

} // namespace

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

EntryOrder entryOrder(const QLocale &locale)
{
    EntryOrder result;
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    int monthLetters = 0;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            // Quoted text is no part of the order.
            while (++i < format.size() && format.at(i) != QLatin1Char('\''))
                ;
            continue;
        }
        if (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y')) {
            if (!result.order.contains(c))
                result.order += c;
            if (c == QLatin1Char('M'))
                ++monthLetters;
        } else if (result.order.size() == 1 && !c.isLetter()) {
            result.separator += c;
        }
    }
    // A format without all three parts is no guide; month/day/year is what this program always read.
    if (result.order.size() != 3)
        result.order = QStringLiteral("Mdy");
    if (result.separator.isEmpty())
        result.separator = QStringLiteral("/");
    result.monthName = monthLetters >= 3;
    result.trailingPoint = format.endsWith(QLatin1Char('.'));
    return result;
}

QDate parseEnteredDate(const QString &text, const QDate &today, const QLocale &locale)
{
    // Three runs of digits (or a month's letters), each pair parted by the
    // locale's own separator or a slash.
    const EntryOrder order = entryOrder(locale);
    const QString typed = text.trimmed();
    QStringList parts;
    qsizetype at = 0;
    while (parts.size() < 3) {
        const qsizetype start = at;
        while (at < typed.size() && (typed.at(at).isDigit() || typed.at(at).isLetter())
               && typed.at(at).isDigit() == typed.at(start).isDigit())
            ++at;
        if (at == start)
            return {};
        parts << typed.mid(start, at - start);
        if (parts.size() == 3)
            break;
        if (QStringView(typed).mid(at).startsWith(order.separator))
            at += order.separator.size();
        else if (at < typed.size() && typed.at(at) == QLatin1Char('/'))
            ++at;
        else
            return {};
    }
    if (at != typed.size() && !(order.trailingPoint && typed.mid(at) == QLatin1String(".")))
        return {};

    int day = 0;
    int month = 0;
    int year = 0;
    for (int i = 0; i < 3; ++i) {
        const QString &p = parts.at(i);
        const bool digits = p.at(0).isDigit();
        switch (order.order.at(i).unicode()) {
        case 'd':
            if (!digits || p.size() > 2)
                return {};
            day = p.toInt();
            break;
        case 'M':
            if (digits) {
                if (p.size() > 2)
                    return {};
                month = p.toInt();
            } else {
                month = monthFromName(p, locale);
                if (month == 0)
                    return {};
            }
            break;
        default:
            if (!digits || (p.size() != 2 && p.size() != 4))
                return {};
            year = p.toInt();
            if (p.size() == 2) {
                const int pivot = today.year() + 20;
                year += (pivot / 100) * 100;
                if (year > pivot)
                    year -= 100;
            }
        }
    }
    const QDate date(year, month, day);
    return date.isValid() ? date : QDate();
}

QString entryPicture(const QLocale &locale)
{
    const EntryOrder order = entryOrder(locale);
    QString separator;
    for (const QChar c : order.separator) {
        if (QStringLiteral("#?@;*[]{},").contains(c))
            separator += QLatin1Char(';');
        separator += c;
    }
    separator = order.separator == QLatin1String("/") ? QStringLiteral("/") : QStringLiteral("{/,%1}").arg(separator);
    QStringList parts;
    for (const QChar c : order.order) {
        if (c == QLatin1Char('y'))
            parts << QStringLiteral("##[##]");
        else if (c == QLatin1Char('M') && order.monthName)
            parts << QStringLiteral("{#[#],?*?}");
        else
            parts << QStringLiteral("#[#]");
    }
    return parts.join(separator) + (order.trailingPoint ? QStringLiteral("[.]") : QString());
}

namespace {

QString example(const QLocale &locale, bool padded)
{
    const EntryOrder order = entryOrder(locale);
    QStringList parts;
    for (const QChar c : order.order) {
        if (c == QLatin1Char('y'))
            parts << (padded ? QStringLiteral("2002") : QStringLiteral("02"));
        else if (c == QLatin1Char('M'))
            parts << (order.monthName && padded ? locale.monthName(2, QLocale::ShortFormat)
                      : padded                  ? QStringLiteral("02")
                                                : QStringLiteral("2"));
        else
            parts << (padded && !order.monthName ? QStringLiteral("04") : QStringLiteral("4"));
    }
    // A blank between numbers reads badly; the slash is always read.
    const QString separator
        = (order.separator.trimmed().isEmpty() && !(order.monthName && padded)) ? QStringLiteral("/") : order.separator;
    return parts.join(separator) + (order.trailingPoint ? QStringLiteral(".") : QString());
}

} // namespace

QString longExample(const QLocale &locale)
{
    return example(locale, true);
}

QString shortExample(const QLocale &locale)
{
    return example(locale, false);
}

} // namespace Dates

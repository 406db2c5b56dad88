#pragma once

// SQL run by the sqlite3 tool that builds the same work table as the
// reminder fill: the yardstick of the fill and of a generation run.
#include "core/common/Dates.h"
#include "core/data/Dialect.h"
#include "core/data/Schema.h"
#include "core/reminders/ReminderSql.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringList>

namespace FillReference {

inline QString stamp(const QDateTime &at)
{
    return at.toString(Dialect::dateTimeFormat());
}

inline QString quoted(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// The expiry as category-line text in SQL, for the locale's formats when they
// are ones SQL can write; empty with *error otherwise.
inline QString expiryTextSql(const QString &e, QString *error)
{
    if (Dates::shortDateFormat() != QLatin1String("M/d/yyyy")) {
        *error = QStringLiteral("the reference writes M/d/yyyy dates, the locale's are ") + Dates::shortDateFormat();
        return {};
    }
    QString timeFormat = QLocale().timeFormat(QLocale::LongFormat);
    timeFormat.remove(QLatin1Char('t'));
    static const QRegularExpression shape(QStringLiteral("^h:mm:ss(\\s)AP$"));
    const auto m = shape.match(timeFormat.trimmed());
    if (!m.hasMatch()) {
        *error = QStringLiteral("the reference writes h:mm:ss AP times, the locale's are ") + timeFormat;
        return {};
    }
    const QString hour = QStringLiteral("CAST(strftime('%H', %1) AS INTEGER)").arg(e);
    const QString date = QStringLiteral("CAST(strftime('%m', %1) AS INTEGER) || '/' || CAST(strftime('%d', %1) AS "
                                        "INTEGER) || '/' || strftime('%Y', %1)")
                             .arg(e);
    const QString time = QStringLiteral("((%1 + 11) % 12 + 1) || strftime(':%M:%S', %2) || %3 || CASE WHEN %1 < 12 "
                                        "THEN %4 ELSE %5 END")
                             .arg(hour, e, quoted(m.captured(1)), quoted(QLocale().amText().toUpper()),
                                  quoted(QLocale().pmText().toUpper()));
    return QStringLiteral("%1 || CASE WHEN strftime('%H:%M:%S', %2) = '00:00:00' THEN '' ELSE ' ' || %3 END")
        .arg(date, e, time);
}

// One transaction building the same work table as the fill: delete, one
// INSERT ... SELECT with the main site and the four category texts, the
// read-back and the two counts.
inline QString referenceScript(const QDate &today, QString *error)
{
    const QString expiry = expiryTextSql(QStringLiteral("Expires"), error);
    if (expiry.isEmpty())
        return {};
    const auto bound = [&today](int days) {
        return quoted(stamp(QDateTime(today.addDays(days), QTime(0, 0))));
    };
    // The program's own selection: its filter line with the bounds written in.
    QString where = ReminderSql().line(3);
    for (const auto &[name, days] : {std::pair{"today", 0},
                                     {"day1", 1},
                                     {"day30", 30},
                                     {"day31", 31},
                                     {"day60", 60},
                                     {"day61", 61},
                                     {"day90", 90}})
        where.replace(QRegularExpression(QStringLiteral(":%1\\b").arg(QLatin1String(name))), bound(days));
    const QString category = QStringLiteral("group_concat(CASE WHEN %1 THEN Line END, '')");
    QString sql = QStringLiteral(
        ".output /dev/null\n"
        "BEGIN IMMEDIATE;\n"
        "DELETE FROM output_source;\n"
        "INSERT INTO output_source (MedicNum, FIRSTNAME, FullName, ADDRESS, CITY, STATE, ZIP, email, Site, SiteName, "
        "SiteAddress, SiteCity, SiteState, SiteZip, SupervisorFirst, SupervisorName, Supervisoremail, certOD, cert30, "
        "cert60, cert90)\n"
        "WITH due AS (SELECT MedicXCert.MedicNum AS MedicNum, Medics.FIRSTNAME AS FIRSTNAME, Medics.Middle AS Middle, "
        "Medics.LASTNAME AS LASTNAME, Medics.ADDRESS AS ADDRESS, Medics.CITY AS CITY, Medics.STATE AS STATE, "
        "Medics.ZIP AS ZIP, Medics.email AS email, "
        "julianday(MedicXCert.Expires) - julianday(%1) AS Days, "
        "Certs.CertName || char(9, 9) || %2 || char(13, 10) AS Line\n"
        "  FROM Medics INNER JOIN (Certs INNER JOIN MedicXCert ON Certs.CertID = MedicXCert.CertID) "
        "ON Medics.MedicNum = MedicXCert.MedicNum\n"
        "  %3\n"
        "  ORDER BY MedicXCert.MedicNum, Certs.CertName),\n"
        "main AS (SELECT * FROM (SELECT MedicXSite.MedicNum AS MedicNum, Sites.Site, Sites.SiteName, "
        "Sites.SupervisorFirst, Sites.SupervisorLast, Sites.SiteAddress, Sites.SiteCity, Sites.SiteState, "
        "Sites.SiteZip, Sites.email, row_number() OVER (PARTITION BY MedicXSite.MedicNum ORDER BY Sites.SiteID) AS n "
        "FROM Sites INNER JOIN MedicXSite ON Sites.SiteID = MedicXSite.SiteID WHERE MedicXSite.main = 1) "
        "WHERE n = 1)\n"
        "SELECT due.MedicNum, nullif(due.FIRSTNAME, ''), "
        "nullif(coalesce(due.FIRSTNAME, '') || coalesce(' ' || due.Middle, '') || ' ' || coalesce(due.LASTNAME, ''), "
        "''), nullif(due.ADDRESS, ''), nullif(due.CITY, ''), nullif(due.STATE, ''), nullif(due.ZIP, ''), "
        "nullif(due.email, ''), nullif(main.Site, ''), nullif(main.SiteName, ''), nullif(main.SiteAddress, ''), "
        "nullif(main.SiteCity, ''), nullif(main.SiteState, ''), nullif(main.SiteZip, ''), "
        "nullif(main.SupervisorFirst, ''), nullif(main.SupervisorLast, ''), nullif(main.email, ''), "
        "%4, %5, %6, %7\n"
        "  FROM due LEFT JOIN main ON main.MedicNum = due.MedicNum\n"
        "  GROUP BY due.MedicNum ORDER BY due.MedicNum;\n"
        "SELECT * FROM output_source ORDER BY MedicNum;\n"
        "SELECT COUNT(*) FROM output_source WHERE (email IS NULL) OR (supervisoremail IS NULL);\n"
        "SELECT COUNT(*) FROM output_source WHERE (email IS NOT NULL) AND (supervisoremail IS NOT NULL);\n"
        "COMMIT;\n");
    return sql.arg(bound(0), expiry, where, category.arg(QStringLiteral("Days <= 0")),
                   category.arg(QStringLiteral("Days >= 1 AND Days <= 30")),
                   category.arg(QStringLiteral("Days >= 31 AND Days <= 60")),
                   category.arg(QStringLiteral("Days >= 61 AND Days <= 90")));
}

inline bool runReference(const QString &file, const QString &script, QString *error)
{
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite3.isEmpty()) {
        *error = QStringLiteral("no sqlite3 tool");
        return false;
    }
    QProcess tool;
    tool.start(sqlite3, {QStringLiteral("-bail"), file});
    tool.write(script.toUtf8());
    tool.closeWriteChannel();
    if (!tool.waitForFinished(600000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        *error = QStringLiteral("sqlite3: ") + QString::fromLocal8Bit(tool.readAllStandardError());
        return false;
    }
    return true;
}

// The work table in insert order, every column of its definition with its type.
inline QStringList dump(const QSqlDatabase &connection)
{
    QStringList parts;
    for (const ColumnDef &column : Schema::table(QStringLiteral("output_source"))->columns)
        parts << QStringLiteral("quote(%1)").arg(column.name);
    QSqlQuery q(connection);
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT ") + parts.join(QStringLiteral(" || '|' || "))
           + QStringLiteral(" FROM output_source ORDER BY rowid"));
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString();
    return rows;
}

} // namespace FillReference

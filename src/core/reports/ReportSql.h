#pragma once

#include "core/reports/VariantRows.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The certification report's criteria, the query texts of the certification,
// status and detail reports, and the WHERE texts they are run with. Every value
// the user typed or chose travels as a bound parameter, so a certification name
// with an apostrophe finds its rows instead of breaking the statement.
namespace ReportSql {

inline const QString AllCerts = QStringLiteral("<<all certs>>");

enum class Dates { All, PriorToToday, AfterToday, Range, Unknown };

struct Criteria
{
    Dates dates = Dates::All;
    QString certName = AllCerts; // the combo's text
    bool requiredOnly = false;
    QDate from;
    QDate to;
};

struct Where
{
    QString text; // empty, or starting with " WHERE "
    QVariantMap params;
    bool refused = false;     // From later than To
    bool unknownDate = false; // the radio group in no known state
};

Where build(const Criteria &criteria);
// The one-medic selection of the status and detail reports.
Where oneMedic(const QString &medicNumber);

// The report query with its WHERE text in place; every query uses :today.
QString reportQuery(const QString &where);
QString detailQuery(const QString &where);
// The WHERE's parameters plus :today.
QVariantMap bindings(const Where &where, const QDate &today);

// Certification names in name order, as the criteria and export windows list them.
QStringList certNames(const QSqlDatabase &db, QString *error);

// Runs a report query; dates come back as QDateTime, yes/no as bool. False with
// the database's error text in *error.
bool load(const QSqlDatabase &db, const QString &sql, const QVariantMap &params, VariantRows *rows, QString *error);

} // namespace ReportSql

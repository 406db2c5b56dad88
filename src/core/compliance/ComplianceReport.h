#pragma once

#include "core/compliance/ComplianceQuery.h"
#include "core/reports/ReportDefinition.h"
#include "core/reports/VariantRows.h"

#include <QByteArray>
#include <QDateTime>

class ReportSource;

// The compliance report's page layout and its comma-separated file.
namespace ComplianceReport {

// By main site, one line per problem under each medic.
ReportDefinition definition(int days);
// The rows for the report engine: SiteName, MedicNum, Name, Problem, CertName,
// Expires (date), HoursDone, HoursRequired, Missing (texts).
VariantRows reportRows(const QList<ComplianceRow> &rows);
ReportSource source(const QList<ComplianceRow> &rows, int days, const QDateTime &printedAt);

// "MedicNum","Name","Site","Problem","Certification","Expires","HoursDone","HoursRequired"
// and a line per row; every value quoted, CR LF line ends, UTF-8.
QByteArray csv(const QList<ComplianceRow> &rows);
// Written whole or not at all, readable by the owner (and the group the umask lets).
bool writeCsv(const QString &fileName, const QList<ComplianceRow> &rows, QString *error);
bool writePdf(const QString &fileName, const QList<ComplianceRow> &rows, int days, const QDateTime &printedAt,
              QString *error);

} // namespace ComplianceReport

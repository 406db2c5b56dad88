#pragma once

#include "core/reports/ReportDefinition.h"
#include "core/reports/ReportDocument.h"
#include "core/reports/ReportSql.h"

#include <QHash>
#include <QImage>
#include <QStringList>

class AppContext;
class RowSource;

// The certification report (rptDelMedics): site by site and medic by medic,
// every certification with its expiry. Never shown itself; it lays the report
// out for the preview. Also serves the one-medic status report.
class TfrmRptMedics
{
public:
    // The logo for the page header; false (and no logo) when it cannot be read.
    bool loadLogo(const QString &fileName);
    // Continuing-education lines under each medic (MedicNum → lines), from the
    // caller: the reports know nothing of requirements. Empty: none shown.
    void setCELines(QHash<QString, QStringList> lines) { m_ceLines = std::move(lines); }
    const QImage &logo() const { return m_logo; }

    ReportDefinition definition() const;
    ReportDocument layout(const RowSource &rows, const QDateTime &printedAt) const;

    // Loads the logo from the settings, runs the report query with the WHERE and
    // previews the result modally; tells the user about a missing logo, a
    // refused query or no rows. True when the preview was shown.
    bool preview(AppContext &context, const ReportSql::Where &where);

private:
    QImage m_logo;
    QHash<QString, QStringList> m_ceLines;
};

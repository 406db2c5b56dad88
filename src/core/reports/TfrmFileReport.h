#pragma once

#include "core/reports/ReportDefinition.h"
#include "core/reports/ReportDocument.h"

#include <QImage>

class AppContext;
class RowSource;

// The detail report: one medic's personal, contact and employment data above
// his certifications. Never shown itself; it lays the report out for the preview.
class TfrmFileReport
{
public:
    bool loadLogo(const QString &fileName);

    ReportDefinition definition() const;
    ReportDocument layout(const RowSource &rows, const QDateTime &printedAt) const;

    // As TfrmRptMedics::preview, for the medic numbered medicNumber.
    bool preview(AppContext &context, const QString &medicNumber);

private:
    QImage m_logo;
};

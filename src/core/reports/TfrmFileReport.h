#pragma once

#include "core/reports/ReportDefinition.h"
#include "core/reports/ReportDocument.h"

#include <QHash>
#include <QImage>
#include <QStringList>

class AppContext;
class RowSource;

// The detail report: one medic's personal, contact and employment data above
// his certifications. Never shown itself; it lays the report out for the preview.
class TfrmFileReport
{
public:
    bool loadLogo(const QString &fileName);
    // Continuing-education lines under each medic (MedicNum → lines), from the
    // caller: the reports know nothing of requirements. Empty: none shown.
    void setCELines(QHash<QString, QStringList> lines) { m_ceLines = std::move(lines); }

    ReportDefinition definition() const;
    ReportDocument layout(const RowSource &rows, const QDateTime &printedAt) const;

    // As TfrmRptMedics::preview, for the medic numbered medicNumber.
    bool preview(AppContext &context, const QString &medicNumber);

private:
    QImage m_logo;
    QHash<QString, QStringList> m_ceLines;
};

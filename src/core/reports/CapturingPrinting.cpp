#include "core/reports/CapturingPrinting.h"

#include "core/reports/ReportRenderer.h"

bool CapturingPrinting::print(const ReportSource &report)
{
    const ReportDocument document = report.document();
    m_last = document;
    if (!printSucceeds) {
        m_lastError = printError;
        return false;
    }
    m_lastError.clear();
    printed.append(document);
    return true;
}

void CapturingPrinting::preview(const ReportSource &report, Preview mode)
{
    const ReportDocument document = report.document();
    m_last = document;
    previewed.append(document);
    previewModes.append(mode);
}

bool CapturingPrinting::saveAsPdf(const ReportSource &report, const QString &fileName)
{
    const ReportDocument document = report.document();
    m_last = document;
    m_lastError.clear();
    if (!ReportRenderer::writePdf(report, fileName, &m_lastError))
        return false;
    saved.append({document, fileName});
    return true;
}

void CapturingPrinting::clear()
{
    printed.clear();
    previewed.clear();
    previewModes.clear();
    saved.clear();
    m_last = ReportDocument();
    m_lastError.clear();
}

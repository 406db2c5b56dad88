#include "core/reports/CapturingPrinting.h"

#include "core/reports/ReportRenderer.h"

bool CapturingPrinting::print(const ReportDocument &document)
{
    m_last = document;
    if (!printSucceeds) {
        m_lastError = printError;
        return false;
    }
    m_lastError.clear();
    printed.append(document);
    return true;
}

void CapturingPrinting::preview(const ReportDocument &document, Preview mode)
{
    m_last = document;
    previewed.append(document);
    previewModes.append(mode);
}

bool CapturingPrinting::saveAsPdf(const ReportDocument &document, const QString &fileName)
{
    m_last = document;
    m_lastError.clear();
    if (!ReportRenderer::writePdf(document, fileName, &m_lastError))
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

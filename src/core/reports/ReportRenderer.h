#pragma once

#include "core/reports/ReportSource.h"

#include <functional>

class QPainter;
class QPagedPaintDevice;

// Paints the page model. Fonts are given in points and resolve at the device's
// own resolution, so the same model prints, previews and writes PDF alike.
class ReportRenderer
{
public:
    // Called after each page with the number of pages done; returning false stops.
    using Progress = std::function<bool(int pagesDone)>;

    // Paints one page with the painter's origin at the paper's top-left corner.
    static void paintPage(QPainter &painter, const ReportPage &page, double dpiX, double dpiY);

    // Sets the device to the report's paper and paints each page as the source hands
    // it out. Returns false when the device cannot be painted on or the progress
    // callback stopped it.
    static bool render(const ReportSource &report, QPagedPaintDevice &device, const Progress &progress = {});

    // Writes the report to a PDF file; on failure returns false with a message for the user.
    static bool writePdf(const ReportSource &report, const QString &fileName, QString *error = nullptr);
};

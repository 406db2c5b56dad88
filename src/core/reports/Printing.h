#pragma once

#include "core/reports/ReportSource.h"

#include <QString>

// Puts reports on paper, on screen or into a PDF file. Printing and PDF take
// the pages one at a time from the source; the preview keeps them all.
class Printing
{
public:
    enum class Preview { Modeless, Modal };

    virtual ~Printing() = default;

    // Prints on the default printer, showing progress. On failure returns false
    // and lastError() holds a message for the user.
    virtual bool print(const ReportSource &report) = 0;

    // Opens a preview window that lays out and keeps its own copy of every page,
    // so it may outlive the caller. Modeless returns at once; Modal when the user closes it.
    virtual void preview(const ReportSource &report, Preview mode = Preview::Modeless) = 0;

    virtual bool saveAsPdf(const ReportSource &report, const QString &fileName) = 0;

    virtual QString lastError() const = 0;
};

#pragma once

#include "core/reports/ReportDocument.h"

#include <QString>

// Puts laid-out reports on paper, on screen or into a PDF file.
class Printing
{
public:
    enum class Preview { Modeless, Modal };

    virtual ~Printing() = default;

    // Prints on the default printer, showing progress. On failure returns false
    // and lastError() holds a message for the user.
    virtual bool print(const ReportDocument &document) = 0;

    // Opens a preview window that keeps its own copy of the document, so it may
    // outlive the caller. Modeless returns at once; Modal when the user closes it.
    virtual void preview(const ReportDocument &document, Preview mode = Preview::Modeless) = 0;

    virtual bool saveAsPdf(const ReportDocument &document, const QString &fileName) = 0;

    virtual QString lastError() const = 0;
};

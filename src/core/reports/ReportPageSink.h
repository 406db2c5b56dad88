#pragma once

#include "core/reports/ReportDocument.h"

// Takes a report's pages as they are laid out, one at a time. The page is only
// lent: whoever needs it later keeps a copy, so a long report never has to be
// held whole.
class ReportPageSink
{
public:
    virtual ~ReportPageSink() = default;

    // pageNumber is 1-based. Returning false stops the layout.
    virtual bool addPage(const ReportPage &page, int pageNumber) = 0;
};

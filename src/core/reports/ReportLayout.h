#pragma once

#include "core/reports/ReportDefinition.h"
#include "core/reports/ReportDocument.h"
#include "core/reports/ReportSource.h"

#include <QDateTime>

#include <memory>

class ReportPageSink;

// Lays a report out over its rows into pages of positioned items.
//
// A band that does not fit in what is left of a page moves to a new page; one
// taller than a whole page is split between lines of text, and whatever still
// cannot be split (a picture taller than the page) is clipped at the page foot.
class ReportLayout
{
public:
    // Every page in one document.
    static ReportDocument run(const ReportDefinition &definition, const RowSource &rows,
                              const QDateTime &printedAt = QDateTime());

    // Each page to the sink as soon as it is full, and let go of it then; false
    // when the sink stopped the layout.
    static bool run(const ReportDefinition &definition, const RowSource &rows, const QDateTime &printedAt,
                    ReportPageSink &sink);

    // The document's title and paper, without pages.
    static ReportDocument format(const ReportDefinition &definition);

    // A source that lays the report out each time its pages are asked for.
    static ReportSource source(ReportDefinition definition, std::shared_ptr<const RowSource> rows,
                               const QDateTime &printedAt = QDateTime());
};

#pragma once

#include "core/reports/ReportDefinition.h"
#include "core/reports/ReportDocument.h"

#include <QDateTime>

// Lays a report out over its rows into pages of positioned items.
//
// A band that does not fit in what is left of a page moves to a new page; one
// taller than a whole page is split between lines of text, and whatever still
// cannot be split (a picture taller than the page) is clipped at the page foot.
class ReportLayout
{
public:
    static ReportDocument run(const ReportDefinition &definition, const RowSource &rows,
                              const QDateTime &printedAt = QDateTime());
};

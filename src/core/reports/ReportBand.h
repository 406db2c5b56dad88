#pragma once

#include "core/reports/ReportElement.h"

#include <QList>

#include <functional>

using ReportCondition = std::function<bool(const ReportContext &)>;

// A horizontal strip of the report, with its design height in mm. Child bands
// follow their band in order; each has its own print condition and prints
// whether or not its parent did, so a chain of conditional parts reads naturally.
struct ReportBand
{
    QString name;
    double height = 0;
    QList<ReportElement> elements;
    QList<ReportBand> children;

    ReportCondition printWhen; // empty: always
    bool forceNewPage = false; // begins on a page holding nothing but the page header

    // Group headers only.
    ReportText groupKey;          // the header prints at the first row and when this changes
    bool keepTogether = false;    // stays on the page of the group's first detail row
    bool repeatOnNewPage = false; // printed again when the group's rows continue on a new page

    bool prints(const ReportContext &ctx) const { return !printWhen || printWhen(ctx); }
};

#pragma once

#include "core/reports/ReportBand.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QSize>

#include <optional>

// A banded report: what prints where, before any rows are seen.
struct ReportDefinition
{
    QString title;
    QPageSize pageSize = QPageSize(QPageSize::Letter);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins = QMarginsF(12.7, 12.7, 12.7, 12.7); // mm
    QSize previewSize = QSize(831, 625);

    std::optional<ReportBand> pageHeader;
    bool pageHeaderOnFirstPage = true;
    std::optional<ReportBand> pageFooter;
    bool pageFooterOnLastPage = true;
    std::optional<ReportBand> titleBand;   // once, before the first row
    QList<ReportBand> groups;              // outermost first
    ReportBand detail;                     // once per row
    std::optional<ReportBand> summaryBand; // once, after the last row
};

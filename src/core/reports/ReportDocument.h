#pragma once

#include "core/reports/ReportItem.h"

#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QSize>

struct ReportPage
{
    QList<ReportItem> items;

    // Items of one element on this page, in layout order.
    QList<ReportItem> itemsNamed(const QString &name) const;
    const ReportItem *firstNamed(const QString &name) const;
};

// The laid-out report: what the preview shows, the printer prints and the PDF
// holds. A plain value; copies share their pages.
class ReportDocument
{
public:
    QString title;
    QPageSize pageSize = QPageSize(QPageSize::Letter);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins; // mm
    QSize previewSize = QSize(831, 625);
    QList<ReportPage> pages;

    int pageCount() const { return int(pages.size()); }
    QSizeF paperSizeMm() const;
    QPageLayout pageLayout() const; // the paper with no margins: items carry paper positions
};

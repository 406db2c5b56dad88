#include "core/reports/ReportDocument.h"

QList<ReportItem> ReportPage::itemsNamed(const QString &name) const
{
    QList<ReportItem> found;
    for (const auto &item : items) {
        if (item.name == name)
            found.append(item);
    }
    return found;
}

const ReportItem *ReportPage::firstNamed(const QString &name) const
{
    for (const auto &item : items) {
        if (item.name == name)
            return &item;
    }
    return nullptr;
}

QSizeF ReportDocument::paperSizeMm() const
{
    const QSizeF size = pageSize.size(QPageSize::Millimeter);
    return orientation == QPageLayout::Landscape ? size.transposed() : size;
}

QPageLayout ReportDocument::pageLayout() const
{
    return QPageLayout(pageSize, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

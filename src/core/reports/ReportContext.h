#pragma once

#include "core/reports/RowSource.h"

#include <QDateTime>

// What an element's text or a band's print condition may look at: the current
// row, the page being filled and the moment the report runs.
class ReportContext
{
public:
    const RowSource *rows = nullptr;
    int row = -1;
    int pageNumber = 0;
    QDateTime printedAt;

    QVariant value(const QString &field) const;
    bool isNull(const QString &field) const;
    // A NULL column reads as empty text; dates in the system's short date format.
    QString text(const QString &field) const;
};

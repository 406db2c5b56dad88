#include "core/reports/ReportContext.h"

#include "core/common/Dates.h"

QVariant ReportContext::value(const QString &field) const
{
    return rows ? rows->value(row, field) : QVariant();
}

bool ReportContext::isNull(const QString &field) const
{
    const QVariant v = value(field);
    return !v.isValid() || v.isNull();
}

QString ReportContext::text(const QString &field) const
{
    const QVariant v = value(field);
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDate:
        return Dates::shortDate(v.toDate());
    case QMetaType::QDateTime:
        return Dates::shortDate(v.toDateTime());
    default:
        return v.toString();
    }
}

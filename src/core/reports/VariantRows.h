#pragma once

#include "core/reports/RowSource.h"

#include <QList>
#include <QVariantMap>

class VariantRows final : public RowSource
{
public:
    VariantRows() = default;
    explicit VariantRows(const QList<QVariantMap> &rows);

    void append(const QVariantMap &row);
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, const QString &field) const override;

private:
    QList<QVariantMap> m_rows; // keys folded to lower case
};

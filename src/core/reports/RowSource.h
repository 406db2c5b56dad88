#pragma once

#include <QString>
#include <QVariant>

// The rows a report runs over. Field names are matched without regard to case,
// as the database engines fold them differently.
class RowSource
{
public:
    virtual ~RowSource() = default;
    virtual int rowCount() const = 0;
    virtual QVariant value(int row, const QString &field) const = 0;
};

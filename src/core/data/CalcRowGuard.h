#pragma once

#include "core/data/DataSet.h"

// While it lives, the fields of a data set read `row` instead of the current
// row (calculations, filters, sorting, views, lookups); the row they read
// before comes back when it ends, so guards nest.
class DataSet::CalcRowGuard
{
public:
    explicit CalcRowGuard(const DataSet &dataSet) : m_dataSet(dataSet), m_saved(dataSet.m_calcRow) {}
    CalcRowGuard(const DataSet &dataSet, const Row *row) : CalcRowGuard(dataSet) { set(row); }
    ~CalcRowGuard() { m_dataSet.m_calcRow = m_saved; }
    Q_DISABLE_COPY_MOVE(CalcRowGuard)

    void set(const Row *row) { m_dataSet.m_calcRow = row; }

private:
    const DataSet &m_dataSet;
    const Row *m_saved;
};

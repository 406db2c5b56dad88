#pragma once

#include "core/data/Dialect.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <functional>

// A fictional, deterministic data set for demonstrations and tests: the same
// arguments always give the same rows. Expiry dates are spread around today
// so that every reminder category has entries.
class SampleData
{
public:
    struct Counts
    {
        int medics = 0;
        int sites = 0;
        int certTypes = 0;
        int certifications = 0;
        int ceuRecords = 0;
    };

    // Fills an empty database in one write transaction; all or nothing. A
    // stop that returns true ends the fill between two medics, undone.
    static bool fill(const QSqlDatabase &db, const QDate &today, int medicCount, Counts *counts, QString *error,
                     const std::function<bool()> &stop = {});
};

#pragma once

#include "core/migrate/ImportReport.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

class JetReader;

// Brings every row of the Windows version's medic.mdb into a new, empty
// Vantrel database (SQLite or PostgreSQL) with its keys as they were, so
// every link holds and the counters go on after the highest number.
//
// The Windows version enforced few rules. A row the new database would
// refuse - a link to a medic, site or certification type that is not there,
// a key another row already has (letter case aside), an empty required
// column, a text longer than its column, a date outside the years 100-9999,
// a value of the wrong type - goes whole into <Table>_orphans, as the
// upgrade moves such rows; a link the new database clears when its target
// goes is cleared here too. Each is named in the report. Then every table is
// read back and compared with what was read: row counts and a checksum of
// every value.
class JetImport
{
public:
    struct Progress
    {
        qint64 done = 0;
        qint64 total = 0; // as the old file counts its rows; 0 when unknown
        QString table;
    };
    // Returns false to stop: nothing is kept then.
    using ProgressHandler = std::function<bool(const Progress &)>;
    enum class Result { Done, Stopped, Failed };

    // The Windows version's tables, in the order they are brought over.
    static const QStringList &tableNames();

    JetImport(JetReader &reader, const QSqlDatabase &db);

    void setProgressHandler(const ProgressHandler &handler) { m_progress = handler; }

    // All in one write transaction: everything or, when stopped or failed,
    // nothing. The report is filled either way (Failed: report->failure).
    Result run(ImportReport *report);

private:
    JetReader &m_reader;
    QSqlDatabase m_db;
    ProgressHandler m_progress;
};

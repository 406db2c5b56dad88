#pragma once

#include "core/data/DbError.h"
#include "core/reminders/ReminderSql.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

#include <algorithm>

// The work table output_source: one row per medic with certifications due,
// rebuilt by every reminder run and read by the letters and e-mails.
//
// A fill reads the selection first, under no write lock, and builds every row;
// only emptying the table and copying the rows in take the write lock, so
// other copies' saves wait for the writes alone. Each medic's row comes from
// one read of his certifications and main site; a save another copy makes
// during the reads shows in the medics read after it. The documents are made
// from the rows this fill wrote: a second copy filling the same table at the
// same moment waits for the writes and can neither mix its rows in nor empty
// the table under this one.
class OutputSource
{
public:
    enum class Split { Letters, Emails };

    explicit OutputSource(const QSqlDatabase &db);

    static bool belongsTo(const QVariantMap &row, Split split);
    // The letter query: the letter rows in the table's own order.
    static QString letterSql();

    // One line of a category text: name, two TABs, expiry date, CR LF.
    static QString categoryLine(const QString &certName, const QDateTime &expires);
    // Short date, with the time of day only when the value has one.
    static QString expiryText(const QDateTime &expires);
    // First name, the middle name after one blank when it is not null, then a
    // blank and the last name.
    static QString fullName(const QVariant &first, const QVariant &middle, const QVariant &last);

    // Rows of the selection read per transaction on SQLite, where a reader
    // holds back the saves of other copies; each medic's rows are read whole.
    // PostgreSQL readers hold back no one: the selection is one snapshot there.
    void setChunkRows(int rows) { m_chunkRows = std::max(1, rows); }

    // Empties the table and fills it from `query` (its filter line as it is,
    // medics in number order, each medic's certifications by name). All or
    // nothing: on an error the table keeps what it held and lastError() tells.
    bool fillOutputSource(const ReminderSql &query, const QDate &today);

    // The rows and counts of the last successful fill, rows in the order they
    // were written (by medic number).
    int countOutputSource(Split split) const;
    const QList<QVariantMap> &rows() const { return m_rows; }
    const QList<QVariantMap> &letterRows() const { return m_letterRows; }
    QList<QVariantMap> emailRows() const;

    DbError lastError() const { return m_lastError; }
    QSqlDatabase database() const { return m_db; }

private:
    struct DueRow;
    struct Selection;

    bool prepare(class QSqlQuery &query, const QString &sql);
    bool exec(class QSqlQuery &query);
    bool run(const QString &sql);
    bool readSelection(const ReminderSql &query, const QDate &today, Selection *selection);
    // With `range`, only those of medics first..last (as the engine compares numbers).
    bool readMainSites(bool range, const QString &first, const QString &last, Selection *selection);
    // The table's rows, values in insert order.
    QList<QVariantList> buildRows(const Selection &selection, const QDate &today) const;
    bool write(const QList<QVariantList> &rows);
    // Empties the table and copies the rows of `staging` into it, under the write lock.
    bool replaceTable(const QString &staging);

    QSqlDatabase m_db;
    QList<QVariantMap> m_rows;
    QList<QVariantMap> m_letterRows;
    int m_letterCount = 0;
    int m_emailCount = 0;
    int m_chunkRows = 5000;
    DbError m_lastError;
};

#pragma once

#include "core/data/DbError.h"
#include "core/reminders/ReminderRow.h"
#include "core/reminders/ReminderSql.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

// The work table output_source: one row per medic with certifications due,
// rebuilt by every reminder run and read by the letters and e-mails.
//
// A fill reads the selection a chunk at a time, under no write lock, and
// builds each chunk's rows into a table of the connection's own; only emptying
// the work table and copying the rows in take the write lock, so other
// copies' saves wait for the writes alone. Each medic's row comes from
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
    // Rows written by one INSERT, at most as many as the engines' limit on
    // bound values allows.
    void setInsertRows(int rows);

    // Empties the table and fills it from `query` (its filter line as it is,
    // medics in number order, each medic's certifications by name). All or
    // nothing: on an error the table keeps what it held and lastError() tells.
    bool fillOutputSource(const ReminderSql &query, const QDate &today);

    // The rows and counts of the last successful fill, rows in the order they
    // were written (by medic number). The rows are kept compact and unpacked
    // on each call.
    int countOutputSource(Split split) const;
    qsizetype rowCount() const { return qsizetype(m_rows.size()); }
    QList<ReminderRow> rows() const;
    QList<ReminderRow> letterRows() const;
    QList<ReminderRow> emailRows() const;

    DbError lastError() const { return m_lastError; }
    QSqlDatabase database() const { return m_db; }

private:
    static constexpr int columnCount = ReminderRow::columnCount;
    struct DueRow;
    struct Site;
    struct Medic;
    struct Chunk;
    struct Fill;
    // A written row: its values in insert order as one UTF-8 text, where each
    // ends in UTF-16 units, and which are null.
    struct KeptRow
    {
        QByteArray text;
        std::array<qint32, columnCount> ends;
        quint32 nulls = 0;
        bool isNull(int column) const { return nulls & (1u << column); }
        bool isLetter() const;
    };

    bool prepare(class QSqlQuery &query, const QString &sql);
    bool exec(class QSqlQuery &query);
    bool run(const QString &sql);
    // Reads the selection in chunks that each hold whole medics, and builds
    // and stages each chunk's rows before the next is read.
    bool readAndStage(const ReminderSql &query, Fill &fill);
    // The medics first..last (as the engine compares numbers), their main
    // sites and the names of the certifications.
    bool readMedics(const QString &first, const QString &last, Chunk *chunk);
    void buildRows(const Chunk &chunk, Fill &fill) const;
    // Writes the whole batches of the rows built so far, or all of them.
    bool stage(Fill &fill, bool all);
    // Empties the table and copies the rows of `staging` into it, under the write lock.
    bool replaceTable(const QString &staging);
    QList<ReminderRow> unpacked(std::optional<Split> split) const;

    QSqlDatabase m_db;
    std::vector<KeptRow> m_rows;
    int m_letterCount = 0;
    int m_emailCount = 0;
    int m_chunkRows = 5000;
    int m_insertRows = 32;
    DbError m_lastError;
};

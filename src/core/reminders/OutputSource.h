#pragma once

#include "core/data/DbError.h"
#include "core/reminders/ReminderSql.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

// The work table output_source: one row per medic with certifications due,
// rebuilt by every reminder run and read by the letters and e-mails.
//
// The fill, the counts and the reading of the rows happen in one write
// transaction, and the documents are made from the rows read there: a second
// copy of the program filling the same table at the same moment waits for it
// and can neither mix its rows in nor empty the table under this one.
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

    // Empties the table and fills it from `query` (its filter line as it is,
    // medics in number order, each medic's certifications by name). All or
    // nothing: on an error the table keeps what it held and lastError() tells.
    bool fillOutputSource(const ReminderSql &query, const QDate &today);

    // The rows and counts of the last successful fill.
    int countOutputSource(Split split) const;
    const QList<QVariantMap> &rows() const { return m_rows; }
    const QList<QVariantMap> &letterRows() const { return m_letterRows; }
    QList<QVariantMap> emailRows() const;

    DbError lastError() const { return m_lastError; }
    QSqlDatabase database() const { return m_db; }

private:
    bool fill(const ReminderSql &query, const QDate &today);
    bool prepare(class QSqlQuery &query, const QString &sql);
    bool exec(class QSqlQuery &query);
    bool readRows(const QString &sql, QList<QVariantMap> *rows);
    bool count(Split split, int *result);

    QSqlDatabase m_db;
    QList<QVariantMap> m_rows;
    QList<QVariantMap> m_letterRows;
    int m_letterCount = 0;
    int m_emailCount = 0;
    DbError m_lastError;
};

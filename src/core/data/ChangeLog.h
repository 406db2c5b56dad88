#pragma once

#include "core/data/DbError.h"
#include "core/data/TableWriter.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

// Who changed which record of the program's own tables, and when: one row of
// ChangeLog per changed column (per non-empty column for a new or deleted
// row), written in the same transaction as the change. Every write of a
// logged table goes through here, so no window can leave it out. Rows a
// relationship changes along with the written one (a medic's number taken
// over by its sites, certifications and CEU records; a deleted medic's
// certifications) are logged too. Changes made by other tools are not seen.
class ChangeLog
{
public:
    enum class Action { Insert, Update, Delete };
    static QString actionText(Action action);

    // The tables the log covers (case-insensitive); passwords and work tables are not.
    static bool covers(const QString &table);

    // Who is making the connection's changes and the time of day: the settings'
    // name, asked at each write, and the clock. Until then: the login alone and
    // the system time. Ends with forget().
    static void setSource(const QSqlDatabase &db, std::function<QString()> userFullName,
                          std::function<QDateTime()> now);
    static void forget(const QString &connectionName);
    // "Dana Q. Okafor (dana)"; the login alone without a name.
    static QString author(const QString &userFullName, const QString &login);
    static QString systemLogin();
    static QString changedBy(const QSqlDatabase &db);

    // The connection's database has the log (cached; the upgrade that makes
    // the table clears the cache). Without it, writes are not logged.
    static bool available(const QSqlDatabase &db);
    static void tableCreated(const QSqlDatabase &db);

    struct Outcome
    {
        DbError error; // valid: nothing was written
        int rowsAffected = 0;
        QVariant counter; // the new row's counter value, for an insert that asked for it
    };
    // Runs a data set's statement and, for a logged table, its log rows in one
    // transaction. `values` are the changed columns (update) or the new row
    // (insert); `original` the row as read (update, delete). A statement that
    // touches no row logs nothing and is undone.
    static Outcome write(const QSqlDatabase &db, const TableWriter &writer, const TableWriter::Statement &statement,
                         Action action, const QList<TableWriter::ColumnValue> &values,
                         const QList<TableWriter::ColumnValue> &original, const QString &counterColumn = QString());
    // A statement written by hand on a logged table: the rows `where` finds
    // (with the same parameters) are read before and after it, and what
    // changed is logged, all in one transaction.
    static bool execute(const QSqlDatabase &db, const QString &table, const QString &sql, const QVariantMap &params,
                        const QString &where, DbError *error = nullptr);
    // One row for a bulk change (Action "import" or "upgrade"): `counts` as
    // its new value, instead of a row per value. Joins the transaction that is
    // open on the connection, if any.
    static bool recordSummary(const QSqlDatabase &db, const QString &action, const QString &table,
                              const QString &counts, DbError *error = nullptr);

    // A value as the log keeps it: dates as yyyy-MM-dd (with the time when
    // there is one), yes/no as Yes/No, null as null.
    static QVariant valueText(const QVariant &value, FieldKind kind, bool raw = false);
    // A logged value as a person reads it: stored dates in the short date format.
    static QString shownValue(const QString &logged);
};

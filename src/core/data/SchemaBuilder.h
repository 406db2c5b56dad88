#pragma once

#include "core/data/Schema.h"
#include "core/data/UpgradeStep.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Creates the schema in an empty database and brings an older one up to date,
// on either engine, from the one definition in Schema.
class SchemaBuilder
{
public:
    // Every table, the one Utils row (no program password) and the newest
    // version, in one transaction: all or nothing.
    static bool create(const QSqlDatabase &db, QString *error);

    // Adds each missing table and column, leaves existing ones alone, then runs
    // the numbered steps the database has not been through, in order, and
    // records each. Runs on every start; returns the real failures (one text
    // each), empty when there are none. A step that fails is undone and stops
    // the steps after it; the next start tries it again. A current database is
    // only read. Notices: what the steps did with rows they could not keep in
    // place, for the user.
    static QStringList upgrade(const QSqlDatabase &db, QStringList *notices = nullptr);
    // The same with other steps than the program's (in version order).
    static QStringList upgrade(const QSqlDatabase &db, const QList<UpgradeStep> &steps, QStringList *notices);

    // Reads only. False with *why, a phrase that follows the database's name,
    // when this program must leave the database alone: a version of the
    // program newer than `newest` made it, or core tables are missing.
    static bool checkUsable(const QSqlDatabase &db, QString *why, int newest = Schema::currentVersion());

    // The recorded version; 0 for a database from before versions were kept.
    static int version(const QSqlDatabase &db, QString *error = nullptr);
};

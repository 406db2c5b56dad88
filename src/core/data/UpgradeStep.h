#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

// A change of the schema that the add-missing pass cannot make: run once, in
// version order after that pass, and recorded in SchemaVersion.
struct UpgradeStep
{
    using Migrate = std::function<bool(const QSqlDatabase &db, QStringList *notices, QString *error)>;

    int version = 0;
    QString what; // names the step in a failure message
    // Runs inside the upgrade's write transaction, in a savepoint of its own.
    // Notices tell the user what became of data the step could not keep in place.
    Migrate migrate;
    // SQLite: the step rebuilds tables, so foreign keys are off around the
    // upgrade's transaction.
    bool rebuildsTables = false;

    // The program's steps, in version order.
    static const QList<UpgradeStep> &all();
};

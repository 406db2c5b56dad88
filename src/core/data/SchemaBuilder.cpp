#include "core/data/SchemaBuilder.h"

#include "core/data/BoundSql.h"
#include "core/data/ChangeLog.h"
#include "core/data/Dialect.h"
#include "core/data/WriteTransaction.h"

#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

struct Step
{
    QString description;
    QString sql;
};

bool exec(const QSqlDatabase &db, const QString &sql, QString *error, const QVariantMap &params = {})
{
    QSqlQuery q(db);
    const bool ok = BoundSql::exec(q, sql, params);
    if (!ok && error)
        *error = q.lastError().text();
    return ok;
}

bool containsName(const QStringList &names, const QString &name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

int readVersion(const QSqlDatabase &db, QString *error);

// What the database lacks against the definition; false when it cannot be read.
bool missingSteps(const QSqlDatabase &db, const Dialect &dialect, QList<Step> *steps, bool *hasVersionTable,
                  QString *error)
{
    steps->clear();
    QStringList tables;
    if (!dialect.tableNames(db, &tables, error))
        return false;
    const int seen = containsName(tables, Schema::versionTable().name) ? readVersion(db, nullptr) : 0;
    for (const TableDef &table : Schema::tables()) {
        if (table.createdByStep > 0) {
            // Its own step makes it; once that has run, a lost one is made again.
            if (seen < table.createdByStep || containsName(tables, table.name))
                continue;
            const QString what = QStringLiteral("Creating the table %1").arg(table.name);
            steps->append({what, dialect.createTableSql(table)});
            for (const QString &sql : Schema::indexSql(table) + dialect.tableStorageSql(table))
                steps->append({what, sql});
            continue;
        }
        if (!containsName(tables, table.name)) {
            // Created empty, a lost core table would hide that the data is gone.
            if (Schema::coreTableNames().contains(table.name)) {
                if (error)
                    *error = QStringLiteral("the table %1 is missing").arg(table.name);
                return false;
            }
            steps->append({QStringLiteral("Creating the table %1").arg(table.name), dialect.createTableSql(table)});
            continue;
        }
        QStringList columns;
        if (!dialect.columnNames(db, table.name, &columns, error))
            return false;
        for (const ColumnDef &column : table.columns)
            if (!containsName(columns, column.name))
                steps->append({QStringLiteral("Adding the column %1.%2").arg(table.name, column.name),
                               dialect.addColumnSql(table.name, column)});
    }
    *hasVersionTable = containsName(tables, Schema::versionTable().name);
    return true;
}

int readVersion(const QSqlDatabase &db, QString *error)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT max(Version) FROM ") + Schema::versionTable().name)) {
        if (error)
            *error = q.lastError().text();
        return -1;
    }
    if (!q.next() || q.value(0).isNull())
        return 0;
    // Written by another tool, the value may be anything: it is shown as
    // stored, never cut to a number that happens to fit.
    const QVariant stored = q.value(0);
    bool isNumber = false;
    const double number = stored.toDouble(&isNumber);
    QString reason;
    if (!isNumber)
        reason = QStringLiteral("is not a number");
    else if (number != std::floor(number))
        reason = QStringLiteral("is not a whole number");
    else if (number < 0)
        reason = QStringLiteral("is below 0");
    else if (number > std::numeric_limits<int>::max())
        reason = QStringLiteral("is beyond any version number");
    else
        return static_cast<int>(number);
    if (error)
        *error = QStringLiteral("the table %1 holds the version %2, which %3")
                     .arg(Schema::versionTable().name, stored.toString(), reason);
    return -1;
}

} // namespace

bool SchemaBuilder::create(const QSqlDatabase &db, QString *error)
{
    const Dialect &dialect = Dialect::forDatabase(db);
    WriteTransaction txn(db);
    if (!txn.isActive()) {
        if (error)
            *error = txn.error().description;
        return false;
    }
    QStringList statements = dialect.prepareSchemaStatements();
    for (const TableDef &table : Schema::tables())
        statements << dialect.createTableSql(table) << Schema::indexSql(table) << dialect.tableStorageSql(table);
    statements << dialect.createTableSql(Schema::versionTable());
    QString why;
    bool ok = true;
    for (const QString &sql : std::as_const(statements))
        if (!(ok = exec(db, sql, &why)))
            break;
    ok = ok && exec(db, QStringLiteral("INSERT INTO Utils (id) VALUES (NULL)"), &why);
    ok = ok
         && exec(db, QStringLiteral("INSERT INTO %1 (Version) VALUES (:v)").arg(Schema::versionTable().name), &why,
                 {{QStringLiteral("v"), Schema::currentVersion()}});
    if (ok && !txn.commit()) {
        ok = false;
        why = txn.error().description;
    }
    if (!ok && error)
        *error = why;
    return ok;
}

QStringList SchemaBuilder::upgrade(const QSqlDatabase &db, QStringList *notices)
{
    return upgrade(db, UpgradeStep::all(), notices);
}

QStringList SchemaBuilder::upgrade(const QSqlDatabase &db, const QList<UpgradeStep> &steps, QStringList *notices)
{
    if (notices)
        notices->clear();
    const Dialect &dialect = Dialect::forDatabase(db);
    const QString versionTable = Schema::versionTable().name;
    const int newest = steps.isEmpty() ? Schema::baseVersion() : std::max(Schema::baseVersion(), steps.last().version);
    QString why;
    if (!checkUsable(db, &why, newest))
        return {QStringLiteral("The database %1.").arg(why)};
    QList<Step> missing;
    bool hasVersionTable = false;
    if (!missingSteps(db, dialect, &missing, &hasVersionTable, &why))
        return {QStringLiteral("The database schema could not be read: %1").arg(why)};
    const int seen = hasVersionTable ? readVersion(db, nullptr) : 0;
    if (missing.isEmpty() && hasVersionTable && seen >= newest)
        return {};
    // The program's login on a server may change rows only; the tables'
    // owner, the administrator, upgrades them.
    // A login that owns the tables of an older server but may not add any
    // (PostgreSQL 15 keeps CREATE on public from everyone) cannot either.
    bool owns = true;
    bool mayCreate = true;
    if (!dialect.ownsTables(db, &owns, &why) || !dialect.mayCreateTables(db, &mayCreate, &why))
        return {QStringLiteral("The database schema could not be read: %1").arg(why)};
    if (!owns || !mayCreate)
        return {QStringLiteral("The database needs an upgrade to version %1 that only the server's administrator may "
                               "make: vantrel-sample --upgrade --server \"... user=<administrator>\" (see the README).")
                    .arg(newest)};

    // Foreign keys can be turned off only outside a transaction; a table
    // rebuilt with them on would take the rows that refer to it along.
    bool restoreForeignKeys = false;
    const bool rebuilds = std::any_of(steps.cbegin(), steps.cend(), [seen](const UpgradeStep &step) {
        return step.version > seen && step.rebuildsTables;
    });
    const QString foreignKeysOff = dialect.foreignKeysSql(false);
    if (rebuilds && !foreignKeysOff.isEmpty()) {
        bool on = false;
        restoreForeignKeys = dialect.foreignKeysOn(db, &on, nullptr) && on && exec(db, foreignKeysOff, nullptr);
    }
    const auto restore = qScopeGuard([&] {
        if (restoreForeignKeys)
            exec(db, dialect.foreignKeysSql(true), nullptr);
    });

    // Two copies starting at once must not both add the same column: the
    // second waits for the first and then finds nothing left to do.
    WriteTransaction txn(db);
    if (!txn.isActive())
        return {QStringLiteral("The database could not be upgraded: %1").arg(txn.error().description)};
    const QString lock = dialect.upgradeLockSql();
    if (!lock.isEmpty() && !exec(db, lock, &why))
        return {QStringLiteral("The database could not be upgraded: %1").arg(why)};
    if (!missingSteps(db, dialect, &missing, &hasVersionTable, &why))
        return {QStringLiteral("The database schema could not be read: %1").arg(why)};

    QStringList failures;
    // A savepoint per statement: on PostgreSQL one failed statement would
    // otherwise void the whole transaction.
    auto guarded = [&](const QString &description, const QString &sql, const QVariantMap &params = {}) {
        WriteTransaction step(db);
        if (step.isActive() && exec(db, sql, &why, params) && step.commit())
            return true;
        if (!step.isActive() || step.error().isValid())
            why = step.error().description;
        failures << QStringLiteral("%1 failed: %2").arg(description, why);
        return false;
    };
    if (!missing.isEmpty())
        for (const QString &sql : dialect.prepareSchemaStatements())
            guarded(QStringLiteral("Preparing the schema"), sql);
    for (const Step &step : std::as_const(missing))
        guarded(step.description, step.sql);

    // The base version is recorded only once every table and column is in, so
    // a failure is tried again at the next start; the numbered steps expect
    // the full base schema.
    QStringList done;
    if (failures.isEmpty() && !hasVersionTable)
        guarded(QStringLiteral("Creating the table %1").arg(versionTable),
                dialect.createTableSql(Schema::versionTable()));
    int recorded = failures.isEmpty() ? readVersion(db, &why) : -1;
    if (failures.isEmpty() && recorded < 0)
        failures << QStringLiteral("Reading the schema version failed: %1").arg(why);
    const auto record = [&](int version) {
        const QVariantMap v{{QStringLiteral("v"), version}};
        const QString sql = recorded == 0 ? QStringLiteral("INSERT INTO %1 (Version) VALUES (:v)").arg(versionTable)
                                          : QStringLiteral("UPDATE %1 SET Version = :v").arg(versionTable);
        if (!exec(db, sql, &why, v))
            return false;
        recorded = version;
        return true;
    };
    if (failures.isEmpty() && recorded < Schema::baseVersion()) {
        WriteTransaction base(db);
        if (!(base.isActive() && record(Schema::baseVersion()) && base.commit()))
            failures << QStringLiteral("Recording the schema version failed: %1")
                            .arg(base.error().isValid() ? base.error().description : why);
    }
    int stepsRun = 0;
    for (const UpgradeStep &step : steps) {
        if (!failures.isEmpty())
            break;
        if (step.version <= recorded)
            continue;
        WriteTransaction savepoint(db);
        QStringList stepNotices;
        why.clear();
        const int before = recorded;
        if (savepoint.isActive() && step.migrate(db, &stepNotices, &why) && record(step.version)
            && savepoint.commit()) {
            done << stepNotices;
            ++stepsRun;
            continue;
        }
        recorded = before;
        if (why.isEmpty())
            why = savepoint.error().description;
        failures
            << QStringLiteral("Upgrade step %1 (%2) failed and was undone: %3").arg(step.version).arg(step.what, why);
    }
    // One row for the whole upgrade, not one per value it moved.
    if (failures.isEmpty() && (stepsRun > 0 || !missing.isEmpty()) && ChangeLog::available(db)) {
        DbError logError;
        const QString counts
            = QStringLiteral("version %1 to %2: %3, %4")
                  .arg(seen)
                  .arg(recorded)
                  .arg(stepsRun == 1 ? QStringLiteral("1 upgrade step")
                                     : QStringLiteral("%1 upgrade steps").arg(stepsRun))
                  .arg(missing.isEmpty() ? QStringLiteral("no table or column added")
                                         : QStringLiteral("%1 tables or columns added").arg(missing.size()));
        if (!ChangeLog::recordSummary(db, QStringLiteral("upgrade"), versionTable, counts, &logError))
            failures << QStringLiteral("Recording the upgrade in the change log failed: %1").arg(logError.description);
    }
    if (!txn.commit()) {
        failures << QStringLiteral("The database upgrade could not be saved: %1").arg(txn.error().description);
        done.clear();
    }
    if (notices)
        *notices = done;
    return failures;
}

bool SchemaBuilder::checkUsable(const QSqlDatabase &db, QString *why, int newest)
{
    const Dialect &dialect = Dialect::forDatabase(db);
    QStringList tables;
    QString error;
    if (!dialect.tableNames(db, &tables, &error)) {
        *why = QStringLiteral("could not be read: %1").arg(error);
        return false;
    }
    // The version first: a newer program may have changed the tables too.
    if (containsName(tables, Schema::versionTable().name)) {
        const int seen = readVersion(db, &error);
        if (seen < 0) {
            *why = QStringLiteral("could not be read: %1. It was left unchanged").arg(error);
            return false;
        }
        if (seen > newest) {
            *why = QStringLiteral("was made by a newer version of Vantrel (database version %1; this version knows "
                                  "versions up to %2). Use that version of Vantrel; the database was left unchanged")
                       .arg(seen)
                       .arg(newest);
            return false;
        }
    }
    QStringList missing;
    for (const QString &name : Schema::coreTableNames())
        if (!containsName(tables, name))
            missing << name;
    if (!missing.isEmpty()) {
        *why = (missing.size() == 1 ? QStringLiteral("is not a complete Vantrel database: the table %1 is missing")
                                    : QStringLiteral("is not a complete Vantrel database: the tables %1 are missing"))
                   .arg(missing.join(QStringLiteral(", ")))
               + QStringLiteral(". It was left unchanged; restore it from a backup");
        return false;
    }
    return true;
}

int SchemaBuilder::version(const QSqlDatabase &db, QString *error)
{
    const Dialect &dialect = Dialect::forDatabase(db);
    QStringList tables;
    if (!dialect.tableNames(db, &tables, error))
        return -1;
    if (!containsName(tables, Schema::versionTable().name))
        return 0;
    return readVersion(db, error);
}

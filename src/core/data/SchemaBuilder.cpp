#include "core/data/SchemaBuilder.h"

#include "core/data/BoundSql.h"
#include "core/data/Dialect.h"
#include "core/data/Schema.h"
#include "core/data/WriteTransaction.h"

#include <QSqlError>
#include <QSqlQuery>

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

// What the database lacks against the definition; false when it cannot be read.
bool missingSteps(const QSqlDatabase &db, const Dialect &dialect, QList<Step> *steps, bool *hasVersionTable,
                  QString *error)
{
    steps->clear();
    QStringList tables;
    if (!dialect.tableNames(db, &tables, error))
        return false;
    for (const TableDef &table : Schema::tables()) {
        if (!containsName(tables, table.name)) {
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
    return q.next() ? q.value(0).toInt() : 0;
}

} // namespace

bool SchemaBuilder::create(const QSqlDatabase &db, QString *error)
{
    const Dialect dialect = Dialect::forDatabase(db);
    WriteTransaction txn(db);
    if (!txn.isActive()) {
        if (error)
            *error = txn.error().description;
        return false;
    }
    QStringList statements = dialect.prepareSchemaStatements();
    for (const TableDef &table : Schema::tables())
        statements << dialect.createTableSql(table);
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

QStringList SchemaBuilder::upgrade(const QSqlDatabase &db)
{
    const Dialect dialect = Dialect::forDatabase(db);
    const QString versionTable = Schema::versionTable().name;
    QString why;
    QList<Step> steps;
    bool hasVersionTable = false;
    if (!missingSteps(db, dialect, &steps, &hasVersionTable, &why))
        return {QStringLiteral("The database schema could not be read: %1").arg(why)};
    if (steps.isEmpty() && hasVersionTable && readVersion(db, nullptr) >= Schema::currentVersion())
        return {};

    // Two copies starting at once must not both add the same column: the
    // second waits for the first and then finds nothing left to do.
    WriteTransaction txn(db);
    if (!txn.isActive())
        return {QStringLiteral("The database could not be upgraded: %1").arg(txn.error().description)};
    const QString lock = dialect.upgradeLockSql();
    if (!lock.isEmpty() && !exec(db, lock, &why))
        return {QStringLiteral("The database could not be upgraded: %1").arg(why)};
    if (!missingSteps(db, dialect, &steps, &hasVersionTable, &why))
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
    if (!steps.isEmpty())
        for (const QString &sql : dialect.prepareSchemaStatements())
            guarded(QStringLiteral("Preparing the schema"), sql);
    for (const Step &step : std::as_const(steps))
        guarded(step.description, step.sql);

    // The version is recorded only once every step is in, so a failed step is
    // tried again at the next start.
    if (failures.isEmpty()) {
        if (!hasVersionTable)
            guarded(QStringLiteral("Creating the table %1").arg(versionTable),
                    dialect.createTableSql(Schema::versionTable()));
        const int recorded = failures.isEmpty() ? readVersion(db, &why) : -1;
        const QVariantMap v{{QStringLiteral("v"), Schema::currentVersion()}};
        if (failures.isEmpty() && recorded < 0)
            failures << QStringLiteral("Reading the schema version failed: %1").arg(why);
        else if (failures.isEmpty() && recorded == 0)
            guarded(QStringLiteral("Recording the schema version"),
                    QStringLiteral("INSERT INTO %1 (Version) VALUES (:v)").arg(versionTable), v);
        else if (failures.isEmpty() && recorded < Schema::currentVersion())
            guarded(QStringLiteral("Recording the schema version"),
                    QStringLiteral("UPDATE %1 SET Version = :v").arg(versionTable), v);
    }
    if (!txn.commit())
        failures << QStringLiteral("The database upgrade could not be saved: %1").arg(txn.error().description);
    return failures;
}

int SchemaBuilder::version(const QSqlDatabase &db, QString *error)
{
    const Dialect dialect = Dialect::forDatabase(db);
    QStringList tables;
    if (!dialect.tableNames(db, &tables, error))
        return -1;
    if (!containsName(tables, Schema::versionTable().name))
        return 0;
    return readVersion(db, error);
}

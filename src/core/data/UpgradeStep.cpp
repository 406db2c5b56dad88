#include "core/data/UpgradeStep.h"

#include "core/data/ChangeLog.h"
#include "core/data/Dialect.h"
#include "core/data/Schema.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

bool run(const QSqlDatabase &db, const QString &sql, QString *error, int *rows = nullptr)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        *error = q.lastError().text();
        return false;
    }
    if (rows)
        *rows = q.isSelect() ? (q.next() ? q.value(0).toInt() : 0) : q.numRowsAffected();
    return true;
}

QString rowsOf(int rows, const QString &table)
{
    return rows == 1 ? QStringLiteral("1 row of %1").arg(table) : QStringLiteral("%1 rows of %2").arg(rows).arg(table);
}

// Moves the rows matching `where` into <table>_orphans, made like the table;
// *rows says how many went.
bool moveAside(const QSqlDatabase &db, const QString &table, const QString &where, int *rows, QString *error)
{
    *rows = 0;
    if (!run(db, QStringLiteral("SELECT count(*) FROM %1 WHERE ").arg(table) + where, error, rows))
        return false;
    if (*rows == 0)
        return true;
    const QString aside = table + QStringLiteral("_orphans");
    return run(db, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 AS SELECT * FROM %2 WHERE 1 = 0").arg(aside, table),
               error)
           && run(db, QStringLiteral("INSERT INTO %1 SELECT * FROM %2 WHERE ").arg(aside, table) + where, error)
           && run(db, QStringLiteral("DELETE FROM %1 WHERE ").arg(table) + where, error);
}

// Texts longer than their column allows, written by another tool: the
// rebuilt table would refuse the row at every start. The row stays whole,
// beside the table, and the user is told.
bool moveOverlongRows(const QSqlDatabase &db, const TableDef &table, QStringList *notices, QString *error)
{
    QStringList conditions, names;
    for (const ColumnDef &column : table.columns)
        if (column.kind == FieldKind::Text && column.size > 0 && column.addedInStep < 11) {
            conditions << QStringLiteral("length(%1) > %2").arg(column.name).arg(column.size);
            names << QStringLiteral("%1 (%2)").arg(column.name).arg(column.size);
        }
    if (conditions.isEmpty())
        return true;
    int rows = 0;
    if (!moveAside(db, table.name, conditions.join(QStringLiteral(" OR ")), &rows, error))
        return false;
    if (rows > 0)
        notices->append(QStringLiteral("The upgrade moved %1 with a text longer than its column allows (%2 "
                                       "characters at most) to the table %3_orphans.")
                            .arg(rowsOf(rows, table.name), names.join(QStringLiteral(", ")), table.name));
    return true;
}

// Rows whose links point nowhere, which the new relationships would refuse.
// A link the new database clears when its target goes is cleared here too; a
// row that would go with its target, or whose link cannot be empty, moves to
// a table of its own: it is data the user had, and stays at hand.
bool settleDanglingLinks(const QSqlDatabase &db, const TableDef &table, QStringList *notices, QString *error)
{
    const auto dangling = [&table](const ForeignKeyDef &fk) {
        return QStringLiteral("(%1.%2 IS NOT NULL AND NOT EXISTS (SELECT 1 FROM %3 WHERE %3.%4 = %1.%2))")
            .arg(table.name, fk.column, fk.refTable, fk.refColumn);
    };
    QStringList moveWhen, moveTargets;
    QList<ForeignKeyDef> clear;
    for (const ForeignKeyDef &fk : table.foreignKeys) {
        const ColumnDef *column = table.column(fk.column);
        if (fk.onDelete == ForeignKeyDef::Action::SetNull && column && !column->required) {
            clear << fk;
        } else {
            moveWhen << dangling(fk);
            if (!moveTargets.contains(fk.refTable))
                moveTargets << fk.refTable;
        }
    }
    if (!moveWhen.isEmpty()) {
        int rows = 0;
        if (!moveAside(db, table.name, moveWhen.join(QStringLiteral(" OR ")), &rows, error))
            return false;
        if (rows > 0)
            notices->append(QStringLiteral("The upgrade moved %1 that linked to rows no longer in %2 to the table %3.")
                                .arg(rowsOf(rows, table.name), moveTargets.join(QStringLiteral(" or ")),
                                     table.name + QStringLiteral("_orphans")));
    }
    for (const ForeignKeyDef &fk : std::as_const(clear)) {
        int rows = 0;
        if (!run(db, QStringLiteral("UPDATE %1 SET %2 = NULL WHERE ").arg(table.name, fk.column) + dangling(fk), error,
                 &rows))
            return false;
        if (rows > 0)
            notices->append(QStringLiteral("The upgrade cleared %1 in %2 that linked to rows no longer in %3.")
                                .arg(fk.column, rowsOf(rows, table.name), fk.refTable));
    }
    return true;
}

// The tables a database has when the step `version` starts.
QList<TableDef> tablesBefore(int version)
{
    QList<TableDef> out;
    for (const TableDef &table : Schema::tables())
        if (table.createdByStep == 0 || table.createdByStep < version)
            out << table;
    return out;
}

// A database made before relationships and case-insensitive texts were part
// of every table gets what a new one has.
bool newDatabaseRules(const QSqlDatabase &db, QStringList *notices, QString *error)
{
    const Dialect &dialect = Dialect::forDatabase(db);
    for (const QString &sql : dialect.prepareSchemaStatements())
        if (!run(db, sql, error))
            return false;
    QString why;
    const auto inTable = [&](const TableDef &table) {
        *error = QStringLiteral("%1: %2").arg(table.name, why);
        return false;
    };
    for (const TableDef &table : tablesBefore(11))
        if (!moveOverlongRows(db, table, notices, &why))
            return inTable(table);
    for (const TableDef &table : tablesBefore(11))
        if (!dialect.conformTable(db, table, &why))
            return inTable(table);
    for (const TableDef &table : tablesBefore(11))
        if (!settleDanglingLinks(db, table, notices, &why))
            return inTable(table);
    for (const TableDef &table : tablesBefore(11)) {
        int violations = 0;
        if (!dialect.addMissingForeignKeys(db, table, &why)
            || !dialect.countForeignKeyViolations(db, table, &violations, &why))
            return inTable(table);
        if (violations > 0) {
            why = QStringLiteral("%1 rows still link to rows that do not exist").arg(violations);
            return inTable(table);
        }
    }
    return true;
}

// A table of a later version with its indexes, unless the database has it.
bool createTable(const QSqlDatabase &db, const QString &name, QString *error)
{
    const Dialect &dialect = Dialect::forDatabase(db);
    QStringList tables;
    if (!dialect.tableNames(db, &tables, error))
        return false;
    const TableDef *table = Schema::table(name);
    if (!tables.contains(table->name, Qt::CaseInsensitive) && !run(db, dialect.createTableSql(*table), error))
        return false;
    for (const QString &sql : Schema::indexSql(*table))
        if (!run(db, sql, error))
            return false;
    return true;
}

// The record of every reminder that went out.
bool reminderLog(const QSqlDatabase &db, QStringList *, QString *error)
{
    return createTable(db, QStringLiteral("ReminderLog"), error);
}

// Who changed which record, and when.
bool changeLog(const QSqlDatabase &db, QStringList *, QString *error)
{
    if (!createTable(db, QStringLiteral("ChangeLog"), error))
        return false;
    ChangeLog::tableCreated(db);
    return true;
}

// The continuing-education requirement tables, empty.
bool ceRequirements(const QSqlDatabase &db, QStringList *, QString *error)
{
    for (const TableDef &table : Schema::tables())
        if (table.createdByStep == 14 && !createTable(db, table.name, error))
            return false;
    return true;
}

// Documents kept with certifications and CE records.
bool certFiles(const QSqlDatabase &db, QStringList *, QString *error)
{
    const Dialect &dialect = Dialect::forDatabase(db);
    QStringList tables;
    if (!dialect.tableNames(db, &tables, error))
        return false;
    const TableDef *files = Schema::table(QStringLiteral("CertFiles"));
    if (tables.contains(files->name, Qt::CaseInsensitive))
        return true;
    QStringList statements{dialect.createTableSql(*files)};
    statements << Schema::indexSql(*files) << dialect.tableStorageSql(*files);
    for (const QString &sql : std::as_const(statements))
        if (!run(db, sql, error))
            return false;
    return true;
}

// The login every workstation holds must not be able to drop a table.
bool tablesToAdministrator(const QSqlDatabase &db, QStringList *notices, QString *error)
{
    return Dialect::forDatabase(db).moveTablesToAdministrator(db, notices, error);
}

} // namespace

const QList<UpgradeStep> &UpgradeStep::all()
{
    static const QList<UpgradeStep> steps{
        {11, QStringLiteral("Adding the relationships and case-insensitive texts of a new database"), newDatabaseRules,
         true},
        {12, QStringLiteral("Adding the reminder log"), reminderLog, false},
        {13, QStringLiteral("Handing the server's tables to its administrator"), tablesToAdministrator, false},
        {14, QStringLiteral("Adding the continuing-education requirements"), ceRequirements, false},
        {15, QStringLiteral("Adding the change log"), changeLog, false},
        {16, QStringLiteral("Adding the documents kept with certifications and CE records"), certFiles, false},
    };
    return steps;
}

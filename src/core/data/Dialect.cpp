#include "core/data/Dialect.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Numbers and texts convert alike in both directions on both engines.
QVariant plainValue(const QVariant &value, FieldKind kind)
{
    switch (kind) {
    case FieldKind::Long:
    case FieldKind::Counter:
        return value.toLongLong();
    case FieldKind::Text:
    case FieldKind::Memo:
        return value.toString();
    case FieldKind::DateTime:
    case FieldKind::YesNo:
        break;
    }
    return value;
}

// The stored form "yyyy-MM-dd HH:mm:ss", digits and separators only; false
// for anything else, which the general parser then reads as it does.
bool parseStoredDate(const QString &text, QDateTime *dt)
{
    if (text.size() != 19)
        return false;
    const QChar *c = text.constData();
    const auto number = [c](int at, int digits, int *value) {
        *value = 0;
        for (int i = at; i < at + digits; ++i) {
            const char16_t u = c[i].unicode();
            if (u < u'0' || u > u'9')
                return false;
            *value = *value * 10 + (u - u'0');
        }
        return true;
    };
    int v[6];
    if (c[4] != u'-' || c[7] != u'-' || c[10] != u' ' || c[13] != u':' || c[16] != u':' || !number(0, 4, &v[0])
        || !number(5, 2, &v[1]) || !number(8, 2, &v[2]) || !number(11, 2, &v[3]) || !number(14, 2, &v[4])
        || !number(17, 2, &v[5]))
        return false;
    const QDate d(v[0], v[1], v[2]);
    const QTime t(v[3], v[4], v[5]);
    if (!d.isValid() || !t.isValid())
        return false;
    *dt = QDateTime(d, t);
    return dt->isValid();
}

} // namespace

Dialect Dialect::forDriver(const QString &driverName)
{
    return Dialect(driverName.startsWith(QLatin1String("QPSQL")) ? Engine::PostgreSQL : Engine::SQLite);
}

QVariant Dialect::toDb(const QVariant &value, FieldKind kind) const
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    if (kind == FieldKind::DateTime) {
        QDateTime dt;
        if (value.typeId() == QMetaType::QDate)
            dt = QDateTime(value.toDate(), QTime(0, 0));
        else if (value.typeId() == QMetaType::QDateTime)
            dt = value.toDateTime();
        else
            dt = QDateTime::fromString(value.toString(), dateTimeFormat());
        if (!dt.isValid())
            return QVariant();
        // Wall-clock text on both engines: PostgreSQL reads it into a timestamp
        // as it stands, where a bound QDateTime would pass through UTC and the
        // session's time zone.
        return dt.toString(dateTimeFormat());
    }
    if (kind == FieldKind::YesNo) {
        if (m_engine == Engine::SQLite)
            return value.toBool() ? 1 : 0;
        return value.toBool();
    }
    return plainValue(value, kind);
}

QVariant Dialect::fromDb(const QVariant &value, FieldKind kind) const
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    if (kind == FieldKind::DateTime) {
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime();
        if (value.typeId() == QMetaType::QDate)
            return QDateTime(value.toDate(), QTime(0, 0));
        const QString s = value.toString();
        QDateTime dt;
        if (parseStoredDate(s, &dt))
            return dt;
        dt = QDateTime::fromString(s, dateTimeFormat());
        if (!dt.isValid())
            dt = QDateTime::fromString(s, Qt::ISODate);
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(s, Qt::ISODate);
            if (d.isValid())
                dt = QDateTime(d, QTime(0, 0));
        }
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    if (kind == FieldKind::YesNo) {
        if (value.typeId() == QMetaType::QString) {
            const QString s = value.toString().toLower();
            return s == QLatin1String("1") || s == QLatin1String("t") || s == QLatin1String("true")
                   || s == QLatin1String("-1");
        }
        return value.toLongLong() != 0 || value.toBool();
    }
    return plainValue(value, kind);
}

// --- Values and names of the data sets' statements -------------------------

QVariant Dialect::storedDate(const QString &text) const
{
    QDateTime dt;
    if (parseStoredDate(text, &dt))
        return dt;
    return fromDb(text, FieldKind::DateTime);
}

QVariant Dialect::bindValue(const QVariant &value, FieldKind kind, bool raw) const
{
    return raw ? value : toDb(value, kind);
}

QVariant Dialect::paramValue(const QVariant &value) const
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return toDb(value, FieldKind::DateTime);
    case QMetaType::Bool:
        return toDb(value, FieldKind::YesNo);
    default:
        return value;
    }
}

std::optional<FieldKind> Dialect::kindOfType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return FieldKind::Long;
    case QMetaType::Bool:
        return FieldKind::YesNo;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return FieldKind::DateTime;
    case QMetaType::QString:
        return FieldKind::Text;
    default:
        return std::nullopt;
    }
}

QString Dialect::quoteIdentifier(const QString &name) const
{
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString Dialect::catalogName(const QString &unquoted) const
{
    return m_engine == Engine::PostgreSQL ? unquoted.toLower() : unquoted;
}

QString Dialect::beginWrite() const
{
    return m_engine == Engine::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
}

namespace {

QString actionSql(ForeignKeyDef::Action action);
bool collect(QSqlQuery &query, QStringList *names, QString *error);

bool execSql(const QSqlDatabase &db, const QString &sql, QString *error, const QVariantList &values = {})
{
    QSqlQuery q(db);
    const bool ok = values.isEmpty() ? q.exec(sql) : q.prepare(sql);
    if (ok && values.isEmpty())
        return true;
    if (ok) {
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (q.exec())
            return true;
    }
    if (error)
        *error = q.lastError().text();
    return false;
}

// First column of the first row; an invalid value when there is no row.
bool scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &values, QVariant *value, QString *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    *value = q.next() ? q.value(0) : QVariant();
    return true;
}

QString quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString foreignKeyClause(const ForeignKeyDef &fk)
{
    QString sql = QStringLiteral("FOREIGN KEY (%1) REFERENCES %2 (%3)").arg(fk.column, fk.refTable, fk.refColumn);
    if (fk.onDelete != ForeignKeyDef::Action::NoAction)
        sql += QStringLiteral(" ON DELETE ") + actionSql(fk.onDelete);
    if (fk.onUpdate != ForeignKeyDef::Action::NoAction)
        sql += QStringLiteral(" ON UPDATE ") + actionSql(fk.onUpdate);
    return sql;
}

// A rename writes the table's name in quotes into the stored statement.
QString unquotedTableName(QString createSql, const QString &tableName)
{
    const QString quotedHead = QStringLiteral("CREATE TABLE ") + quoted(tableName);
    if (createSql.startsWith(quotedHead, Qt::CaseInsensitive))
        createSql.replace(0, quotedHead.size(), QStringLiteral("CREATE TABLE ") + tableName);
    return createSql;
}

// The steps SQLite documents for changing a table's definition: a new table
// with the copied rows takes the old one's place, its indexes and triggers
// are made again, and the counter goes on where it stood.
bool rebuildSqliteTable(const QSqlDatabase &db, const Dialect &dialect, const TableDef &table, QString *error)
{
    QVariant stored;
    if (!scalar(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                {table.name}, &stored, error))
        return false;
    if (!stored.isValid()) {
        if (error)
            *error = QStringLiteral("the table %1 does not exist").arg(table.name);
        return false;
    }
    if (unquotedTableName(stored.toString(), table.name) == dialect.createTableSql(table))
        return true;

    // Dropping the old table with foreign keys on would delete the rows
    // that refer to it.
    bool enforced = true;
    if (!dialect.foreignKeysOn(db, &enforced, error))
        return false;
    if (enforced) {
        if (error)
            *error
                = QStringLiteral("foreign keys are still enforced, so the table %1 cannot be rebuilt").arg(table.name);
        return false;
    }

    QStringList objects;
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type IN ('index', 'trigger') AND tbl_name = ? "
                                 "COLLATE NOCASE AND sql IS NOT NULL"));
        q.addBindValue(table.name);
        if (!collect(q, &objects, error))
            return false;
    }
    QMap<QString, QString> oldColumns; // lower-case name -> declared type, in no particular order
    QStringList oldOrder;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"));
        q.addBindValue(table.name);
        if (!q.exec()) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
        while (q.next()) {
            oldOrder << q.value(0).toString();
            oldColumns.insert(q.value(0).toString().toLower(), q.value(1).toString());
        }
    }
    QVariant hasSequence;
    if (!scalar(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'sqlite_sequence'"), {}, &hasSequence,
                error))
        return false;
    QVariant oldCounter;
    if (hasSequence.isValid()
        && !scalar(db, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ? COLLATE NOCASE"), {table.name},
                   &oldCounter, error))
        return false;

    TableDef fresh = table;
    fresh.name = QStringLiteral("vantrel_rebuild_") + table.name;
    if (!execSql(db, QStringLiteral("DROP TABLE IF EXISTS ") + fresh.name, error)
        || !execSql(db, dialect.createTableSql(fresh), error))
        return false;
    QStringList targets, sources;
    for (const ColumnDef &column : table.columns) {
        if (!oldColumns.contains(column.name.toLower()))
            continue;
        targets << column.name;
        // The original engine's yes/no columns were never empty.
        sources << (column.kind == FieldKind::YesNo ? QStringLiteral("COALESCE(%1, 0)").arg(column.name) : column.name);
    }
    // Columns the definition does not know are kept as they are.
    for (const QString &name : std::as_const(oldOrder)) {
        if (table.column(name))
            continue;
        if (!execSql(db,
                     QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                         .arg(fresh.name, quoted(name), oldColumns.value(name.toLower())),
                     error))
            return false;
        targets << quoted(name);
        sources << quoted(name);
    }
    if (!execSql(
            db,
            QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                .arg(fresh.name, targets.join(QStringLiteral(", ")), sources.join(QStringLiteral(", ")), table.name),
            error))
        return false;

    // Views and triggers that name the table are not checked against the
    // moment it is missing.
    QVariant legacyAlter;
    if (!scalar(db, QStringLiteral("PRAGMA legacy_alter_table"), {}, &legacyAlter, error)
        || !execSql(db, QStringLiteral("PRAGMA legacy_alter_table = ON"), error))
        return false;
    const bool swapped
        = execSql(db, QStringLiteral("DROP TABLE ") + table.name, error)
          && execSql(db, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(fresh.name, table.name), error);
    execSql(db,
            legacyAlter.toInt() ? QStringLiteral("PRAGMA legacy_alter_table = ON")
                                : QStringLiteral("PRAGMA legacy_alter_table = OFF"),
            nullptr);
    if (!swapped)
        return false;

    if (oldCounter.isValid()) {
        QVariant newCounter;
        if (!scalar(db, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {table.name}, &newCounter,
                    error))
            return false;
        const qint64 counter = qMax(oldCounter.toLongLong(), newCounter.toLongLong());
        if (!execSql(db, QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), error, {table.name})
            || !execSql(db, QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), error,
                        {table.name, counter}))
            return false;
    }
    for (const QString &sql : std::as_const(objects))
        if (!execSql(db, sql, error))
            return false;
    return true;
}

struct PgColumn
{
    QString name; // as the server stores it
    QString udtName;
    bool nullable = true;
    bool identity = false;
    bool hasDefault = false;
};

bool pgColumns(const QSqlDatabase &db, const QString &tableName, QMap<QString, PgColumn> *columns, QString *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT column_name, udt_name, is_nullable, is_identity, column_default "
                             "FROM information_schema.columns "
                             "WHERE table_schema = current_schema() AND lower(table_name) = lower(?)"));
    q.addBindValue(tableName);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    columns->clear();
    while (q.next()) {
        PgColumn c;
        c.name = q.value(0).toString();
        c.udtName = q.value(1).toString();
        c.nullable = q.value(2).toString() == QLatin1String("YES");
        c.identity = q.value(3).toString() == QLatin1String("YES");
        c.hasDefault = !q.value(4).isNull();
        columns->insert(c.name.toLower(), c);
    }
    return true;
}

// One ALTER TABLE for all columns, so the table is rewritten once.
bool alterPostgresTable(const QSqlDatabase &db, const TableDef &table, QString *error)
{
    QMap<QString, PgColumn> columns;
    if (!pgColumns(db, table.name, &columns, error))
        return false;
    QStringList actions;
    QStringList counters;
    for (const ColumnDef &column : table.columns) {
        const auto it = columns.constFind(column.name.toLower());
        if (it == columns.constEnd())
            continue;
        switch (column.kind) {
        case FieldKind::Text:
        case FieldKind::Memo:
            if (it->udtName == QLatin1String("citext"))
                break;
            // citext has no length of its own; the check keeps the old limit.
            actions << QStringLiteral("ALTER COLUMN %1 TYPE citext").arg(column.name);
            if (column.kind == FieldKind::Text)
                actions << QStringLiteral("ADD CHECK (length(%1) <= %2)").arg(column.name).arg(column.size);
            break;
        case FieldKind::YesNo:
            if (!it->nullable && it->hasDefault)
                break;
            if (!execSql(db, QStringLiteral("UPDATE %1 SET %2 = false WHERE %2 IS NULL").arg(table.name, column.name),
                         error))
                return false;
            actions << QStringLiteral("ALTER COLUMN %1 SET DEFAULT false").arg(column.name)
                    << QStringLiteral("ALTER COLUMN %1 SET NOT NULL").arg(column.name);
            break;
        case FieldKind::Counter:
            // A serial column numbers its rows already.
            if (it->identity || it->hasDefault)
                break;
            actions << QStringLiteral("ALTER COLUMN %1 ADD GENERATED BY DEFAULT AS IDENTITY").arg(column.name);
            counters << it->name;
            break;
        case FieldKind::Long:
        case FieldKind::DateTime:
            break;
        }
    }
    if (!actions.isEmpty()
        && !execSql(db, QStringLiteral("ALTER TABLE %1 ").arg(table.name) + actions.join(QStringLiteral(", ")), error))
        return false;
    // The new counter goes on after the highest number in use.
    for (const QString &column : std::as_const(counters))
        if (!execSql(db,
                     QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), COALESCE((SELECT max(%1) FROM %2), 0) "
                                    "+ 1, false)")
                         .arg(column, table.name),
                     error, {table.name, column}))
            return false;
    return true;
}

// The action letters of pg_constraint.
QChar pgActionCode(ForeignKeyDef::Action action)
{
    switch (action) {
    case ForeignKeyDef::Action::Cascade:
        return QLatin1Char('c');
    case ForeignKeyDef::Action::SetNull:
        return QLatin1Char('n');
    case ForeignKeyDef::Action::NoAction:
        break;
    }
    return QLatin1Char('a');
}

} // namespace

QString Dialect::rowKeyColumn() const
{
    return m_engine == Engine::SQLite ? QStringLiteral("rowid") : QStringLiteral("CAST(ctid AS text)");
}

QString Dialect::rowKeyCondition(const QString &placeholder) const
{
    return m_engine == Engine::SQLite ? QStringLiteral("rowid = ") + placeholder
                                      : QStringLiteral("ctid = CAST(%1 AS tid)").arg(placeholder);
}

QString Dialect::lockTableSql(const QString &tableName) const
{
    // SHARE ROW EXCLUSIVE: other writers wait, readers do not.
    return m_engine == Engine::SQLite ? QString()
                                      : QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(tableName);
}

QString Dialect::upgradeLockSql() const
{
    // The key spells "VTMD"; the lock ends with the transaction.
    return m_engine == Engine::SQLite ? QString() : QStringLiteral("SELECT pg_advisory_xact_lock(1448365380)");
}

QString Dialect::foreignKeysSql(bool on) const
{
    if (m_engine != Engine::SQLite)
        return {};
    return on ? QStringLiteral("PRAGMA foreign_keys = ON") : QStringLiteral("PRAGMA foreign_keys = OFF");
}

bool Dialect::foreignKeysOn(const QSqlDatabase &db, bool *on, QString *error) const
{
    if (m_engine != Engine::SQLite) {
        *on = true;
        return true;
    }
    QVariant value;
    if (!scalar(db, QStringLiteral("PRAGMA foreign_keys"), {}, &value, error))
        return false;
    *on = value.toInt() != 0;
    return true;
}

bool Dialect::conformTable(const QSqlDatabase &db, const TableDef &table, QString *error) const
{
    return m_engine == Engine::SQLite ? rebuildSqliteTable(db, *this, table, error)
                                      : alterPostgresTable(db, table, error);
}

bool Dialect::addMissingForeignKeys(const QSqlDatabase &db, const TableDef &table, QString *error) const
{
    if (m_engine == Engine::SQLite)
        return true;
    for (const ForeignKeyDef &fk : table.foreignKeys) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral(
            "SELECT c.conname, c.confdeltype, c.confupdtype FROM pg_constraint c WHERE c.contype = 'f' "
            "AND c.conrelid = to_regclass(?) AND c.confrelid = to_regclass(?) AND c.conkey = ARRAY[(SELECT a.attnum "
            "FROM pg_attribute a WHERE a.attrelid = to_regclass(?) AND a.attname = lower(?))]"));
        for (const QString &v : {table.name, fk.refTable, table.name, fk.column})
            q.addBindValue(v);
        if (!q.exec()) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
        bool present = false;
        QStringList wrong;
        while (q.next()) {
            if (q.value(1).toString() == pgActionCode(fk.onDelete)
                && q.value(2).toString() == pgActionCode(fk.onUpdate))
                present = true;
            else
                wrong << q.value(0).toString();
        }
        // One with other actions gives way to the definition's.
        for (const QString &name : std::as_const(wrong))
            if (!execSql(db, QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2").arg(table.name, quoted(name)), error))
                return false;
        if (!present
            && !execSql(db, QStringLiteral("ALTER TABLE %1 ADD ").arg(table.name) + foreignKeyClause(fk), error))
            return false;
    }
    return true;
}

bool Dialect::countForeignKeyViolations(const QSqlDatabase &db, const TableDef &table, int *count, QString *error) const
{
    *count = 0;
    if (m_engine != Engine::SQLite)
        return true;
    QVariant value;
    if (!scalar(db, QStringLiteral("SELECT count(*) FROM pragma_foreign_key_check(?)"), {table.name}, &value, error))
        return false;
    *count = value.toInt();
    return true;
}

QString Dialect::columnType(const ColumnDef &column) const
{
    const bool sqlite = m_engine == Engine::SQLite;
    switch (column.kind) {
    case FieldKind::Text:
        return sqlite ? QStringLiteral("TEXT COLLATE NOCASE CHECK (length(%1) <= %2)").arg(column.name).arg(column.size)
                      : QStringLiteral("citext CHECK (length(%1) <= %2)").arg(column.name).arg(column.size);
    case FieldKind::Memo:
        return sqlite ? QStringLiteral("TEXT COLLATE NOCASE") : QStringLiteral("citext");
    case FieldKind::Long:
        return sqlite ? QStringLiteral("INTEGER") : QStringLiteral("integer");
    case FieldKind::Counter:
        return sqlite ? QStringLiteral("INTEGER") : QStringLiteral("integer GENERATED BY DEFAULT AS IDENTITY");
    case FieldKind::YesNo:
        return sqlite ? QStringLiteral("INTEGER NOT NULL DEFAULT 0") : QStringLiteral("boolean NOT NULL DEFAULT false");
    case FieldKind::DateTime:
        return sqlite ? QStringLiteral("TEXT") : QStringLiteral("timestamp");
    }
    return {};
}

namespace {

QString actionSql(ForeignKeyDef::Action action)
{
    switch (action) {
    case ForeignKeyDef::Action::Cascade:
        return QStringLiteral("CASCADE");
    case ForeignKeyDef::Action::SetNull:
        return QStringLiteral("SET NULL");
    case ForeignKeyDef::Action::NoAction:
        break;
    }
    return QStringLiteral("NO ACTION");
}

// SQLite's counter must be the rowid alias declared on the column itself;
// AUTOINCREMENT keeps numbers of deleted rows from coming back, as the
// original engine's counters did.
bool isSqliteRowidCounter(const TableDef &table, const ColumnDef &column, bool sqlite)
{
    return sqlite && column.kind == FieldKind::Counter && table.primaryKey.size() == 1
           && table.primaryKey.first().compare(column.name, Qt::CaseInsensitive) == 0;
}

QString columnSql(const Dialect &dialect, const ColumnDef &column)
{
    QString sql = column.name + QLatin1Char(' ') + dialect.columnType(column);
    if (column.required && column.kind != FieldKind::YesNo)
        sql += QStringLiteral(" NOT NULL");
    return sql;
}

bool collect(QSqlQuery &query, QStringList *names, QString *error)
{
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    names->clear();
    while (query.next())
        names->append(query.value(0).toString());
    return true;
}

} // namespace

QStringList Dialect::prepareSchemaStatements() const
{
    if (m_engine == Engine::SQLite)
        return {};
    return {QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext")};
}

QString Dialect::createTableSql(const TableDef &table) const
{
    const bool sqlite = m_engine == Engine::SQLite;
    QStringList parts;
    bool keyDone = false;
    for (const ColumnDef &column : table.columns) {
        if (isSqliteRowidCounter(table, column, sqlite)) {
            QString sql = column.name + QStringLiteral(" INTEGER");
            if (!table.primaryKeyConstraint.isEmpty())
                sql += QStringLiteral(" CONSTRAINT ") + table.primaryKeyConstraint;
            parts << sql + QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
            keyDone = true;
        } else {
            parts << columnSql(*this, column);
        }
    }
    if (!keyDone && !table.primaryKey.isEmpty()) {
        QString sql;
        if (!table.primaryKeyConstraint.isEmpty())
            sql = QStringLiteral("CONSTRAINT ") + table.primaryKeyConstraint + QLatin1Char(' ');
        parts << sql + QStringLiteral("PRIMARY KEY (") + table.primaryKey.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    for (const QStringList &unique : table.uniques)
        parts << QStringLiteral("UNIQUE (") + unique.join(QStringLiteral(", ")) + QLatin1Char(')');
    for (const ForeignKeyDef &fk : table.foreignKeys) {
        QString sql = QStringLiteral("FOREIGN KEY (%1) REFERENCES %2 (%3)").arg(fk.column, fk.refTable, fk.refColumn);
        if (fk.onDelete != ForeignKeyDef::Action::NoAction)
            sql += QStringLiteral(" ON DELETE ") + actionSql(fk.onDelete);
        if (fk.onUpdate != ForeignKeyDef::Action::NoAction)
            sql += QStringLiteral(" ON UPDATE ") + actionSql(fk.onUpdate);
        parts << sql;
    }
    return QStringLiteral("CREATE TABLE ") + table.name + QStringLiteral(" (") + parts.join(QStringLiteral(", "))
           + QLatin1Char(')');
}

QString Dialect::addColumnSql(const QString &tableName, const ColumnDef &column) const
{
    return QStringLiteral("ALTER TABLE ") + tableName + QStringLiteral(" ADD COLUMN ") + columnSql(*this, column);
}

bool Dialect::tableNames(const QSqlDatabase &db, QStringList *names, QString *error) const
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(m_engine == Engine::SQLite
                      ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")
                      : QStringLiteral("SELECT table_name FROM information_schema.tables "
                                       "WHERE table_schema = current_schema() AND table_type = 'BASE TABLE'"));
    return collect(query, names, error);
}

bool Dialect::columnNames(const QSqlDatabase &db, const QString &tableName, QStringList *names, QString *error) const
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (m_engine == Engine::SQLite) {
        query.prepare(QStringLiteral("SELECT name FROM pragma_table_info(:t)"));
        query.bindValue(QStringLiteral(":t"), tableName);
    } else {
        query.prepare(QStringLiteral("SELECT column_name FROM information_schema.columns "
                                     "WHERE table_schema = current_schema() AND lower(table_name) = lower(:t)"));
        query.bindValue(QStringLiteral(":t"), tableName);
    }
    return collect(query, names, error);
}

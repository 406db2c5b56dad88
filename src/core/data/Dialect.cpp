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
        QDateTime dt = QDateTime::fromString(s, dateTimeFormat());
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
    if (text.size() == 19 && text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-')
        && text.at(10) == QLatin1Char(' ') && text.at(13) == QLatin1Char(':') && text.at(16) == QLatin1Char(':')) {
        bool ok[6];
        const QDate d(text.mid(0, 4).toInt(&ok[0]), text.mid(5, 2).toInt(&ok[1]), text.mid(8, 2).toInt(&ok[2]));
        const QTime t(text.mid(11, 2).toInt(&ok[3]), text.mid(14, 2).toInt(&ok[4]), text.mid(17, 2).toInt(&ok[5]));
        if (ok[0] && ok[1] && ok[2] && ok[3] && ok[4] && ok[5] && d.isValid() && t.isValid())
            return QDateTime(d, t);
    }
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

#include "core/data/Dialect.h"

#include "core/data/PostgresDialect.h"
#include "core/data/SqliteDialect.h"

#include <QDateTime>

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
    case FieldKind::Blob:
        return value.toByteArray();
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

const Dialect &Dialect::forDriver(const QString &driverName)
{
    static const SqliteDialect sqlite;
    static const PostgresDialect postgres;
    if (driverName.startsWith(QLatin1String("QPSQL")))
        return postgres;
    return sqlite;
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
    if (kind == FieldKind::YesNo)
        return yesNoValue(value.toBool());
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

QString Dialect::quoteIdentifier(const QString &name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// --- Defaults for an engine that needs no statement of its own ------------

QString Dialect::lockTableSql(const QString &) const
{
    return {};
}

QString Dialect::foreignKeysSql(bool) const
{
    return {};
}

bool Dialect::foreignKeysOn(const QSqlDatabase &, bool *on, QString *) const
{
    *on = true;
    return true;
}

bool Dialect::addMissingForeignKeys(const QSqlDatabase &, const TableDef &, QString *) const
{
    return true;
}

bool Dialect::countForeignKeyViolations(const QSqlDatabase &, const TableDef &, int *count, QString *) const
{
    *count = 0;
    return true;
}

// --- Definitions ---------------------------------------------------------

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

QString columnSql(const Dialect &dialect, const ColumnDef &column)
{
    QString sql = column.name + QLatin1Char(' ') + dialect.columnType(column);
    if (column.required && column.kind != FieldKind::YesNo)
        sql += QStringLiteral(" NOT NULL");
    return sql;
}

} // namespace

QString Dialect::keyColumnSql(const TableDef &, const ColumnDef &) const
{
    return {};
}

QString Dialect::foreignKeyClause(const ForeignKeyDef &fk)
{
    QString sql = QStringLiteral("FOREIGN KEY (%1) REFERENCES %2 (%3)").arg(fk.column, fk.refTable, fk.refColumn);
    if (fk.onDelete != ForeignKeyDef::Action::NoAction)
        sql += QStringLiteral(" ON DELETE ") + actionSql(fk.onDelete);
    if (fk.onUpdate != ForeignKeyDef::Action::NoAction)
        sql += QStringLiteral(" ON UPDATE ") + actionSql(fk.onUpdate);
    return sql;
}

QString Dialect::createTableSql(const TableDef &table) const
{
    QStringList parts;
    bool keyDone = false;
    for (const ColumnDef &column : table.columns) {
        if (const QString key = keyColumnSql(table, column); !key.isEmpty()) {
            parts << key;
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
    for (const ForeignKeyDef &fk : table.foreignKeys)
        parts << foreignKeyClause(fk);
    return QStringLiteral("CREATE TABLE ") + table.name + QStringLiteral(" (") + parts.join(QStringLiteral(", "))
           + QLatin1Char(')');
}

QString Dialect::addColumnSql(const QString &tableName, const ColumnDef &column) const
{
    return QStringLiteral("ALTER TABLE ") + tableName + QStringLiteral(" ADD COLUMN ") + columnSql(*this, column);
}

bool Dialect::moveTablesToAdministrator(const QSqlDatabase &, QStringList *, QString *) const
{
    return true;
}

bool Dialect::ownsTables(const QSqlDatabase &, bool *owns, QString *) const
{
    *owns = true;
    return true;
}

bool Dialect::mayCreateTables(const QSqlDatabase &, bool *may, QString *) const
{
    *may = true;
    return true;
}

#include "core/data/ChangeLog.h"

#include "core/common/Dates.h"
#include "core/data/BoundSql.h"
#include "core/data/Dialect.h"
#include "core/data/Schema.h"
#include "core/data/WriteTransaction.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <pwd.h>
#include <unistd.h>

#include <optional>

namespace {

struct Source
{
    std::function<QString()> userFullName;
    std::function<QDateTime()> now;
    std::optional<bool> hasTable;
};

// Per connection name, as WriteTransaction keeps its depths: a connection
// lives on one thread, the table is shared.
QMutex sourcesMutex;
QHash<QString, Source> sources;

Source sourceOf(const QString &connection)
{
    const QMutexLocker lock(&sourcesMutex);
    return sources.value(connection);
}

const QStringList &loggedTables()
{
    static const QStringList names{QStringLiteral("Medics"),     QStringLiteral("MedicXCert"),
                                   QStringLiteral("MedicXSite"), QStringLiteral("MedicCEUs"),
                                   QStringLiteral("Certs"),      QStringLiteral("Sites"),
                                   QStringLiteral("Categories"), QStringLiteral("Classes")};
    return names;
}

const QString medicNumColumn = QStringLiteral("MedicNum");

// One log row before it is written.
struct Entry
{
    QString table;
    QString rowKey;
    QString action;
    QString column;
    QVariant oldValue;
    QVariant newValue;
    QVariant medicNum;
};

const TableWriter::ColumnValue *find(const QList<TableWriter::ColumnValue> &values, const QString &name)
{
    for (const TableWriter::ColumnValue &v : values)
        if (v.column.compare(name, Qt::CaseInsensitive) == 0)
            return &v;
    return nullptr;
}

QString keyText(const TableDef &table, const std::function<QVariant(const QString &)> &valueOf)
{
    QStringList parts;
    for (const QString &key : table.primaryKey) {
        const ColumnDef *column = table.column(key);
        parts << ChangeLog::valueText(valueOf(key), column ? column->kind : FieldKind::Text).toString();
    }
    return parts.join(QLatin1Char('/'));
}

bool isEmptyValue(const QVariant &text)
{
    return text.isNull() || text.toString().isEmpty();
}

// The rows of a whole row added or removed: one per non-empty column.
void wholeRow(const TableDef &table, const QString &action, const QString &rowKey,
              const std::function<QVariant(const QString &)> &valueOf, QList<Entry> &out)
{
    const QVariant medic = table.column(medicNumColumn) ? valueOf(medicNumColumn) : QVariant();
    for (const ColumnDef &column : table.columns) {
        // A counter is the row's key, already in RowKey.
        if (column.kind == FieldKind::Counter)
            continue;
        const QVariant text = ChangeLog::valueText(valueOf(column.name), column.kind);
        if (isEmptyValue(text))
            continue;
        Entry e{table.name, rowKey, action, column.name, QVariant(), QVariant(), medic};
        (action == QLatin1String("delete") ? e.oldValue : e.newValue) = text;
        out << e;
    }
}

DbError queryError(const QSqlQuery &q, const QSqlDatabase &db)
{
    DbError e = DbError::fromSqlError(q.lastError(), db);
    if (!e.isValid())
        e = DbError::make(QStringLiteral("The change log could not be written."));
    return e;
}

// Reads rows of `table` found by `where` as the log keeps their values, by key text.
bool readRows(const QSqlDatabase &db, const TableDef &table, const QString &where, const QVariantMap &params,
              QList<std::pair<QString, QVariantMap>> &rows, DbError *error)
{
    const Dialect &dialect = Dialect::forDatabase(db);
    QStringList columns;
    for (const ColumnDef &c : table.columns)
        columns << c.name;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const QString sql
        = QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(columns.join(QStringLiteral(", ")), table.name, where);
    const bool ok = params.isEmpty() ? q.exec(sql) : BoundSql::exec(q, sql, params);
    if (!ok) {
        *error = queryError(q, db);
        return false;
    }
    while (q.next()) {
        QVariantMap row;
        for (int i = 0; i < table.columns.size(); ++i) {
            const ColumnDef &c = table.columns.at(i);
            row.insert(c.name.toLower(),
                       dialect.fromDb(q.value(i), c.kind == FieldKind::Counter ? FieldKind::Long : c.kind));
        }
        rows.append({keyText(table, [&row](const QString &name) { return row.value(name.toLower()); }), row});
    }
    return true;
}

bool readRows(const QSqlDatabase &db, const TableDef &table, const QString &where, const QVariantList &binds,
              QList<std::pair<QString, QVariantMap>> &rows, DbError *error)
{
    QVariantMap params;
    QString text = where;
    for (int i = 0; i < binds.size(); ++i) {
        const qsizetype at = text.indexOf(QLatin1Char('?'));
        text.replace(at, 1, QStringLiteral(":p%1").arg(i));
        params.insert(QStringLiteral("p%1").arg(i), binds.at(i));
    }
    return readRows(db, table, text, params, rows, error);
}

// What the relationships do to other logged tables when `table`'s row goes
// or its key changes, found before the statement runs.
bool followRelationships(const QSqlDatabase &db, const TableDef &table, ChangeLog::Action action,
                         const QList<TableWriter::ColumnValue> &values, const QList<TableWriter::ColumnValue> &original,
                         QList<Entry> &out, DbError *error)
{
    const Dialect &dialect = Dialect::forDatabase(db);
    for (const TableDef &child : Schema::tables()) {
        if (!ChangeLog::covers(child.name))
            continue;
        for (const ForeignKeyDef &fk : child.foreignKeys) {
            if (fk.refTable.compare(table.name, Qt::CaseInsensitive) != 0)
                continue;
            const TableWriter::ColumnValue *was = find(original, fk.refColumn);
            if (!was || was->value.isNull())
                continue;
            const ColumnDef *refColumn = table.column(fk.refColumn);
            const FieldKind kind = refColumn ? refColumn->kind : was->kind;
            const QVariant oldText = ChangeLog::valueText(was->value, kind);
            QVariant newText;
            ForeignKeyDef::Action what = ForeignKeyDef::Action::NoAction;
            if (action == ChangeLog::Action::Delete) {
                what = fk.onDelete;
            } else if (action == ChangeLog::Action::Update) {
                const TableWriter::ColumnValue *now = find(values, fk.refColumn);
                if (!now)
                    continue;
                newText = ChangeLog::valueText(now->value, kind);
                if (newText == oldText)
                    continue;
                what = fk.onUpdate;
            }
            if (what == ForeignKeyDef::Action::NoAction)
                continue;
            const QVariantList binds{dialect.toDb(was->value, kind == FieldKind::Counter ? FieldKind::Long : kind)};
            const QString where = fk.column + QStringLiteral(" = ?");
            if (action == ChangeLog::Action::Delete && what == ForeignKeyDef::Action::Cascade) {
                QList<std::pair<QString, QVariantMap>> rows;
                if (!readRows(db, child, where, binds, rows, error))
                    return false;
                for (const auto &[key, row] : rows)
                    wholeRow(
                        child, QStringLiteral("delete"), key,
                        [&row](const QString &name) { return row.value(name.toLower()); }, out);
                continue;
            }
            // A changed key or a cleared link: once per table, not per row.
            QSqlQuery q(db);
            if (!BoundSql::exec(q, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(child.name, where), binds)
                || !q.next()) {
                *error = queryError(q, db);
                return false;
            }
            if (q.value(0).toInt() == 0)
                continue;
            const bool medicLink = fk.column.compare(medicNumColumn, Qt::CaseInsensitive) == 0;
            const QVariant cleared = what == ForeignKeyDef::Action::SetNull ? QVariant() : newText;
            out << Entry{child.name,
                         oldText.toString(),
                         QStringLiteral("update"),
                         fk.column,
                         oldText,
                         cleared,
                         medicLink ? (cleared.isNull() ? oldText : cleared) : QVariant()};
        }
    }
    return true;
}

bool writeEntries(const QSqlDatabase &db, const QList<Entry> &entries, DbError *error)
{
    if (entries.isEmpty())
        return true;
    const Dialect &dialect = Dialect::forDatabase(db);
    const Source source = sourceOf(db.connectionName());
    const QDateTime now = source.now ? source.now() : QDateTime::currentDateTime();
    const QVariant at = dialect.toDb(now, FieldKind::DateTime);
    const QString by = ChangeLog::changedBy(db);
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("INSERT INTO ChangeLog (ChangedAt, ChangedBy, TableName, RowKey, Action, "
                                  "ColumnName, OldValue, NewValue, MedicNum) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"))) {
        *error = queryError(q, db);
        return false;
    }
    for (const Entry &e : entries) {
        const QVariantList binds{at,
                                 by,
                                 e.table,
                                 e.rowKey.isEmpty() ? QVariant() : QVariant(e.rowKey),
                                 e.action,
                                 e.column.isEmpty() ? QVariant() : QVariant(e.column),
                                 e.oldValue.isNull() ? QVariant() : QVariant(e.oldValue.toString()),
                                 e.newValue.isNull() ? QVariant() : QVariant(e.newValue.toString()),
                                 isEmptyValue(e.medicNum) ? QVariant() : QVariant(e.medicNum.toString())};
        for (int i = 0; i < binds.size(); ++i)
            q.bindValue(i, binds.at(i));
        if (!q.exec()) {
            *error = queryError(q, db);
            return false;
        }
    }
    return true;
}

} // namespace

QString ChangeLog::actionText(Action action)
{
    switch (action) {
    case Action::Insert:
        return QStringLiteral("insert");
    case Action::Update:
        return QStringLiteral("update");
    case Action::Delete:
        return QStringLiteral("delete");
    }
    return QString();
}

bool ChangeLog::covers(const QString &table)
{
    return loggedTables().contains(table, Qt::CaseInsensitive);
}

void ChangeLog::setSource(const QSqlDatabase &db, std::function<QString()> userFullName, std::function<QDateTime()> now)
{
    const QMutexLocker lock(&sourcesMutex);
    Source &source = sources[db.connectionName()];
    source.userFullName = std::move(userFullName);
    source.now = std::move(now);
}

void ChangeLog::forget(const QString &connectionName)
{
    const QMutexLocker lock(&sourcesMutex);
    sources.remove(connectionName);
}

QString ChangeLog::author(const QString &userFullName, const QString &login)
{
    const QString name = userFullName.trimmed();
    if (name.isEmpty())
        return login;
    if (login.isEmpty())
        return name;
    return QStringLiteral("%1 (%2)").arg(name, login);
}

QString ChangeLog::systemLogin()
{
    // The account, not $USER: an environment says what it likes.
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::fromLocal8Bit(qgetenv("USER"));
}

QString ChangeLog::changedBy(const QSqlDatabase &db)
{
    const Source source = sourceOf(db.connectionName());
    return author(source.userFullName ? source.userFullName() : QString(), systemLogin());
}

bool ChangeLog::available(const QSqlDatabase &db)
{
    const QString name = db.connectionName();
    {
        const QMutexLocker lock(&sourcesMutex);
        const auto it = sources.constFind(name);
        if (it != sources.constEnd() && it->hasTable)
            return *it->hasTable;
    }
    QStringList tables;
    if (!Dialect::forDatabase(db).tableNames(db, &tables, nullptr))
        return false;
    const bool has = tables.contains(QStringLiteral("ChangeLog"), Qt::CaseInsensitive);
    const QMutexLocker lock(&sourcesMutex);
    sources[name].hasTable = has;
    return has;
}

void ChangeLog::tableCreated(const QSqlDatabase &db)
{
    const QMutexLocker lock(&sourcesMutex);
    const auto it = sources.find(db.connectionName());
    if (it != sources.end())
        it->hasTable.reset();
}

QVariant ChangeLog::valueText(const QVariant &value, FieldKind kind, bool raw)
{
    if (value.isNull() || !value.isValid())
        return QVariant();
    if (raw)
        return value.toString().isEmpty() ? QVariant() : QVariant(value.toString());
    switch (kind) {
    case FieldKind::YesNo:
        return value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    case FieldKind::DateTime: {
        const QDateTime at = value.toDateTime();
        if (!at.isValid())
            return value.toString();
        return at.time() == QTime(0, 0) ? at.toString(QStringLiteral("yyyy-MM-dd"))
                                        : at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case FieldKind::Long:
    case FieldKind::Counter:
        return QString::number(value.toLongLong());
    case FieldKind::Blob:
        // Stored bytes are not history: their size says that they changed.
        return QStringLiteral("%1 bytes").arg(value.toByteArray().size());
    case FieldKind::Text:
    case FieldKind::Memo:
        break;
    }
    // Empty texts are kept as null.
    const QString text = value.toString();
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QString ChangeLog::shownValue(const QString &logged)
{
    static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (date.match(logged).hasMatch()) {
        const QDate d = QDate::fromString(logged, Qt::ISODate);
        if (d.isValid())
            return Dates::shortDate(d);
    }
    return logged;
}

ChangeLog::Outcome ChangeLog::write(const QSqlDatabase &db, const TableWriter &writer,
                                    const TableWriter::Statement &statement, Action action,
                                    const QList<TableWriter::ColumnValue> &values,
                                    const QList<TableWriter::ColumnValue> &original, const QString &counterColumn)
{
    Outcome out;
    const TableDef *table = covers(writer.table()) ? Schema::table(writer.table()) : nullptr;
    const bool logged = table && available(db);
    std::optional<WriteTransaction> txn;
    if (logged) {
        txn.emplace(db);
        if (!txn->isActive()) {
            out.error = txn->error();
            return out;
        }
    }
    const auto failed = [&](const DbError &e) {
        if (txn)
            txn->rollback();
        out.error = e;
        return out;
    };
    QList<Entry> entries;
    DbError error;
    if (logged && action != Action::Insert
        && !followRelationships(db, *table, action, values, original, entries, &error))
        return failed(error);

    QSqlQuery q(db);
    if (!BoundSql::exec(q, statement.sql, statement.binds))
        return failed(DbError::fromSqlError(q.lastError(), db));
    if (!counterColumn.isEmpty())
        out.counter = q.next() ? q.value(0) : q.lastInsertId();
    // An insert that ran added its row; SQLite counts the rows of one that
    // returns a value only once it is read to the end.
    out.rowsAffected = action == Action::Insert ? 1 : q.numRowsAffected();
    // SQLite commits nothing while a statement is still being read.
    q.finish();
    if (!logged)
        return out;
    if (out.rowsAffected == 0) {
        txn->rollback();
        return out;
    }

    const auto now = [&](const QString &name) -> QVariant {
        if (!counterColumn.isEmpty() && name.compare(counterColumn, Qt::CaseInsensitive) == 0)
            return out.counter;
        if (const TableWriter::ColumnValue *v = find(values, name))
            return v->value;
        if (const TableWriter::ColumnValue *v = find(original, name))
            return v->value;
        return QVariant();
    };
    const auto was = [&](const QString &name) -> QVariant {
        const TableWriter::ColumnValue *v = find(original, name);
        return v ? v->value : QVariant();
    };
    QList<Entry> own;
    switch (action) {
    case Action::Insert:
        wholeRow(*table, QStringLiteral("insert"), keyText(*table, now), now, own);
        break;
    case Action::Delete:
        wholeRow(*table, QStringLiteral("delete"), keyText(*table, was), was, own);
        break;
    case Action::Update: {
        // The row by its key as it was found; the medic it belongs to now.
        const QString rowKey = keyText(*table, was);
        QVariant medic;
        if (table->column(medicNumColumn)) {
            medic = valueText(now(medicNumColumn), FieldKind::Text);
            if (medic.isNull() && !find(original, medicNumColumn)) {
                QList<std::pair<QString, QVariantMap>> rows;
                QStringList keys;
                QVariantList binds;
                for (const QString &key : table->primaryKey) {
                    keys << key + QStringLiteral(" = ?");
                    const ColumnDef *c = table->column(key);
                    const FieldKind kind = c && c->kind != FieldKind::Counter ? c->kind : FieldKind::Long;
                    binds << Dialect::forDatabase(db).toDb(now(key), kind);
                }
                if (!readRows(db, *table, keys.join(QStringLiteral(" AND ")), binds, rows, &error))
                    return failed(error);
                if (!rows.isEmpty())
                    medic = rows.first().second.value(medicNumColumn.toLower());
            }
        }
        for (const TableWriter::ColumnValue &changed : values) {
            const ColumnDef *column = table->column(changed.column);
            if (!column)
                continue;
            const TableWriter::ColumnValue *before = find(original, changed.column);
            const QVariant oldText = before ? valueText(before->value, column->kind, before->raw) : QVariant();
            const QVariant newText = valueText(changed.value, column->kind, changed.raw);
            if (oldText == newText)
                continue;
            own << Entry{table->name, rowKey, QStringLiteral("update"), column->name, oldText, newText, medic};
        }
        break;
    }
    }
    // The written row first, then what the relationships did to others.
    own << entries;
    if (!writeEntries(db, own, &error))
        return failed(error);
    if (!txn->commit())
        return failed(txn->error());
    return out;
}

bool ChangeLog::execute(const QSqlDatabase &db, const QString &table, const QString &sql, const QVariantMap &params,
                        const QString &where, DbError *error)
{
    DbError why;
    const auto failed = [&](const DbError &e) {
        if (error)
            *error = e;
        return false;
    };
    const TableDef *def = covers(table) ? Schema::table(table) : nullptr;
    const bool logged = def && available(db);
    WriteTransaction txn(db);
    if (!txn.isActive())
        return failed(txn.error());
    QList<std::pair<QString, QVariantMap>> before, after;
    // The WHERE takes only the parameters it names.
    QVariantMap whereParams;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        if (QString key = it.key(); where.contains(key.startsWith(QLatin1Char(':')) ? key : QLatin1Char(':') + key))
            whereParams.insert(it.key(), it.value());
    if (logged && !readRows(db, *def, where, whereParams, before, &why))
        return failed(why);
    QSqlQuery q(db);
    if (!BoundSql::exec(q, sql, params))
        return failed(DbError::fromSqlError(q.lastError(), db));
    if (logged) {
        if (!readRows(db, *def, where, whereParams, after, &why))
            return failed(why);
        QList<Entry> entries;
        const QVariant none;
        for (const auto &[key, row] : before) {
            const auto match
                = std::find_if(after.cbegin(), after.cend(), [&key](const auto &r) { return r.first == key; });
            const auto oldValue = [&row](const QString &name) {
                return row.value(name.toLower());
            };
            if (match == after.cend()) {
                wholeRow(*def, QStringLiteral("delete"), key, oldValue, entries);
                continue;
            }
            const QVariantMap &now = match->second;
            for (const ColumnDef &c : def->columns) {
                const QVariant oldText = valueText(row.value(c.name.toLower()), c.kind);
                const QVariant newText = valueText(now.value(c.name.toLower()), c.kind);
                if (oldText != newText)
                    entries << Entry{def->name,
                                     key,
                                     QStringLiteral("update"),
                                     c.name,
                                     oldText,
                                     newText,
                                     def->column(medicNumColumn) ? now.value(medicNumColumn.toLower()) : none};
            }
        }
        for (const auto &[key, row] : after) {
            if (std::any_of(before.cbegin(), before.cend(), [&key](const auto &r) { return r.first == key; }))
                continue;
            wholeRow(
                *def, QStringLiteral("insert"), key, [&row](const QString &name) { return row.value(name.toLower()); },
                entries);
        }
        if (!writeEntries(db, entries, &why))
            return failed(why);
    }
    if (!txn.commit())
        return failed(txn.error());
    return true;
}

bool ChangeLog::recordSummary(const QSqlDatabase &db, const QString &action, const QString &table,
                              const QString &counts, DbError *error)
{
    DbError why;
    if (!available(db)) {
        if (error)
            *error = DbError::make(QStringLiteral("The database has no change log."));
        return false;
    }
    WriteTransaction txn(db);
    if (!txn.isActive()) {
        if (error)
            *error = txn.error();
        return false;
    }
    const Entry summary{table, QString(), action, QString(), QVariant(), counts, QVariant()};
    if (!writeEntries(db, {summary}, &why)) {
        if (error)
            *error = why;
        return false;
    }
    if (!txn.commit()) {
        if (error)
            *error = txn.error();
        return false;
    }
    return true;
}

#include "core/data/SqliteDialect.h"

#include "core/data/CatalogSql.h"
#include "core/data/SqliteRowReader.h"
#include "core/data/SqliteTableRebuild.h"

#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>

QString SqliteDialect::yesNoEquals(const QString &column) const
{
    return QStringLiteral("COALESCE(%1 <> 0, 0) = ?").arg(column);
}

QString SqliteDialect::textEqualsWithCase(const QString &column) const
{
    return column + QStringLiteral(" = ? COLLATE BINARY");
}

QString SqliteDialect::dateToSecond(const QString &column) const
{
    return QStringLiteral("datetime(%1)").arg(column);
}

QString SqliteDialect::beginWrite() const
{
    return QStringLiteral("BEGIN IMMEDIATE");
}

QString SqliteDialect::beginSnapshotRead() const
{
    // The reader's lock, taken at the first read and held to the end, keeps
    // every statement on the same data.
    return QStringLiteral("BEGIN DEFERRED");
}

QString SqliteDialect::rowKeyColumn() const
{
    return QStringLiteral("rowid");
}

QString SqliteDialect::rowKeyCondition(const QString &placeholder) const
{
    return QStringLiteral("rowid = ") + placeholder;
}

QString SqliteDialect::temporaryTable(const QString &name) const
{
    return QStringLiteral("temp.") + name;
}

QString SqliteDialect::errorSource() const
{
    return QStringLiteral("SQLite");
}

bool SqliteDialect::isDuplicateKey(const QString &nativeCode, const QString &text) const
{
    // 1555 primary key, 2067 unique index; 19 is the plain constraint code an
    // older driver reports, which carries the kind only in its text.
    if (nativeCode == QLatin1String("1555") || nativeCode == QLatin1String("2067"))
        return true;
    return nativeCode == QLatin1String("19") && text.contains(QLatin1String("UNIQUE"));
}

QString SqliteDialect::foreignKeysSql(bool on) const
{
    return on ? QStringLiteral("PRAGMA foreign_keys = ON") : QStringLiteral("PRAGMA foreign_keys = OFF");
}

bool SqliteDialect::foreignKeysOn(const QSqlDatabase &db, bool *on, QString *error) const
{
    QVariant value;
    if (!CatalogSql::scalar(db, QStringLiteral("PRAGMA foreign_keys"), {}, &value, error))
        return false;
    *on = value.toInt() != 0;
    return true;
}

bool SqliteDialect::conformTable(const QSqlDatabase &db, const TableDef &table, QString *error) const
{
    return SqliteTableRebuild::conform(db, *this, table, error);
}

bool SqliteDialect::countForeignKeyViolations(const QSqlDatabase &db, const TableDef &table, int *count,
                                              QString *error) const
{
    *count = 0;
    QVariant value;
    if (!CatalogSql::scalar(db, QStringLiteral("SELECT count(*) FROM pragma_foreign_key_check(?)"), {table.name},
                            &value, error))
        return false;
    *count = value.toInt();
    return true;
}

QString SqliteDialect::columnType(const ColumnDef &column) const
{
    switch (column.kind) {
    case FieldKind::Text:
        return QStringLiteral("TEXT COLLATE NOCASE CHECK (length(%1) <= %2)").arg(column.name).arg(column.size);
    case FieldKind::Memo:
        return QStringLiteral("TEXT COLLATE NOCASE");
    case FieldKind::Long:
    case FieldKind::Counter:
        return QStringLiteral("INTEGER");
    case FieldKind::YesNo:
        return QStringLiteral("INTEGER NOT NULL DEFAULT 0");
    case FieldKind::DateTime:
        return QStringLiteral("TEXT");
    case FieldKind::Blob:
        return QStringLiteral("BLOB");
    }
    return {};
}

QString SqliteDialect::keyColumnSql(const TableDef &table, const ColumnDef &column) const
{
    // The counter must be the rowid alias declared on the column itself;
    // AUTOINCREMENT keeps numbers of deleted rows from coming back, as the
    // original engine's counters did.
    if (column.kind != FieldKind::Counter || table.primaryKey.size() != 1
        || table.primaryKey.first().compare(column.name, Qt::CaseInsensitive) != 0)
        return {};
    QString sql = column.name + QStringLiteral(" INTEGER");
    if (!table.primaryKeyConstraint.isEmpty())
        sql += QStringLiteral(" CONSTRAINT ") + table.primaryKeyConstraint;
    return sql + QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
}

bool SqliteDialect::tableNames(const QSqlDatabase &db, QStringList *names, QString *error) const
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    return CatalogSql::names(query, names, error);
}

bool SqliteDialect::columnNames(const QSqlDatabase &db, const QString &tableName, QStringList *names,
                                QString *error) const
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT name FROM pragma_table_info(:t)"));
    query.bindValue(QStringLiteral(":t"), tableName);
    return CatalogSql::names(query, names, error);
}

QList<std::pair<QString, QVariantList>> SqliteDialect::continueCounterSql(const QString &table, const QString &,
                                                                          qint64 last) const
{
    return {{QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), {table}},
            {QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {table, last}}};
}

namespace {

constexpr int kBlobPiece = 256 * 1024;

// Closes the blob handle however the copy ends.
struct BlobHandle
{
    sqlite3_blob *blob = nullptr;
    ~BlobHandle()
    {
        if (blob)
            sqlite3_blob_close(blob);
    }
};

bool openBlob(const QSqlDatabase &db, const Dialect::BlobPlace &place, bool write, BlobHandle *handle, QString *error)
{
    sqlite3 *connection = SqliteRowReader::handle(db);
    if (!connection) {
        *error = QStringLiteral("The connection gives no SQLite handle.");
        return false;
    }
    const QByteArray table = place.table.toUtf8();
    const QByteArray column = place.column.toUtf8();
    if (sqlite3_blob_open(connection, "main", table.constData(), column.constData(), place.key, write ? 1 : 0,
                          &handle->blob)
        != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(connection));
        return false;
    }
    return true;
}

} // namespace

bool SqliteDialect::writeBlob(const QSqlDatabase &db, const BlobPlace &place, qint64 size, const BlobSource &source,
                              QString *error) const
{
    // zeroblob reserves the space without the bytes; the handle then fills it.
    QSqlQuery reserve(db);
    reserve.prepare(
        QStringLiteral("UPDATE %1 SET %2 = zeroblob(?) WHERE %3 = ?").arg(place.table, place.column, place.keyColumn));
    reserve.addBindValue(size);
    reserve.addBindValue(place.key);
    if (!reserve.exec()) {
        *error = reserve.lastError().text();
        return false;
    }
    reserve.finish();
    BlobHandle handle;
    if (!openBlob(db, place, true, &handle, error))
        return false;
    QByteArray piece(kBlobPiece, Qt::Uninitialized);
    qint64 at = 0;
    while (at < size) {
        const qint64 n = source(piece.data(), std::min<qint64>(kBlobPiece, size - at));
        if (n <= 0) {
            *error = n < 0 ? QStringLiteral("The file could not be read.")
                           : QStringLiteral("The file became shorter while it was stored.");
            return false;
        }
        const int rc = sqlite3_blob_write(handle.blob, piece.constData(), int(n), int(at));
        if (rc != SQLITE_OK) {
            *error = QString::fromUtf8(sqlite3_errstr(rc));
            return false;
        }
        at += n;
    }
    if (source(piece.data(), 1) != 0) {
        *error = QStringLiteral("The file became longer while it was stored.");
        return false;
    }
    return true;
}

bool SqliteDialect::readBlob(const QSqlDatabase &db, const BlobPlace &place, const BlobSink &sink, QString *error) const
{
    BlobHandle handle;
    if (!openBlob(db, place, false, &handle, error))
        return false;
    const int size = sqlite3_blob_bytes(handle.blob);
    QByteArray piece(kBlobPiece, Qt::Uninitialized);
    for (int at = 0; at < size;) {
        const int n = std::min(kBlobPiece, size - at);
        const int rc = sqlite3_blob_read(handle.blob, piece.data(), n, at);
        if (rc != SQLITE_OK) {
            *error = QString::fromUtf8(sqlite3_errstr(rc));
            return false;
        }
        if (!sink(piece.constData(), n))
            return true;
        at += n;
    }
    return true;
}

#include "core/migrate/ImportRowWriter.h"

#include "core/data/Dialect.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>

namespace {

sqlite3 *handleOf(const QSqlDatabase &db)
{
    // Only QSQLITE's handle has this type; on any other connection rows go through Qt.
    if (!db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

QString columnList(const QList<ColumnDef> &columns)
{
    QStringList names;
    for (const ColumnDef &c : columns)
        names << c.name;
    return names.join(QStringLiteral(", "));
}

char tagOf(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Text:
    case FieldKind::Memo:
        return 'T';
    case FieldKind::Long:
    case FieldKind::Counter:
        return 'L';
    case FieldKind::YesNo:
        return 'B';
    case FieldKind::DateTime:
        return 'D';
    case FieldKind::Blob:
        return 'X';
    }
    return '?';
}

// "yyyy-MM-dd HH:mm:ss" of a timestamp the driver read.
QByteArray dateText(const QDateTime &dt)
{
    return dt.toString(Dialect::dateTimeFormat()).toLatin1();
}

} // namespace

void RowChecksum::add(const QByteArray &canonical)
{
    quint64 h = 14695981039346656037ull;
    for (const char c : canonical) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    sum += h;
    ++rows;
}

void ImportRowWriter::appendCanonical(QByteArray &out, FieldKind kind, const QVariant &v)
{
    out.append('\x1f');
    if (v.isNull()) {
        out.append('\x01');
        return;
    }
    out.append(tagOf(kind));
    switch (kind) {
    case FieldKind::Text:
    case FieldKind::Memo:
        out.append(v.toString().toUtf8());
        return;
    case FieldKind::Blob:
        out.append(v.toByteArray());
        return;
    case FieldKind::Long:
    case FieldKind::Counter:
        out.append(QByteArray::number(v.toLongLong()));
        return;
    case FieldKind::YesNo:
        out.append(v.typeId() == QMetaType::Bool ? (v.toBool() ? '1' : '0') : (v.toLongLong() != 0 ? '1' : '0'));
        return;
    case FieldKind::DateTime:
        out.append(v.typeId() == QMetaType::QDateTime ? dateText(v.toDateTime()) : v.toString().toLatin1());
        return;
    }
}

ImportRowWriter::ImportRowWriter(const QSqlDatabase &db, const QString &table, const QList<ColumnDef> &columns)
    : m_db(db), m_table(table), m_columns(columns), m_handle(handleOf(db)), m_texts(columns.size()), m_query(db)
{}

ImportRowWriter::~ImportRowWriter()
{
    if (m_statement)
        sqlite3_finalize(m_statement);
}

bool ImportRowWriter::prepare(QString *error)
{
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(m_table, columnList(m_columns),
                                 QStringList(m_columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    if (m_handle) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_handle, text.constData(), int(text.size()), &m_statement, nullptr) == SQLITE_OK)
            return true;
        *error = QStringLiteral("%1: %2").arg(m_table, QString::fromUtf8(sqlite3_errmsg(m_handle)));
        return false;
    }
    if (m_query.prepare(sql))
        return true;
    *error = QStringLiteral("%1: %2").arg(m_table, m_query.lastError().text());
    return false;
}

bool ImportRowWriter::write(const QVariantList &values, QByteArray *canonical, QString *error)
{
    canonical->clear();
    if (!m_handle) {
        const Dialect &dialect = Dialect::forDatabase(m_db);
        for (int i = 0; i < m_columns.size(); ++i) {
            const FieldKind kind = m_columns.at(i).kind;
            m_query.bindValue(i, kind == FieldKind::YesNo ? dialect.toDb(values.at(i), kind) : values.at(i));
            appendCanonical(*canonical, kind, values.at(i));
        }
        if (m_query.exec())
            return true;
        *error = QStringLiteral("%1: %2").arg(m_table, m_query.lastError().text());
        return false;
    }
    for (int i = 0; i < m_columns.size(); ++i) {
        const FieldKind kind = m_columns.at(i).kind;
        const QVariant &v = values.at(i);
        canonical->append('\x1f');
        int rc = SQLITE_OK;
        if (v.isNull()) {
            canonical->append('\x01');
            rc = sqlite3_bind_null(m_statement, i + 1);
        } else {
            canonical->append(tagOf(kind));
            switch (kind) {
            case FieldKind::Text:
            case FieldKind::Memo:
            case FieldKind::DateTime: {
                QByteArray &text = m_texts[size_t(i)];
                text = v.toString().toUtf8();
                canonical->append(text);
                rc = sqlite3_bind_text(m_statement, i + 1, text.constData(), int(text.size()), SQLITE_STATIC);
                break;
            }
            case FieldKind::Long:
            case FieldKind::Counter:
                canonical->append(QByteArray::number(v.toLongLong()));
                rc = sqlite3_bind_int64(m_statement, i + 1, v.toLongLong());
                break;
            case FieldKind::YesNo:
                canonical->append(v.toBool() ? '1' : '0');
                rc = sqlite3_bind_int(m_statement, i + 1, v.toBool() ? 1 : 0);
                break;
            case FieldKind::Blob: {
                QByteArray &bytes = m_texts[size_t(i)];
                bytes = v.toByteArray();
                canonical->append(bytes);
                rc = sqlite3_bind_blob(m_statement, i + 1, bytes.constData(), int(bytes.size()), SQLITE_STATIC);
                break;
            }
            }
        }
        if (rc != SQLITE_OK) {
            *error = QStringLiteral("%1: %2").arg(m_table, QString::fromUtf8(sqlite3_errmsg(m_handle)));
            return false;
        }
    }
    const int rc = sqlite3_step(m_statement);
    sqlite3_reset(m_statement);
    if (rc == SQLITE_DONE)
        return true;
    *error = QStringLiteral("%1: %2").arg(m_table, QString::fromUtf8(sqlite3_errmsg(m_handle)));
    return false;
}

bool ImportRowWriter::readBack(const QSqlDatabase &db, const QString &table, const QList<ColumnDef> &columns,
                               RowChecksum *sum, QString *error)
{
    QByteArray canonical;
    if (sqlite3 *handle = handleOf(db)) {
        const QByteArray sql = QStringLiteral("SELECT %1 FROM %2").arg(columnList(columns), table).toUtf8();
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK) {
            *error
                = QStringLiteral("%1 could not be read back: %2").arg(table, QString::fromUtf8(sqlite3_errmsg(handle)));
            return false;
        }
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            canonical.clear();
            for (int i = 0; i < columns.size(); ++i) {
                const FieldKind kind = columns.at(i).kind;
                canonical.append('\x1f');
                if (sqlite3_column_type(statement, i) == SQLITE_NULL) {
                    canonical.append('\x01');
                    continue;
                }
                canonical.append(tagOf(kind));
                switch (kind) {
                case FieldKind::Text:
                case FieldKind::Memo:
                case FieldKind::DateTime:
                    canonical.append(reinterpret_cast<const char *>(sqlite3_column_text(statement, i)),
                                     sqlite3_column_bytes(statement, i));
                    break;
                case FieldKind::Blob:
                    canonical.append(static_cast<const char *>(sqlite3_column_blob(statement, i)),
                                     sqlite3_column_bytes(statement, i));
                    break;
                case FieldKind::Long:
                case FieldKind::Counter:
                    canonical.append(QByteArray::number(sqlite3_column_int64(statement, i)));
                    break;
                case FieldKind::YesNo:
                    canonical.append(sqlite3_column_int64(statement, i) != 0 ? '1' : '0');
                    break;
                }
            }
            sum->add(canonical);
        }
        sqlite3_finalize(statement);
        if (rc == SQLITE_DONE)
            return true;
        *error = QStringLiteral("%1 could not be read back: %2").arg(table, QString::fromUtf8(sqlite3_errmsg(handle)));
        return false;
    }
    QStringList names;
    for (const ColumnDef &c : columns)
        // Dates as the text they were written as: a timestamp the driver
        // turns into local time would move a time a clock change skipped.
        names << (c.kind == FieldKind::DateTime ? QStringLiteral("to_char(%1, 'YYYY-MM-DD HH24:MI:SS')").arg(c.name)
                                                : c.name);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2").arg(names.join(QStringLiteral(", ")), table))) {
        *error = QStringLiteral("%1 could not be read back: %2").arg(table, q.lastError().text());
        return false;
    }
    while (q.next()) {
        canonical.clear();
        for (int i = 0; i < columns.size(); ++i)
            appendCanonical(canonical, columns.at(i).kind, q.value(i));
        sum->add(canonical);
    }
    if (q.lastError().isValid()) {
        *error = QStringLiteral("%1 could not be read back: %2").arg(table, q.lastError().text());
        return false;
    }
    return true;
}

#include "core/data/SqliteRowReader.h"

#include "core/data/Dialect.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>

#include <sqlite3.h>

#include <cstring>

namespace {

// A packed row: per column one tag byte, then 8 bytes for a number or a
// 4-byte length and the bytes for a text or blob.
enum Tag : char { Null, Integer, Float, Utf8, Blob, Utf16 };

sqlite3 *handleOf(const QSqlDatabase &db)
{
    // The driver's handle says what it is: only SQLite's is a sqlite3*.
    if (!db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

// The type the driver gives a column from its declared type.
QMetaType::Type declaredType(const QString &declared)
{
    const QString t = declared.toLower();
    if (t == QLatin1String("integer") || t == QLatin1String("int"))
        return QMetaType::Int;
    if (t == QLatin1String("double") || t == QLatin1String("float") || t == QLatin1String("real")
        || t.startsWith(QLatin1String("numeric")))
        return QMetaType::Double;
    if (t == QLatin1String("blob"))
        return QMetaType::QByteArray;
    if (t == QLatin1String("boolean") || t == QLatin1String("bool"))
        return QMetaType::Bool;
    return QMetaType::QString;
}

// The type the driver gives a column without a declared type, from the first row's value.
QMetaType::Type storedType(int sqliteType)
{
    switch (sqliteType) {
    case SQLITE_INTEGER:
        return QMetaType::Int;
    case SQLITE_FLOAT:
        return QMetaType::Double;
    case SQLITE_BLOB:
        return QMetaType::QByteArray;
    case SQLITE_TEXT:
        return QMetaType::QString;
    default:
        return QMetaType::UnknownType;
    }
}

// UTF-8 that QString::fromUtf8 turns into the same UTF-16 as SQLite's own
// conversion: well-formed, no byte-order mark, no non-characters (SQLite
// replaces some of them). Anything else is kept as SQLite's UTF-16.
bool plainUtf8(const unsigned char *p, int n)
{
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        return false;
    const unsigned char *end = p + n;
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        int extra;
        char32_t cp;
        if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            cp = b & 0x07;
        } else {
            return false;
        }
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        const char32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || (cp >= 0xFDD0 && cp <= 0xFDEF)
            || (cp & 0xFFFE) == 0xFFFE)
            return false;
        p += extra + 1;
    }
    return true;
}

// Start of column `column`'s tag in a packed row, or nullptr past its end.
const char *cellAt(const QByteArray &cells, int column)
{
    const char *p = cells.constData();
    const char *end = p + cells.size();
    for (int c = 0; p < end; ++c) {
        if (c == column)
            return p;
        switch (*p) {
        case Integer:
        case Float:
            p += 1 + 8;
            break;
        case Utf8:
        case Blob:
        case Utf16: {
            quint32 n;
            std::memcpy(&n, p + 1, 4);
            p += 1 + 4 + n;
            break;
        }
        default:
            ++p;
            break;
        }
    }
    return nullptr;
}

void putBytes(char *&out, Tag tag, const void *bytes, int n)
{
    *out++ = tag;
    const quint32 size = quint32(n);
    std::memcpy(out, &size, 4);
    out += 4;
    if (n > 0)
        std::memcpy(out, bytes, size_t(n));
    out += n;
}

} // namespace

SqliteRowReader::SqliteRowReader(const QSqlDatabase &db) : m_dialect(&Dialect::forDatabase(db)), m_handle(handleOf(db))
{}

SqliteRowReader::~SqliteRowReader()
{
    finish();
}

bool SqliteRowReader::canRead(const QSqlDatabase &db)
{
    return handleOf(db) != nullptr;
}

sqlite3 *SqliteRowReader::handle(const QSqlDatabase &db)
{
    return handleOf(db);
}

void SqliteRowReader::finish()
{
    if (m_statement)
        sqlite3_finalize(m_statement);
    m_statement = nullptr;
}

bool SqliteRowReader::fail(const QString &driverText, int code)
{
    // Built as the driver builds its errors, so the classification is the one every other statement gets.
    const QSqlError error(driverText, QString::fromUtf8(sqlite3_errmsg(m_handle)), QSqlError::StatementError,
                          QString::number(code));
    m_error = DbError::fromSqlError(error, *m_dialect);
    finish();
    return false;
}

bool SqliteRowReader::exec(const QString &sql, const QVariantList &values)
{
    finish();
    m_error = DbError();
    m_record.clear();
    if (!m_handle) {
        m_error = DbError::make(QStringLiteral("Driver not loaded"), QStringLiteral("SQLite"));
        return false;
    }
    const QByteArray text = sql.toUtf8();
    const char *tail = nullptr;
    int rc = sqlite3_prepare_v2(m_handle, text.constData(), int(text.size()) + 1, &m_statement, &tail);
    if (rc != SQLITE_OK)
        return fail(QCoreApplication::translate("QSQLiteResult", "Unable to execute statement"), rc);
    if (tail && !QString::fromUtf8(tail).trimmed().isEmpty())
        return fail(QCoreApplication::translate("QSQLiteResult", "Unable to execute multiple statements at a time"),
                    SQLITE_MISUSE);
    if (sqlite3_bind_parameter_count(m_statement) != values.size()) {
        m_error
            = DbError::fromSqlError(QSqlError(QCoreApplication::translate("QSQLiteResult", "Parameter count mismatch"),
                                              QString(), QSqlError::StatementError),
                                    *m_dialect);
        finish();
        return false;
    }
    // The driver's binding, type by type.
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        const int at = i + 1;
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(m_statement, at);
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            rc = sqlite3_bind_blob(m_statement, at, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::Int:
        case QMetaType::Bool:
            rc = sqlite3_bind_int(m_statement, at, v.toInt());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(m_statement, at, v.toDouble());
            break;
        case QMetaType::UInt:
        case QMetaType::LongLong:
            rc = sqlite3_bind_int64(m_statement, at, v.toLongLong());
            break;
        case QMetaType::QDateTime: {
            const QString s = v.toDateTime().toString(Qt::ISODateWithMs);
            rc = sqlite3_bind_text16(m_statement, at, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QTime: {
            const QString s = v.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
            rc = sqlite3_bind_text16(m_statement, at, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QString s = v.toString();
            rc = sqlite3_bind_text16(m_statement, at, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
            break;
        }
        }
        if (rc != SQLITE_OK)
            return fail(QCoreApplication::translate("QSQLiteResult", "Unable to bind parameters"), rc);
    }
    m_step = sqlite3_step(m_statement);
    if (m_step != SQLITE_ROW && m_step != SQLITE_DONE) {
        // A plain error or constraint code says more after a reset.
        const int code = m_step == SQLITE_ERROR || m_step == SQLITE_CONSTRAINT ? sqlite3_reset(m_statement) : m_step;
        return fail(QCoreApplication::translate("QSQLiteResult", "Unable to fetch row"), code);
    }
    buildRecord(m_step != SQLITE_ROW);
    return true;
}

void SqliteRowReader::buildRecord(bool empty)
{
    const int columns = sqlite3_column_count(m_statement);
    for (int i = 0; i < columns; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(m_statement, i)).remove(QLatin1Char('"'));
        const QString table = QString::fromUtf8(sqlite3_column_table_name(m_statement, i)).remove(QLatin1Char('"'));
        const QString declared = QString::fromUtf8(sqlite3_column_decltype(m_statement, i));
        const int stored = empty ? -1 : sqlite3_column_type(m_statement, i);
        QSqlField field(name, QMetaType(declared.isEmpty() ? storedType(stored) : declaredType(declared)), table);
        field.setSqlType(stored);
        m_record.append(field);
    }
}

bool SqliteRowReader::next(QByteArray *cells)
{
    if (!m_statement || m_step != SQLITE_ROW) {
        finish();
        return false;
    }
    const int columns = sqlite3_column_count(m_statement);
    qsizetype size = 0;
    for (int i = 0; i < columns; ++i) {
        switch (sqlite3_column_type(m_statement, i)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            size += 1 + 8;
            break;
        case SQLITE_TEXT:
            sqlite3_column_text(m_statement, i);
            size += 1 + 4 + sqlite3_column_bytes(m_statement, i);
            break;
        case SQLITE_BLOB:
            sqlite3_column_blob(m_statement, i);
            size += 1 + 4 + sqlite3_column_bytes(m_statement, i);
            break;
        default:
            size += 1;
            break;
        }
    }
    // Room for a text that turns out not to be plain UTF-8 is added when one does.
    cells->resize(size);
    char *out = cells->data();
    for (int i = 0; i < columns; ++i) {
        switch (sqlite3_column_type(m_statement, i)) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 n = sqlite3_column_int64(m_statement, i);
            *out++ = Integer;
            std::memcpy(out, &n, 8);
            out += 8;
            break;
        }
        case SQLITE_FLOAT: {
            const double d = sqlite3_column_double(m_statement, i);
            *out++ = Float;
            std::memcpy(out, &d, 8);
            out += 8;
            break;
        }
        case SQLITE_TEXT: {
            const unsigned char *text = sqlite3_column_text(m_statement, i);
            const int n = sqlite3_column_bytes(m_statement, i);
            if (plainUtf8(text, n)) {
                putBytes(out, Utf8, text, n);
                break;
            }
            const qsizetype at = out - cells->data();
            const void *wide = sqlite3_column_text16(m_statement, i);
            const int wideBytes = sqlite3_column_bytes16(m_statement, i);
            cells->resize(cells->size() - (1 + 4 + n) + (1 + 4 + wideBytes));
            out = cells->data() + at;
            putBytes(out, Utf16, wide, wideBytes);
            break;
        }
        case SQLITE_BLOB:
            putBytes(out, Blob, sqlite3_column_blob(m_statement, i), sqlite3_column_bytes(m_statement, i));
            break;
        default:
            *out++ = Null;
            break;
        }
    }
    m_step = sqlite3_step(m_statement);
    if (m_step != SQLITE_ROW && m_step != SQLITE_DONE) {
        const int code = m_step == SQLITE_ERROR || m_step == SQLITE_CONSTRAINT ? sqlite3_reset(m_statement) : m_step;
        fail(QCoreApplication::translate("QSQLiteResult", "Unable to fetch row"), code);
    }
    return true;
}

QVariant SqliteRowReader::value(const QByteArray &cells, int column)
{
    const char *p = cellAt(cells, column);
    if (!p)
        return QVariant();
    switch (*p) {
    case Integer: {
        qint64 n;
        std::memcpy(&n, p + 1, 8);
        return QVariant(qlonglong(n));
    }
    case Float: {
        double d;
        std::memcpy(&d, p + 1, 8);
        return QVariant(d);
    }
    case Utf8:
    case Blob:
    case Utf16: {
        quint32 n;
        std::memcpy(&n, p + 1, 4);
        const char *bytes = p + 5;
        if (*p == Utf8)
            return QString::fromUtf8(bytes, qsizetype(n));
        if (*p == Blob)
            return QByteArray(bytes, qsizetype(n));
        QString s(qsizetype(n / 2), Qt::Uninitialized);
        std::memcpy(s.data(), bytes, n / 2 * 2);
        return s;
    }
    default:
        // The driver's null: a null text.
        return QVariant(QMetaType::fromType<QString>());
    }
}

const char *SqliteRowReader::utf8(const QByteArray &cells, int column, int *size)
{
    const char *p = cellAt(cells, column);
    if (!p || *p != Utf8)
        return nullptr;
    quint32 n;
    std::memcpy(&n, p + 1, 4);
    *size = int(n);
    return p + 5;
}

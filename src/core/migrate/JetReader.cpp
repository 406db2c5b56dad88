#include "core/migrate/JetReader.h"

#include "core/common/Windows1252.h"
#include "core/migrate/JetFile.h"

#include <QDateTime>
#include <QFileInfo>
#include <QtEndian>

// Before mdbtools.h, which would include it inside its extern "C" block.
#include <glib.h>

#include <mdbtools.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr quint16 kDeletedRow = 0x8000;
constexpr quint16 kOverflowRow = 0x4000;
constexpr quint16 kOffsetMask = 0x1fff;
constexpr int kMemoHeader = 12;
// A moved row may be moved again; more hops than this is a loop in a damaged file.
constexpr int kMaxOverflowHops = 8;

quint16 get16(const unsigned char *p)
{
    return qFromLittleEndian<quint16>(p);
}
quint32 get32(const unsigned char *p)
{
    return qFromLittleEndian<quint32>(p);
}

MdbColumn *columnAt(const MdbTableDef *table, unsigned int i)
{
    return static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i));
}

bool isJet3(const MdbHandle *mdb)
{
    return mdb->f->jet_version == MDB_VER_JET3;
}

// Days since 1899-12-30, the time as the fraction, which runs forward from
// midnight also for days before that one.
QVariant jetDate(double days)
{
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6)
        return days;
    const double whole = std::trunc(days);
    qint64 seconds = std::llround(std::fabs(days - whole) * 86400.0);
    QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(whole));
    if (seconds >= 86400) {
        date = date.addDays(1);
        seconds -= 86400;
    }
    if (!date.isValid() || date.year() < 100 || date.year() > 9999)
        return days;
    // A wall-clock time as Jet keeps it, in no time zone: in local time a
    // time that a clock change skipped would move, and every value would
    // cost a look at the zone.
    return QDateTime(date, QTime(0, 0).addSecs(static_cast<int>(seconds)), Qt::UTC);
}

// UCS-2, or the compressed form: 0xFF 0xFE, then one byte per character
// below U+0100 until a zero byte switches to two bytes per character (and
// the next zero back).
QString jet4Text(const unsigned char *p, qsizetype size)
{
    QString text;
    if (size >= 2 && p[0] == 0xff && p[1] == 0xfe) {
        text.reserve(size);
        bool single = true;
        for (qsizetype i = 2; i < size;) {
            if (p[i] == 0) {
                single = !single;
                ++i;
            } else if (single) {
                text.append(QChar(char16_t(p[i])));
                ++i;
            } else if (i + 1 < size) {
                text.append(QChar(char16_t(p[i] | (p[i + 1] << 8))));
                i += 2;
            } else {
                break;
            }
        }
        return text;
    }
    text.resize(size / 2);
    for (qsizetype i = 0; i < size / 2; ++i)
        text[i] = QChar(char16_t(p[2 * i] | (p[2 * i + 1] << 8)));
    return text;
}

} // namespace

struct JetReader::Impl
{
    MdbHandle *mdb = nullptr;
    QString formatName;
    qint64 pageCount = 0;

    ~Impl() { close(); }
    void close()
    {
        if (mdb)
            mdb_close(mdb);
        mdb = nullptr;
    }

    MdbCatalogEntry *entry(const QString &name) const
    {
        if (!mdb || !mdb->catalog)
            return nullptr;
        for (guint i = 0; i < mdb->catalog->len; ++i) {
            auto *e = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
            if (mdb_is_user_table(e) && QString::fromUtf8(e->object_name).compare(name, Qt::CaseInsensitive) == 0)
                return e;
        }
        return nullptr;
    }

    QString text(const unsigned char *p, qsizetype size) const
    {
        if (!isJet3(mdb))
            return jet4Text(p, size);
        const QByteArray bytes(reinterpret_cast<const char *>(p), size);
        if (mdb->f->code_page == 1252 || mdb->f->code_page == 0)
            return Windows1252::decode(bytes);
        // Another code page: mdbtools converts through iconv.
        std::vector<char> out(static_cast<size_t>(size) * 4 + 1);
        const int length = mdb_unicode2ascii(mdb, bytes.constData(), static_cast<size_t>(size), out.data(), out.size());
        return QString::fromUtf8(out.data(), length);
    }

    // The bytes of a long value (memo or OLE) from its 12-byte header in the
    // row: kept in the row itself, in one row of a long-value page, or split
    // over a chain of them.
    bool longValue(const unsigned char *field, int size, QByteArray *out, QString *why)
    {
        out->clear();
        if (size == 0)
            return true;
        if (size < kMemoHeader) {
            *why = QStringLiteral("a memo header is cut short");
            return false;
        }
        const quint32 length = get32(field) & 0x00ffffffu;
        const unsigned char kind = field[3];
        quint32 pgRow = get32(field + 4);
        if (kind & 0x80) {
            const int inRow = size - kMemoHeader;
            out->append(reinterpret_cast<const char *>(field + kMemoHeader),
                        std::min<qsizetype>(inRow, qsizetype(length)));
            return true;
        }
        if (kind != 0x40 && kind != 0x00) {
            *why = QStringLiteral("a memo of unknown kind %1").arg(kind, 2, 16, QLatin1Char('0'));
            return false;
        }
        out->reserve(length);
        // Every hop needs a page of its own, so a chain longer than the file is a loop.
        for (qint64 hops = 0; qsizetype(out->size()) < qsizetype(length); ++hops) {
            if (pgRow == 0 || hops > pageCount) {
                *why = QStringLiteral("a memo ends after %1 of its %2 bytes").arg(out->size()).arg(length);
                return false;
            }
            void *buf = nullptr;
            int start = 0;
            size_t rowLength = 0;
            if (mdb_find_pg_row(mdb, static_cast<int>(pgRow), &buf, &start, &rowLength) != 0) {
                *why = QStringLiteral("a memo points to page %1, row %2, which is not there")
                           .arg(pgRow >> 8)
                           .arg(pgRow & 0xff);
                return false;
            }
            const auto *row = static_cast<const unsigned char *>(buf) + start;
            if (kind == 0x40) {
                out->append(reinterpret_cast<const char *>(row), std::min<qsizetype>(qsizetype(rowLength), length));
                if (qsizetype(out->size()) < qsizetype(length)) {
                    *why = QStringLiteral("a memo holds %1 of its %2 bytes").arg(out->size()).arg(length);
                    return false;
                }
                break;
            }
            if (rowLength < 4) {
                *why = QStringLiteral("a memo part on page %1 is cut short").arg(pgRow >> 8);
                return false;
            }
            pgRow = get32(row);
            out->append(reinterpret_cast<const char *>(row + 4),
                        std::min<qsizetype>(qsizetype(rowLength) - 4, qsizetype(length) - out->size()));
        }
        return true;
    }

    bool value(const MdbColumn *col, const MdbField &field, QVariant *out, QString *why)
    {
        const auto *p = static_cast<const unsigned char *>(field.value);
        const int size = field.siz;
        const auto needs = [&](int bytes) {
            if (size >= bytes)
                return true;
            *why = QStringLiteral("column %1 holds %2 bytes, not %3")
                       .arg(QString::fromUtf8(col->name))
                       .arg(size)
                       .arg(bytes);
            return false;
        };
        switch (col->col_type) {
        case MDB_BYTE:
            if (!needs(1))
                return false;
            *out = qint64(p[0]);
            return true;
        case MDB_INT:
            if (!needs(2))
                return false;
            *out = qint64(static_cast<qint16>(get16(p)));
            return true;
        case MDB_LONGINT:
            if (!needs(4))
                return false;
            *out = qint64(static_cast<qint32>(get32(p)));
            return true;
        case MDB_MONEY:
            if (!needs(8))
                return false;
            *out = double(qFromLittleEndian<qint64>(p)) / 10000.0;
            return true;
        case MDB_FLOAT:
            if (!needs(4))
                return false;
            *out = double(qFromLittleEndian<float>(p));
            return true;
        case MDB_DOUBLE:
            if (!needs(8))
                return false;
            *out = qFromLittleEndian<double>(p);
            return true;
        case MDB_DATETIME:
            if (!needs(8))
                return false;
            *out = jetDate(qFromLittleEndian<double>(p));
            return true;
        case MDB_TEXT:
            *out = text(p, size);
            return true;
        case MDB_MEMO:
        case MDB_OLE: {
            QByteArray bytes;
            if (!longValue(p, size, &bytes, why))
                return false;
            if (col->col_type == MDB_MEMO)
                *out = text(reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size());
            else
                *out = bytes;
            return true;
        }
        default:
            *out = QByteArray(reinterpret_cast<const char *>(p), size);
            return true;
        }
    }

    // Takes apart the row at [start, start + length) of the page in pg_buf.
    bool crack(MdbTableDef *table, int start, size_t length, std::vector<MdbField> &fields, QVariantList &values,
               QString *why)
    {
        if (length < (isJet3(mdb) ? 1u : 2u)) {
            *why = QStringLiteral("the row is empty");
            return false;
        }
        // Rows older than columns added later hold fewer; mdbtools reads
        // such a column's null flag from past the row's end, so it is
        // decided here.
        const unsigned int inRow = isJet3(mdb) ? mdb->pg_buf[start] : get16(mdb->pg_buf + start);
        if (mdb_crack_row(table, start, length, fields.data()) < 0) {
            *why = QStringLiteral("its layout does not add up");
            return false;
        }
        for (unsigned int i = 0; i < table->num_cols; ++i) {
            const MdbColumn *col = columnAt(table, i);
            const MdbField &field = fields[i];
            QVariant &v = values[i];
            const bool present = static_cast<unsigned int>(col->col_num) < inRow;
            if (col->col_type == MDB_BOOL) {
                v = present && !field.is_null;
            } else if (!present || field.is_null) {
                v = QVariant();
            } else if (!value(col, field, &v, why)) {
                return false;
            }
        }
        return true;
    }

    QString where(unsigned long page, int row) const
    {
        return QStringLiteral("the row on page %1, place %2").arg(page).arg(row);
    }
};

JetReader::JetReader() : d(std::make_unique<Impl>()) {}

JetReader::~JetReader() = default;

bool JetReader::open(const QString &path, QString *error)
{
    close();
    const QFileInfo info(path);
    const JetFile::Kind kind = JetFile::kindOf(path);
    if (!info.isFile() || kind == JetFile::Kind::NotJet) {
        *error = QStringLiteral("%1 is not a Microsoft Jet database").arg(path);
        return false;
    }
    // Texts come out as UTF-8 whatever the environment asks of mdbtools, and
    // the file named is the one read (mdbtools looks along MDBPATH only for
    // a name it cannot find, so the path is absolute).
    qunsetenv("MDBICONV");
    qunsetenv("MDB_JET3_CHARSET");
    d->mdb = mdb_open(QFile::encodeName(info.absoluteFilePath()).constData(), MDB_NOFLAGS);
    if (!d->mdb) {
        *error = QStringLiteral("%1 could not be opened as a Jet database").arg(path);
        return false;
    }
    d->formatName = JetFile::describe(kind);
    d->pageCount = info.size() / d->mdb->fmt->pg_size;
    if (!mdb_read_catalog(d->mdb, MDB_TABLE) || d->mdb->num_catalog == 0) {
        d->close();
        *error = QStringLiteral("the table list of %1 could not be read").arg(path);
        return false;
    }
    return true;
}

void JetReader::close()
{
    d->close();
}

bool JetReader::isOpen() const
{
    return d->mdb != nullptr;
}

QString JetReader::formatName() const
{
    return d->formatName;
}

QStringList JetReader::tableNames() const
{
    QStringList names;
    if (!d->mdb || !d->mdb->catalog)
        return names;
    for (guint i = 0; i < d->mdb->catalog->len; ++i) {
        auto *e = static_cast<MdbCatalogEntry *>(g_ptr_array_index(d->mdb->catalog, i));
        if (mdb_is_user_table(e))
            names << QString::fromUtf8(e->object_name);
    }
    return names;
}

namespace {

struct TableDef
{
    MdbTableDef *table = nullptr;
    ~TableDef()
    {
        if (table)
            mdb_free_tabledef(table);
    }
};

} // namespace

bool JetReader::table(const QString &name, Table *table, QString *error)
{
    MdbCatalogEntry *entry = d->entry(name);
    if (!entry) {
        *error = QStringLiteral("there is no table %1").arg(name);
        return false;
    }
    TableDef def{mdb_read_table(entry)};
    if (!def.table) {
        *error = QStringLiteral("the definition of %1 could not be read").arg(name);
        return false;
    }
    // Still on the definition page: the last autonumber handed out.
    const qint32 last = static_cast<qint32>(get32(d->mdb->pg_buf + (isJet3(d->mdb) ? 16 : 20)));
    if (!mdb_read_columns(def.table)) {
        *error = QStringLiteral("the columns of %1 could not be read").arg(name);
        return false;
    }
    table->name = QString::fromUtf8(entry->object_name);
    table->rowsHint = def.table->num_rows;
    table->lastAutoNumber = last > 0 ? last : 0;
    table->columns.clear();
    for (unsigned int i = 0; i < def.table->num_cols; ++i) {
        const MdbColumn *col = columnAt(def.table, i);
        Column c;
        c.name = QString::fromUtf8(col->name);
        c.type = col->col_type;
        c.size = col->col_type == MDB_TEXT ? (isJet3(d->mdb) ? col->col_size : col->col_size / 2) : 0;
        c.autoNumber = col->is_long_auto != 0;
        table->columns << c;
    }
    return true;
}

JetReader::Result JetReader::readRows(const QString &name, const RowHandler &handler, QStringList *problems,
                                      QString *error)
{
    MdbHandle *mdb = d->mdb;
    MdbCatalogEntry *entry = d->entry(name);
    if (!entry) {
        *error = QStringLiteral("there is no table %1").arg(name);
        return Result::Failed;
    }
    TableDef def{mdb_read_table(entry)};
    if (!def.table || !mdb_read_columns(def.table)) {
        *error = QStringLiteral("the definition of %1 could not be read").arg(name);
        return Result::Failed;
    }
    MdbTableDef *table = def.table;
    const int rco = mdb->fmt->row_count_offset;
    const int pageSize = static_cast<int>(mdb->fmt->pg_size);
    std::vector<MdbField> fields(std::max(1u, table->num_cols));
    QVariantList values(table->num_cols);

    const auto isOwnDataPage = [&] {
        return mdb->pg_buf[0] == 0x01 && get32(mdb->pg_buf + 4) == entry->table_pg;
    };
    // The table's pages from its usage map; a map of a kind mdbtools does
    // not know means every page is looked at.
    const bool mapped = mdb_map_find_next(mdb, table->usage_map, static_cast<unsigned int>(table->map_sz), 0) >= 0;
    guint32 current = 0;
    const auto nextPage = [&]() -> guint32 {
        if (!mapped)
            return current + 1 < d->pageCount ? current + 1 : 0;
        const gint32 next = mdb_map_find_next(mdb, table->usage_map, static_cast<unsigned int>(table->map_sz), current);
        return next > 0 && static_cast<guint32>(next) > current ? static_cast<guint32>(next) : 0;
    };

    for (guint32 page = nextPage(); page != 0; page = nextPage()) {
        current = page;
        if (mdb_read_pg(mdb, page) != pageSize)
            continue;
        if (!isOwnDataPage())
            continue;
        const int rows = get16(mdb->pg_buf + rco);
        if (rco + 2 + rows * 2 > pageSize) {
            problems->append(
                QStringLiteral("page %1 of %2 claims %3 rows; it was skipped").arg(page).arg(name).arg(rows));
            continue;
        }
        for (int r = 0; r < rows; ++r) {
            const quint16 flags = get16(mdb->pg_buf + rco + 2 + r * 2);
            // Deleted, or the moved row of another place that points here.
            if (flags & kDeletedRow)
                continue;
            int start = 0;
            size_t length = 0;
            if (mdb_find_row(mdb, r, &start, &length) != 0 || length == 0) {
                problems->append(QStringLiteral("%1: %2 has no place on its page").arg(name, d->where(page, r)));
                continue;
            }
            start &= kOffsetMask;
            QString why;
            bool ok = true;
            guint32 at = page;
            if (flags & kOverflowRow) {
                // The row was moved: follow the pointer left in its place.
                for (int hop = 0; ok; ++hop) {
                    if (length < 4 || hop >= kMaxOverflowHops) {
                        why = QStringLiteral("its pointer to where it moved is damaged");
                        ok = false;
                        break;
                    }
                    const quint32 target = get32(mdb->pg_buf + start);
                    at = target >> 8;
                    if (at == 0 || at >= d->pageCount || mdb_read_pg(mdb, at) != pageSize || !isOwnDataPage()) {
                        why = QStringLiteral("it moved to page %1, which is not one of the table's").arg(at);
                        ok = false;
                        break;
                    }
                    const quint16 targetFlags = get16(mdb->pg_buf + rco + 2 + int(target & 0xff) * 2);
                    if (int(target & 0xff) >= get16(mdb->pg_buf + rco)
                        || mdb_find_row(mdb, int(target & 0xff), &start, &length) != 0 || length == 0) {
                        why = QStringLiteral("it moved to a place on page %1 that is not there").arg(at);
                        ok = false;
                        break;
                    }
                    start &= kOffsetMask;
                    if (!(targetFlags & kOverflowRow))
                        break;
                }
            }
            ok = ok && d->crack(table, start, length, fields, values, &why);
            if (at != page)
                mdb_read_pg(mdb, page);
            if (!ok) {
                problems->append(QStringLiteral("%1: %2 could not be read: %3").arg(name, d->where(page, r), why));
                continue;
            }
            if (!handler(values))
                return Result::Stopped;
        }
    }
    return Result::Done;
}

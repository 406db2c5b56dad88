#include "JetWriter.h"

#include "core/common/Windows1252.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

constexpr quint16 kDeletedRow = 0x8000;
constexpr quint16 kOverflowRow = 0x4000;
constexpr quint8 kUserTable = 0x4e;
constexpr quint8 kSystemTable = 0x53;
constexpr quint32 kSystemObject = 0x80000002u;
// The memo header in a row: length with flags, the long value's page and row, four unused bytes.
constexpr int kMemoHeader = 12;
constexpr int kInlineMemoMax = 64;
// Longer memos are never compressed.
constexpr int kCompressedMemoMax = 1024;

void put16(QByteArray &b, int at, quint32 v)
{
    qToLittleEndian<quint16>(static_cast<quint16>(v), b.data() + at);
}
void put32(QByteArray &b, int at, quint32 v)
{
    qToLittleEndian<quint32>(v, b.data() + at);
}
void append16(QByteArray &b, quint32 v)
{
    b.append(2, '\0');
    put16(b, int(b.size()) - 2, v);
}

// RC4, as the header page's masked area is scrambled with it.
void rc4(const QByteArray &key, char *data, int length)
{
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + static_cast<unsigned char>(key.at(i % key.size()))) & 0xff;
        std::swap(s[i], s[j]);
    }
    for (int n = 0, i = 0, j = 0; n < length; ++n) {
        i = (i + 1) & 0xff;
        j = (j + s[i]) & 0xff;
        std::swap(s[i], s[j]);
        data[n] = static_cast<char>(data[n] ^ s[(s[i] + s[j]) & 0xff]);
    }
}

bool isFixed(JetWriter::Type type)
{
    return type != JetWriter::Type::Text && type != JetWriter::Type::Memo;
}

int fixedSize(JetWriter::Type type)
{
    switch (type) {
    case JetWriter::Type::Byte:
        return 1;
    case JetWriter::Type::Int:
        return 2;
    case JetWriter::Type::Long:
        return 4;
    case JetWriter::Type::Double:
    case JetWriter::Type::DateTime:
        return 8;
    case JetWriter::Type::Bool:
    case JetWriter::Type::Text:
    case JetWriter::Type::Memo:
        break;
    }
    return 0;
}

quint32 pgRow(int page, int row)
{
    return (static_cast<quint32>(page) << 8) | static_cast<quint32>(row);
}

} // namespace

// Lays out the pages of one file.
class JetWriter::Builder
{
public:
    explicit Builder(Version version) : m_version(version), m_jet4(version == Version::Jet4) {}

    int pageSize() const { return m_jet4 ? 4096 : 2048; }
    int rowCountOffset() const { return m_jet4 ? 0x0c : 0x08; }
    int mapBytes() const { return m_jet4 ? 64 : 128; }

    int allocate()
    {
        m_pages.append(QByteArray(pageSize(), '\0'));
        return int(m_pages.size()) - 1;
    }
    QByteArray &page(int n) { return m_pages[n]; }

    // A page with a row directory (data, long value and map-holding pages),
    // filled from its end; rows are placed in the order given.
    struct RowPage
    {
        int number = 0;
        QByteArray owner; // the table definition page, or "LVAL"
        QList<QByteArray> rows;
        QList<quint16> flags;
        int used = 0;
    };
    int freeSpace(const RowPage &p) const
    {
        return pageSize() - rowCountOffset() - 2 - int(p.rows.size()) * 2 - p.used;
    }
    bool fits(const RowPage &p, int size) const { return p.rows.size() < 255 && freeSpace(p) >= size + 2; }
    int maxRow() const { return pageSize() - rowCountOffset() - 4; }
    int addRow(RowPage &p, const QByteArray &row, quint16 flags = 0)
    {
        p.rows.append(row);
        p.flags.append(flags);
        p.used += int(row.size());
        return int(p.rows.size()) - 1;
    }
    void finish(const RowPage &p)
    {
        QByteArray &b = page(p.number);
        b[0] = 0x01;
        b[1] = 0x01;
        put16(b, 2, static_cast<quint32>(freeSpace(p)));
        b.replace(4, 4, p.owner);
        const int rco = rowCountOffset();
        put16(b, rco, static_cast<quint32>(p.rows.size()));
        int end = pageSize();
        for (int i = 0; i < p.rows.size(); ++i) {
            const int start = end - int(p.rows.at(i).size());
            b.replace(start, int(p.rows.at(i).size()), p.rows.at(i));
            put16(b, rco + 2 + i * 2, static_cast<quint32>(start) | p.flags.at(i));
            end = start;
        }
    }
    static QByteArray owner(int tdefPage)
    {
        QByteArray o(4, '\0');
        put32(o, 0, static_cast<quint32>(tdefPage));
        return o;
    }

    // A long value: on one long-value page, or split over a chain of them.
    QByteArray memoField(const QByteArray &value)
    {
        QByteArray field(kMemoHeader, '\0');
        const auto length = static_cast<quint32>(value.size());
        if (value.size() <= kInlineMemoMax) {
            put32(field, 0, length | 0x80000000u);
            return field + value;
        }
        if (value.size() <= maxRow()) {
            RowPage lval{allocate(), QByteArrayLiteral("LVAL"), {}, {}, 0};
            const int row = addRow(lval, value);
            finish(lval);
            put32(field, 0, length | 0x40000000u);
            put32(field, 4, pgRow(lval.number, row));
            return field;
        }
        const int chunk = maxRow() - 4;
        QList<int> pages;
        for (qsizetype at = 0; at < value.size(); at += chunk)
            pages << allocate();
        for (int i = 0; i < pages.size(); ++i) {
            QByteArray row(4, '\0');
            put32(row, 0, i + 1 < pages.size() ? pgRow(pages.at(i + 1), 0) : 0);
            row += value.mid(qsizetype(i) * chunk, chunk);
            RowPage lval{pages.at(i), QByteArrayLiteral("LVAL"), {}, {}, 0};
            addRow(lval, row);
            finish(lval);
        }
        put32(field, 0, length);
        put32(field, 4, pgRow(pages.first(), 0));
        return field;
    }

    QByteArray encodeValue(const Column &c, const QVariant &v)
    {
        QByteArray out(fixedSize(c.type), '\0');
        switch (c.type) {
        case Type::Byte:
            out[0] = static_cast<char>(v.toUInt());
            break;
        case Type::Int:
            put16(out, 0, static_cast<quint16>(static_cast<qint16>(v.toInt())));
            break;
        case Type::Long:
            put32(out, 0, static_cast<quint32>(v.toInt()));
            break;
        case Type::Double:
            qToLittleEndian<double>(v.toDouble(), out.data());
            break;
        case Type::DateTime: {
            double days = 0;
            if (v.typeId() == QMetaType::Double)
                days = v.toDouble();
            else if (v.typeId() == QMetaType::QDate)
                days = toJetDate(v.toDate().startOfDay());
            else
                days = toJetDate(v.toDateTime());
            qToLittleEndian<double>(days, out.data());
            break;
        }
        case Type::Text:
            return encodeText(v.toString(), m_version, c.compressed);
        case Type::Memo: {
            const QString text = v.toString();
            return memoField(encodeText(text, m_version, c.compressed && text.size() <= kCompressedMemoMax));
        }
        case Type::Bool:
            break;
        }
        return out;
    }

    // The row as the format lays it out; `present` columns (the first ones)
    // are in it, later ones are missing as in a row older than the column.
    QByteArray encodeRow(const QList<Column> &columns, const QVariantList &values)
    {
        const int present = int(values.size());
        const int countSize = m_jet4 ? 2 : 1;
        QByteArray row(countSize, '\0');
        if (m_jet4)
            put16(row, 0, static_cast<quint32>(present));
        else
            row[0] = static_cast<char>(present);
        QByteArray mask((present + 7) / 8, '\0');
        const auto setBit = [&mask](int col) {
            mask[col / 8] = static_cast<char>(mask.at(col / 8) | (1 << (col % 8)));
        };

        for (int i = 0; i < present; ++i) {
            const Column &c = columns.at(i);
            if (!isFixed(c.type))
                continue;
            if (c.type == Type::Bool) {
                if (values.at(i).toBool())
                    setBit(i);
                continue;
            }
            QByteArray bytes(fixedSize(c.type), '\0');
            if (!values.at(i).isNull()) {
                setBit(i);
                bytes = encodeValue(c, values.at(i));
            }
            row += bytes;
        }
        const bool tableHasVar
            = std::any_of(columns.cbegin(), columns.cend(), [](const Column &c) { return !isFixed(c.type); });
        if (!tableHasVar)
            return row + mask;

        QList<int> offsets;
        for (int i = 0; i < present; ++i) {
            const Column &c = columns.at(i);
            if (isFixed(c.type))
                continue;
            offsets << int(row.size());
            if (!values.at(i).isNull()) {
                setBit(i);
                row += encodeValue(c, values.at(i));
            }
        }
        const int eod = int(row.size());
        if (m_jet4) {
            append16(row, static_cast<quint32>(eod));
            for (qsizetype i = offsets.size() - 1; i >= 0; --i)
                append16(row, static_cast<quint32>(offsets.at(i)));
            append16(row, static_cast<quint32>(offsets.size()));
            return row + mask;
        }
        // Jet 3 keeps only the low byte of each offset; a jump table names the
        // first position (0..n, n being the end of data) at or past each
        // further 256 bytes. Its length follows from the whole row's length,
        // so it may need a dummy entry.
        QList<int> positions = offsets;
        positions << eod;
        QList<int> jumps;
        for (int s = 1; s * 256 <= eod; ++s) {
            int first = 0;
            while (positions.at(first) < s * 256)
                ++first;
            jumps << first;
        }
        const int n = int(offsets.size());
        const int base = eod + 1 + n + 1 + int(mask.size());
        int total = int(jumps.size());
        if ((base + total - 1) / 256 != total)
            ++total;
        if ((base + total - 1) / 256 != total)
            throw std::runtime_error("Jet 3 row jump table does not settle");
        row.append(static_cast<char>(eod & 0xff));
        for (qsizetype i = offsets.size() - 1; i >= 0; --i)
            row.append(static_cast<char>(offsets.at(i) & 0xff));
        if (total > jumps.size())
            row.append(static_cast<char>(0xff));
        for (qsizetype i = jumps.size() - 1; i >= 0; --i)
            row.append(static_cast<char>(jumps.at(i)));
        row.append(static_cast<char>(n));
        return row + mask;
    }

    // The definition page of a table; the usage map pointers are set later.
    QByteArray tableDefinition(const QString &name, const QList<Column> &columns, quint32 rowCount,
                               quint32 lastAutoNumber, bool system)
    {
        QByteArray b(pageSize(), '\0');
        b[0] = 0x02;
        b[1] = 0x01;
        if (!m_jet4) {
            b[2] = 'V';
            b[3] = 'C';
        }
        int varCount = 0;
        for (const Column &c : columns)
            varCount += isFixed(c.type) ? 0 : 1;
        int pos = 0;
        if (m_jet4) {
            put32(b, 16, rowCount);
            put32(b, 20, lastAutoNumber);
            b[24] = 0x01;
            b[40] = static_cast<char>(system ? kSystemTable : kUserTable);
            put16(b, 41, static_cast<quint32>(columns.size()));
            put16(b, 43, static_cast<quint32>(varCount));
            put16(b, 45, static_cast<quint32>(columns.size()));
            pos = 63;
        } else {
            put32(b, 12, rowCount);
            put32(b, 16, lastAutoNumber);
            b[20] = static_cast<char>(system ? kSystemTable : kUserTable);
            put16(b, 21, static_cast<quint32>(columns.size()));
            put16(b, 23, static_cast<quint32>(varCount));
            put16(b, 25, static_cast<quint32>(columns.size()));
            pos = 43;
        }
        int fixedOffset = 0;
        int varIndex = 0;
        for (int i = 0; i < columns.size(); ++i) {
            const Column &c = columns.at(i);
            const bool fixed = isFixed(c.type);
            quint8 flags = fixed ? 0x01 : 0x00;
            if (!c.autoNumber)
                flags |= 0x02;
            if (c.autoNumber && c.type == Type::Long)
                flags |= 0x04;
            const bool text = c.type == Type::Text || c.type == Type::Memo;
            int length = fixedSize(c.type);
            if (c.type == Type::Text)
                length = m_jet4 ? c.size * 2 : c.size;
            const int entry = m_jet4 ? 25 : 18;
            QByteArray e(entry, '\0');
            e[0] = static_cast<char>(c.type);
            if (m_jet4) {
                put16(e, 5, static_cast<quint32>(i));
                put16(e, 7, fixed ? 0 : static_cast<quint32>(varIndex));
                put16(e, 9, static_cast<quint32>(i));
                if (text)
                    put16(e, 11, 0x0409);
                e[15] = static_cast<char>(flags);
                e[16] = static_cast<char>(text && c.compressed ? 0x01 : 0x00);
                put16(e, 21, fixed ? static_cast<quint32>(fixedOffset) : 0);
                put16(e, 23, static_cast<quint32>(length));
            } else {
                put16(e, 1, static_cast<quint32>(i));
                put16(e, 3, fixed ? 0 : static_cast<quint32>(varIndex));
                put16(e, 5, static_cast<quint32>(i));
                if (text) {
                    put16(e, 7, 0x0409);
                    put16(e, 9, 1252);
                }
                e[13] = static_cast<char>(flags);
                put16(e, 14, fixed ? static_cast<quint32>(fixedOffset) : 0);
                put16(e, 16, static_cast<quint32>(length));
            }
            b.replace(pos, entry, e);
            pos += entry;
            if (fixed)
                fixedOffset += fixedSize(c.type);
            else
                ++varIndex;
        }
        for (const Column &c : columns) {
            const QByteArray nameBytes = m_jet4 ? encodeText(c.name, m_version, false) : Windows1252::encode(c.name);
            if (m_jet4) {
                put16(b, pos, static_cast<quint32>(nameBytes.size()));
                pos += 2;
            } else {
                b[pos++] = static_cast<char>(nameBytes.size());
            }
            b.replace(pos, int(nameBytes.size()), nameBytes);
            pos += int(nameBytes.size());
        }
        // The end of the long-value columns' own usage maps (none here).
        put16(b, pos, 0xffff);
        pos += 2;
        if (pos > pageSize())
            throw std::runtime_error("table definition of " + name.toStdString() + " is over one page");
        b.truncate(pageSize());
        put32(b, 8, static_cast<quint32>(pos - 8));
        if (m_jet4)
            put16(b, 2, static_cast<quint32>(pageSize() - pos - 8));
        return b;
    }

    // A usage map: a bitmap over a window of pages, or for pages too far
    // apart, pointers to map pages of their own.
    QByteArray usageMap(const QList<int> &pages)
    {
        const int bits = mapBytes() * 8;
        QByteArray map;
        const int first = pages.isEmpty() ? 0 : *std::min_element(pages.cbegin(), pages.cend());
        const int last = pages.isEmpty() ? 0 : *std::max_element(pages.cbegin(), pages.cend());
        if (last - first < bits) {
            map = QByteArray(1 + 4 + mapBytes(), '\0');
            put32(map, 1, static_cast<quint32>(first));
            for (int p : pages)
                map[5 + (p - first) / 8] = static_cast<char>(map.at(5 + (p - first) / 8) | (1 << ((p - first) % 8)));
            return map;
        }
        map = QByteArray(1 + mapBytes(), '\0');
        map[0] = 0x01;
        const int perMapPage = (pageSize() - 4) * 8;
        QMap<int, int> mapPages;
        for (int p : pages) {
            const int index = p / perMapPage;
            if (index >= mapBytes() / 4)
                throw std::runtime_error("file too large for its usage maps");
            if (!mapPages.contains(index)) {
                const int n = allocate();
                QByteArray &mp = page(n);
                mp[0] = 0x05;
                mp[1] = 0x01;
                mapPages.insert(index, n);
                put32(map, 1 + index * 4, static_cast<quint32>(n));
            }
            QByteArray &mp = page(mapPages.value(index));
            const int bit = p % perMapPage;
            mp[4 + bit / 8] = static_cast<char>(mp.at(4 + bit / 8) | (1 << (bit % 8)));
        }
        return map;
    }

    QByteArray headerPage() const
    {
        QByteArray b(pageSize(), '\0');
        b[1] = 0x01;
        b.replace(4, 16, QByteArray("Standard Jet DB\0", 16));
        put32(b, 0x14, m_jet4 ? 1 : 0);
        put16(b, 0x3c, 1252);
        put32(b, 0x3e, 0); // no page encoding
        if (m_jet4) {
            put16(b, 0x6e, 0x0409);
            qToLittleEndian<double>(toJetDate(QDateTime(QDate(2003, 5, 14), QTime(9, 30))), b.data() + 0x72);
        } else {
            put16(b, 0x3a, 0x0409);
        }
        rc4(QByteArray("\xC7\xDA\x39\x6B", 4), b.data() + 0x18, m_jet4 ? 128 : 126);
        return b;
    }

    QByteArray file() const
    {
        QByteArray out;
        out.reserve(m_pages.size() * pageSize());
        for (const QByteArray &p : m_pages)
            out += p;
        return out;
    }

private:
    Version m_version;
    bool m_jet4;
    QList<QByteArray> m_pages;
};

JetWriter::JetWriter(Version version) : m_version(version) {}

void JetWriter::addTable(const QString &name, const QList<Column> &columns)
{
    m_tables.append(Table{name, columns, {}, 0, false});
}

void JetWriter::addRow(const QString &table, const QVariantList &values, RowState state)
{
    for (Table &t : m_tables) {
        if (t.name == table) {
            if (values.size() > t.columns.size())
                throw std::invalid_argument("more values than columns in " + table.toStdString());
            t.rows.append(Row{values, state});
            return;
        }
    }
    throw std::invalid_argument("no table " + table.toStdString());
}

void JetWriter::setLastAutoNumber(const QString &table, qint32 last)
{
    for (Table &t : m_tables) {
        if (t.name == table) {
            t.lastAutoNumber = last;
            t.lastAutoNumberSet = true;
        }
    }
}

double JetWriter::toJetDate(const QDateTime &dateTime)
{
    const qint64 days = QDate(1899, 12, 30).daysTo(dateTime.date());
    const double fraction = dateTime.time().msecsSinceStartOfDay() / 86400000.0;
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

QByteArray JetWriter::encodeText(const QString &text, Version version, bool compressed)
{
    if (version == Version::Jet3)
        return Windows1252::encode(text);
    QByteArray plain;
    plain.reserve(text.size() * 2);
    for (const QChar c : text) {
        plain.append(static_cast<char>(c.unicode() & 0xff));
        plain.append(static_cast<char>(c.unicode() >> 8));
    }
    if (!compressed)
        return plain;
    // 0xFF 0xFE, then one byte per character below U+0100; a zero byte
    // switches to two bytes per character and back. A character whose low
    // byte is zero cannot be written this way at all.
    QByteArray packed("\xff\xfe", 2);
    bool single = true;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u & 0xff) == 0)
            return plain;
        const bool fitsOne = u < 0x100;
        if (fitsOne != single) {
            packed.append('\0');
            single = fitsOne;
        }
        packed.append(static_cast<char>(u & 0xff));
        if (!single)
            packed.append(static_cast<char>(u >> 8));
    }
    return packed.size() < plain.size() ? packed : plain;
}

QByteArray JetWriter::bytes() const
{
    Builder b(m_version);
    const int header = b.allocate();
    b.page(header) = b.headerPage();
    Builder::RowPage maps{b.allocate(), Builder::owner(0), {}, {}, 0};
    const int catalogPage = b.allocate();

    struct Placed
    {
        int tdef = 0;
        QList<int> dataPages;
    };
    QList<Placed> placed;
    QList<QByteArray> definitions;

    const auto placeTable = [&](const Table &t, int tdef, bool system) {
        Placed p{tdef, {}};
        QList<QByteArray> encoded;
        qint32 highest = 0;
        int autoColumn = -1;
        for (int i = 0; i < t.columns.size(); ++i)
            if (t.columns.at(i).autoNumber)
                autoColumn = i;
        for (const Row &r : t.rows) {
            encoded << b.encodeRow(t.columns, r.values);
            if (autoColumn >= 0 && autoColumn < r.values.size() && r.state != RowState::Deleted)
                highest = std::max(highest, qint32(r.values.at(autoColumn).toInt()));
        }
        // Moved rows first: their new places are where the pointers lead.
        QList<quint32> movedTo(t.rows.size(), 0);
        Builder::RowPage page{0, Builder::owner(tdef), {}, {}, 0};
        bool open = false;
        const auto place = [&](const QByteArray &row, quint16 flags) {
            if (row.size() > b.maxRow())
                throw std::runtime_error("row over one page in " + t.name.toStdString());
            if (!open || !b.fits(page, int(row.size()))) {
                if (open)
                    b.finish(page);
                page = Builder::RowPage{b.allocate(), Builder::owner(tdef), {}, {}, 0};
                p.dataPages << page.number;
                open = true;
            }
            return pgRow(page.number, b.addRow(page, row, flags));
        };
        for (int i = 0; i < t.rows.size(); ++i)
            if (t.rows.at(i).state == RowState::Moved)
                movedTo[i] = place(encoded.at(i), kDeletedRow);
        quint32 rowCount = 0;
        for (int i = 0; i < t.rows.size(); ++i) {
            switch (t.rows.at(i).state) {
            case RowState::Live:
                place(encoded.at(i), 0);
                ++rowCount;
                break;
            case RowState::Deleted:
                place(encoded.at(i), kDeletedRow);
                break;
            case RowState::Moved: {
                QByteArray pointer(4, '\0');
                put32(pointer, 0, movedTo.at(i));
                place(pointer, kOverflowRow);
                ++rowCount;
                break;
            }
            }
        }
        if (open)
            b.finish(page);
        const quint32 last = t.lastAutoNumberSet ? static_cast<quint32>(t.lastAutoNumber)
                             : autoColumn >= 0   ? static_cast<quint32>(highest)
                                                 : 0;
        b.page(tdef) = b.tableDefinition(t.name, t.columns, rowCount, last, system);
        placed << p;
    };

    for (const Table &t : m_tables)
        placeTable(t, b.allocate(), false);

    Table catalog{QStringLiteral("MSysObjects"),
                  {{QStringLiteral("Id"), Type::Long},
                   {QStringLiteral("ParentId"), Type::Long},
                   {QStringLiteral("Name"), Type::Text, 128},
                   {QStringLiteral("Type"), Type::Int},
                   {QStringLiteral("Flags"), Type::Long},
                   {QStringLiteral("DateCreate"), Type::DateTime},
                   {QStringLiteral("DateUpdate"), Type::DateTime},
                   {QStringLiteral("LvProp"), Type::Memo}},
                  {},
                  0,
                  false};
    const QDateTime made(QDate(2003, 5, 14), QTime(9, 30));
    catalog.rows.append(
        Row{{catalogPage, 0x0F000001, catalog.name, 1, static_cast<qint32>(kSystemObject), made, made, QVariant()},
            RowState::Live});
    for (int i = 0; i < m_tables.size(); ++i)
        catalog.rows.append(
            Row{{placed.at(i).tdef, 0x0F000001, m_tables.at(i).name, 1, 0, made, made, QVariant()}, RowState::Live});
    placeTable(catalog, catalogPage, true);

    // Each table's two maps: the pages it owns, and those with free space (none).
    for (const Placed &p : std::as_const(placed)) {
        const QByteArray used = b.usageMap(p.dataPages);
        const QByteArray free = b.usageMap({});
        if (!b.fits(maps, int(used.size() + free.size()))) {
            b.finish(maps);
            maps = Builder::RowPage{b.allocate(), Builder::owner(0), {}, {}, 0};
        }
        const int usedRow = b.addRow(maps, used);
        const int freeRow = b.addRow(maps, free);
        QByteArray &tdef = b.page(p.tdef);
        const bool jet4 = m_version == Version::Jet4;
        put32(tdef, jet4 ? 55 : 35, pgRow(maps.number, usedRow));
        put32(tdef, jet4 ? 59 : 39, pgRow(maps.number, freeRow));
    }
    b.finish(maps);
    return b.file();
}

bool JetWriter::write(const QString &path, QString *error) const
{
    QByteArray data;
    try {
        data = bytes();
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromStdString(e.what());
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

#include "core/data/RowStore.h"

#include "core/data/BoundSql.h"
#include "core/data/Dialect.h"
#include "core/data/SqliteRowReader.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

RowStore::RowStore(const Dialect &dialect, Calculations calculations)
    : m_dialect(dialect), m_calculations(std::move(calculations))
{}

bool RowStore::read(const QSqlDatabase &db, const QString &sql, const QVariantList &binds, const Columns &columns,
                    DbError *error)
{
    Layout layout;
    auto takeLayout = [&](const QSqlRecord &record) {
        layout = columns(record);
        m_dataSlots = int(layout.decode.size());
        m_slots = layout.slotCount;
    };
    Rows rows;
    if (SqliteRowReader::canRead(db)) {
        SqliteRowReader reader(db);
        if (!reader.exec(sql, binds)) {
            *error = reader.error();
            return false;
        }
        takeLayout(reader.record());
        QByteArray cells;
        while (reader.next(&cells)) {
            auto row = std::make_unique<Row>();
            row->m_cells = std::move(cells);
            rows.push_back(std::move(row));
        }
        if (reader.error().isValid()) {
            *error = reader.error();
            return false;
        }
    } else {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!BoundSql::exec(q, sql, binds)) {
            *error = DbError::fromSqlError(q.lastError(), db);
            return false;
        }
        takeLayout(q.record());
        while (q.next()) {
            auto row = std::make_unique<Row>();
            row->m_values.reserve(m_slots);
            for (int i = 0; i < m_dataSlots; ++i)
                row->m_values.append(q.value(i));
            rows.push_back(std::move(row));
        }
        if (q.lastError().isValid()) {
            *error = DbError::fromSqlError(q.lastError(), db);
            return false;
        }
    }
    // How the rows just read convert, fixed now as when they were converted at once.
    m_decode = std::move(layout.decode);
    m_packedDates.clear();
    m_textDates.clear();
    m_rows = std::move(rows);
    return true;
}

RowStore::Row *RowStore::insert(const Row *before)
{
    auto row = std::make_unique<Row>();
    row->m_values.resize(m_slots);
    // Calculated once the owner has put its defaults in.
    row->m_complete = row->m_calculated = true;
    Row *made = row.get();
    const auto at
        = before ? std::find_if(m_rows.begin(), m_rows.end(), [before](const auto &r) { return r.get() == before; })
                 : m_rows.end();
    m_rows.insert(at, std::move(row));
    return made;
}

void RowStore::remove(const Row *row)
{
    m_rows.erase(std::find_if(m_rows.begin(), m_rows.end(), [row](const auto &r) { return r.get() == row; }));
}

int RowStore::addCalculatedSlot()
{
    forgetCalculations();
    return m_slots++;
}

void RowStore::forgetCalculations()
{
    for (auto &r : m_rows)
        r->m_calculated = false;
}

QVariant RowStore::convert(const Row &row, int slot) const
{
    const Decode &how = m_decode[size_t(slot)];
    if (!how.raw && how.kind == FieldKind::DateTime) {
        // Dates repeat a lot (expiry days, hire dates) and local-time
        // conversion is costly, so each distinct stored text is converted once.
        int size = 0;
        if (const char *text = row.m_cells.isEmpty() ? nullptr : SqliteRowReader::utf8(row.m_cells, slot, &size)) {
            const QByteArray key = QByteArray::fromRawData(text, size);
            auto it = m_packedDates.constFind(key);
            if (it == m_packedDates.constEnd())
                it = m_packedDates.insert(QByteArray(text, size), m_dialect.storedDate(QString::fromUtf8(text, size)));
            return *it;
        }
    }
    const QVariant v = row.m_cells.isEmpty() ? row.m_values[slot] : SqliteRowReader::value(row.m_cells, slot);
    if (how.raw)
        return v.isNull() ? QVariant() : v;
    if (how.kind == FieldKind::DateTime && v.typeId() == QMetaType::QString && !v.isNull()) {
        const QString text = v.toString();
        auto it = m_textDates.constFind(text);
        if (it == m_textDates.constEnd())
            it = m_textDates.insert(text, m_dialect.storedDate(text));
        return *it;
    }
    return m_dialect.fromDb(v, how.kind);
}

QVariant RowStore::valueOnFirstUse(const Row &row, int slot) const
{
    if (slot < 0 || slot >= m_slots)
        return QVariant();
    if (slot >= m_dataSlots) {
        if (!row.m_calculated) {
            // A calculation that reads another calculated field calculates the row for good.
            if (m_peeking > 0 && !m_peekingCalculation) {
                m_peekingCalculation = true;
                const QVariant value = m_calculations.slot(row, slot);
                m_peekingCalculation = false;
                return value;
            }
            calculate(row);
        }
        return slot < row.m_values.size() ? row.m_values.at(slot) : QVariant();
    }
    if (!row.m_complete && m_peeking > 0 && !(slot < 64 && (row.m_converted & (quint64(1) << slot))))
        return convert(row, slot);
    if (!row.m_complete && slot >= 64)
        complete(row);
    if (!row.m_complete) {
        const quint64 bit = quint64(1) << slot;
        if (!(row.m_converted & bit)) {
            QVariant v = convert(row, slot);
            if (row.m_values.size() < m_slots)
                row.m_values.resize(m_slots);
            row.m_values[slot] = std::move(v);
            row.m_converted |= bit;
        }
    }
    return row.m_values.at(slot);
}

void RowStore::complete(const Row &row) const
{
    if (row.m_complete)
        return;
    QList<QVariant> values(m_slots);
    for (int slot = 0; slot < m_dataSlots; ++slot)
        values[slot] = slot < 64 && (row.m_converted & (quint64(1) << slot)) ? row.m_values[slot] : convert(row, slot);
    for (int slot = m_dataSlots; slot < m_slots && slot < row.m_values.size(); ++slot)
        values[slot] = row.m_values[slot];
    row.m_values = std::move(values);
    row.m_complete = true;
    row.m_cells = QByteArray();
}

bool RowStore::setValue(Row &row, int slot, const QVariant &value)
{
    QVariant &held = row.m_values[slot];
    if (held == value && held.isNull() == value.isNull())
        return false;
    held = value;
    return true;
}

void RowStore::setCalculated(const Row &row, int slot, QVariant value) const
{
    if (slot >= 0 && slot < row.m_values.size())
        row.m_values[slot] = std::move(value);
}

void RowStore::calculate(const Row &row) const
{
    // Set first: a calculation reading a calculated field gets its value so far.
    row.m_calculated = true;
    if (row.m_values.size() < m_slots)
        row.m_values.resize(m_slots);
    // Most data sets have no calculated field: nothing to ask the owner.
    if (m_slots > m_dataSlots)
        m_calculations.row(row);
}

void RowStore::prepareForChange(Row &row) const
{
    complete(row);
    if (!row.m_calculated)
        calculate(row);
}

void RowStore::fitSlots(Row &copy) const
{
    copy.m_values.resize(m_slots);
}

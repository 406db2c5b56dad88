#pragma once

#include "core/data/DbError.h"
#include "core/data/Schema.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

class Dialect;
class QSqlRecord;

// The rows of a data set as read. A row keeps its result columns as the
// engine gave them and converts a value the first time it is asked for:
// opening a large result then costs reading it, not converting every cell of
// it. A row's slots are the result's columns (data slots), then the values of
// the owner's calculated fields, which the owner computes and the row keeps
// until they are forgotten.
class RowStore
{
public:
    class Row
    {
    private:
        friend class RowStore;
        // The columns as SqliteRowReader packed them; empty for rows read
        // through Qt's driver, made by an insert or converted in full.
        mutable QByteArray m_cells;
        // Data slots, then calculated slots; sized on first use. Before its
        // conversion a data value read through Qt's driver is the driver's value.
        mutable QList<QVariant> m_values;
        mutable quint64 m_converted = 0; // data slots below 64 already converted
        mutable bool m_complete = false; // every data value converted
        mutable bool m_calculated = false;
    };
    using Rows = std::vector<std::unique_ptr<Row>>;

    // How a data slot converts from the value as read.
    struct Decode
    {
        FieldKind kind;
        bool raw;
    };
    // The slots of the rows of one result: one Decode per data slot, and the
    // number of slots in all (calculated ones after the data slots).
    struct Layout
    {
        std::vector<Decode> decode;
        int slotCount = 0;
    };
    // Told the result's columns before its first row is read.
    using Columns = std::function<Layout(const QSqlRecord &)>;

    // The owner's calculated fields: `row` computes every calculated value of
    // a row and keeps each with setCalculated; `slot` gives one without
    // keeping it.
    struct Calculations
    {
        std::function<void(const Row &)> row;
        std::function<QVariant(const Row &, int slot)> slot;
    };

    RowStore(const Dialect &dialect, Calculations calculations);
    Q_DISABLE_COPY_MOVE(RowStore)

    // Runs `sql` with `binds` for its ? placeholders and holds its rows in
    // place of those before, on a QSQLITE connection through its own handle.
    // False with *error set when the database refuses: the rows before stay.
    bool read(const QSqlDatabase &db, const QString &sql, const QVariantList &binds, const Columns &columns,
              DbError *error);
    void clear() { m_rows.clear(); }

    // In the query's order, inserted rows where they were put.
    const Rows &rows() const { return m_rows; }
    // A new row before `before` (at the end when nullptr): every slot null,
    // nothing left to convert or calculate.
    Row *insert(const Row *before);
    void remove(const Row *row);

    int dataSlots() const { return m_dataSlots; }
    // A calculated slot after the others; every row calculates again.
    int addCalculatedSlot();
    // Calculated values are computed again when next read.
    void forgetCalculations();

    // The value in `slot` (data or calculated), converted or calculated on
    // first use and kept, unless a Peek lives; null for a slot out of range.
    QVariant value(const Row &row, int slot) const;
    // Puts `value` into a data slot of a row made ready for a change;
    // false when the slot holds that value already.
    bool setValue(Row &row, int slot, const QVariant &value);
    void setCalculated(const Row &row, int slot, QVariant value) const;
    // Computes and keeps every calculated value of `row`.
    void calculate(const Row &row) const;
    // Every data value converted and every calculated one computed, as a row
    // must be before it is changed or copied.
    void prepareForChange(Row &row) const;
    // Room for every slot in a copy made before calculated slots were added.
    void fitSlots(Row &copy) const;
    // The values of a copy made by prepareForChange back in `row`.
    static void restore(Row &row, const Row &copy) { row.m_values = copy.m_values; }

    // While one lives, values not converted or calculated yet are given
    // without being kept: for passes over every row (measuring texts) that
    // would otherwise keep a converted copy of the whole result.
    class Peek
    {
    public:
        explicit Peek(const RowStore &store) : m_store(store) { ++m_store.m_peeking; }
        ~Peek() { --m_store.m_peeking; }
        Q_DISABLE_COPY_MOVE(Peek)

    private:
        const RowStore &m_store;
    };

private:
    QVariant valueOnFirstUse(const Row &row, int slot) const;
    // Data slot `slot` of `row` as the program uses it, from the value as read.
    QVariant convert(const Row &row, int slot) const;
    void complete(const Row &row) const;

    const Dialect &m_dialect;
    Calculations m_calculations;
    Rows m_rows;
    int m_dataSlots = 0;
    int m_slots = 0;
    std::vector<Decode> m_decode; // for the rows read last
    mutable QHash<QByteArray, QVariant> m_packedDates;
    mutable QHash<QString, QVariant> m_textDates;
    mutable int m_peeking = 0;
    mutable bool m_peekingCalculation = false;
};

inline QVariant RowStore::value(const Row &row, int slot) const
{
    // Most reads are of a value converted already.
    if (slot >= 0 && slot < m_dataSlots && (row.m_complete || (slot < 64 && (row.m_converted & (quint64(1) << slot)))))
        return row.m_values.at(slot);
    return valueOnFirstUse(row, slot);
}

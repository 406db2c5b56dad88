#pragma once

#include "core/data/Field.h"
#include "core/data/RowStore.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class DataSet;
class QSqlRecord;
class TableWriter;
struct TableDef;

// The fields of a data set: the result's columns, then its lookup and
// calculated fields, found by name case-insensitively. Re-reading keeps the
// field of the same name with its settings; a column that drops out of the
// result keeps its field alive for the pointers to it.
class FieldList
{
public:
    explicit FieldList(DataSet *owner);
    ~FieldList();
    Q_DISABLE_COPY_MOVE(FieldList)

    int count() const { return int(m_fields.size()); }
    Field &at(int index) const { return *m_fields[size_t(index)]; }
    auto begin() const { return m_fields.cbegin(); }
    auto end() const { return m_fields.cend(); }
    // Case-insensitive; nullptr when there is none.
    Field *find(const QString &name) const;
    // A missing name gives an inert field, always null, and a warning.
    Field &byName(const QString &name) const;

    // The result's columns become the data fields in their order, slot for
    // slot. A new field takes its name from the update table's schema, else
    // as `sql` spells the column, else from any schema table; its kind and
    // size likewise, else from the column's type. Calculated fields take the
    // slots after the columns.
    void rebuild(const QSqlRecord &record, const TableDef *updateDef, const TableWriter &writer, const QString &sql);
    // How the rows read for these fields convert.
    RowStore::Layout layout() const;

    Field &addLookup(const QString &name, const Field::LookupDef &def);
    // Read-only, its value kept in `slot`.
    Field &addCalculated(const QString &name, FieldKind kind, Field::Calculation calculation, int slot);

private:
    Field &add(Field::Role role, const QString &name);

    DataSet *m_owner;
    std::vector<std::unique_ptr<Field>> m_fields;
    mutable QHash<QString, Field *> m_byName;  // case-folded names; made again when the fields change
    mutable QHash<QString, Field *> m_asSpelt; // the same fields under their names as spelt
    std::vector<std::unique_ptr<Field>> m_retired;
    std::unique_ptr<Field> m_nullField;
};

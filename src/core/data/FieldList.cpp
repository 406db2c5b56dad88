#include "core/data/FieldList.h"

#include "core/data/Dialect.h"
#include "core/data/TableWriter.h"

#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>

namespace {

const ColumnDef *anySchemaColumn(const QString &name)
{
    for (const TableDef &t : Schema::tables())
        if (const ColumnDef *c = t.column(name))
            return c;
    return nullptr;
}

} // namespace

FieldList::FieldList(DataSet *owner) : m_owner(owner), m_nullField(new Field(nullptr, Field::Role::Data, QString())) {}

FieldList::~FieldList() = default;

Field *FieldList::find(const QString &name) const
{
    // Calculations ask for fields by name on every row, mostly spelt as the
    // field is: that spelling is found without folding the name.
    if (m_byName.isEmpty() && !m_fields.empty()) {
        for (const auto &f : m_fields)
            for (const QString &key : {f->m_name.toCaseFolded(), f->m_columnName.toCaseFolded()})
                if (!key.isEmpty() && !m_byName.contains(key))
                    m_byName.insert(key, f.get());
        for (const auto &f : m_fields)
            for (const QString &key : {f->m_name, f->m_columnName})
                if (!key.isEmpty() && !m_asSpelt.contains(key))
                    m_asSpelt.insert(key, m_byName.value(key.toCaseFolded()));
    }
    if (Field *f = m_asSpelt.value(name, nullptr))
        return f;
    return m_byName.value(name.toCaseFolded(), nullptr);
}

Field &FieldList::byName(const QString &name) const
{
    if (Field *f = find(name))
        return *f;
    qWarning("DataSet: no field named %s", qPrintable(name));
    return *m_nullField;
}

void FieldList::rebuild(const QSqlRecord &record, const TableDef *updateDef, const TableWriter &writer,
                        const QString &sql)
{
    std::vector<std::unique_ptr<Field>> old;
    old.swap(m_fields);
    m_byName.clear();
    m_asSpelt.clear();
    std::vector<std::unique_ptr<Field>> others;
    auto takeOld = [&old](const QString &name) -> std::unique_ptr<Field> {
        for (auto &f : old)
            if (f && f->m_role == Field::Role::Data && f->m_name.compare(name, Qt::CaseInsensitive) == 0)
                return std::move(f);
        return nullptr;
    };

    for (int i = 0; i < record.count(); ++i) {
        const QString column = record.fieldName(i);
        std::unique_ptr<Field> f = takeOld(column);
        if (!f) {
            const ColumnDef *def = updateDef ? updateDef->column(column) : nullptr;
            QString name = column;
            if (def) {
                name = def->name;
            } else {
                const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(column)),
                                              QRegularExpression::CaseInsensitiveOption);
                const QRegularExpressionMatch m = word.match(sql);
                if (m.hasMatch())
                    name = m.captured();
                else if (const ColumnDef *any = anySchemaColumn(column))
                    name = any->name;
            }
            f.reset(new Field(m_owner, Field::Role::Data, name));
            if (def) {
                f->m_kind = def->kind;
            } else if (const std::optional<FieldKind> known = Schema::kindOf(column)) {
                f->m_kind = *known;
            } else {
                const std::optional<FieldKind> typeKind = Dialect::kindOfType(record.field(i).metaType().id());
                f->m_kind = typeKind.value_or(FieldKind::Text);
                f->m_raw = !typeKind;
            }
            const ColumnDef *sized = def ? def : anySchemaColumn(column);
            if (f->m_kind == FieldKind::Text && sized)
                f->m_size = sized->size;
            f->m_required = def && def->required && def->kind != FieldKind::Counter;
            f->m_readOnly = f->m_kind == FieldKind::Counter;
        }
        f->m_columnName = column;
        f->m_slot = i;
        // Joined and computed columns are shown but never written.
        f->m_inResult = writer.writesColumn(column);
        m_fields.push_back(std::move(f));
    }
    int slotCount = record.count();
    for (auto &f : old) {
        if (!f)
            continue;
        if (f->m_role == Field::Role::Data) {
            // Dropped from the result: kept alive for pointers, out of the list.
            f->m_inResult = false;
            f->m_slot = -1;
            others.push_back(std::move(f));
            continue;
        }
        if (f->m_role == Field::Role::Calculated)
            f->m_slot = slotCount++;
        m_fields.push_back(std::move(f));
    }
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i]->m_index = int(i);
    for (auto &f : others) {
        f->m_index = -1;
        m_retired.push_back(std::move(f));
    }
    m_byName.clear();
    m_asSpelt.clear();
}

RowStore::Layout FieldList::layout() const
{
    RowStore::Layout layout;
    for (const auto &f : m_fields) {
        if (f->m_role == Field::Role::Data)
            layout.decode.push_back({f->m_kind, f->m_raw});
        if (f->m_slot >= 0)
            ++layout.slotCount;
    }
    return layout;
}

Field &FieldList::add(Field::Role role, const QString &name)
{
    auto f = std::unique_ptr<Field>(new Field(m_owner, role, name));
    f->m_index = count();
    m_fields.push_back(std::move(f));
    m_byName.clear();
    m_asSpelt.clear();
    return *m_fields.back();
}

Field &FieldList::addLookup(const QString &name, const Field::LookupDef &def)
{
    Field &f = add(Field::Role::Lookup, name);
    f.m_lookup = std::make_shared<Field::LookupDef>(def);
    return f;
}

Field &FieldList::addCalculated(const QString &name, FieldKind kind, Field::Calculation calculation, int slot)
{
    Field &f = add(Field::Role::Calculated, name);
    f.m_kind = kind;
    f.m_readOnly = true;
    f.m_calculation = std::move(calculation);
    f.m_slot = slot;
    return f;
}

#pragma once

#include "core/data/Field.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

class DataSet;

// The lookup side of a data set's lookup fields: each field's shown value
// (the result of the source row whose key matches), cached until the source's
// rows change, and the source data sets the owner made from SQL texts.
class LookupFields
{
public:
    explicit LookupFields(const DataSet &owner);
    ~LookupFields();
    Q_DISABLE_COPY_MOVE(LookupFields)

    // A source the owner keeps: a query over `sql` on the owner's connection,
    // opened now when the owner is open, else by openSources().
    DataSet *addSource(const QString &sql);
    void openSources();
    // The owner's fields were rebuilt: every cache is made again on its next use.
    void reset();

    // The shown value of `field` on the owner's active row; null when the
    // source is closed or has no such key.
    QVariant value(const Field &field) const;
    // The values of `def`'s source key fields on the first source row whose
    // result field equals `shown` (text case-insensitively); nullopt when none does.
    std::optional<QVariantList> sourceKeys(const Field::LookupDef &def, const QVariant &shown) const;
    // Sets the owner's key fields of a lookup field to the keys of the source
    // row that shows `shown` (nulls for an empty one). False when the source
    // is closed, a key field is missing, a key is refused, or (*error set) no
    // source row shows it.
    bool setValue(Field &field, const QVariant &shown, DbError *error) const;

private:
    struct Cache;
    const Cache &cacheOf(const Field &field) const;

    const DataSet &m_owner;
    std::vector<std::unique_ptr<DataSet>> m_sources;
    mutable std::vector<std::unique_ptr<Cache>> m_caches; // by field index
};

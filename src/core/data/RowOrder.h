#pragma once

#include "core/data/RowStore.h"

#include <QList>
#include <QString>

#include <functional>

class DataSet;
class FieldList;

// Which of a data set's rows show, and in what order: the client-side filter
// and the sort keys, and the sort's text form ("CatName", "A, B DESC").
class RowOrder
{
public:
    struct SortKey
    {
        QString field;
        Qt::SortOrder order = Qt::AscendingOrder;
    };
    using Predicate = std::function<bool(const DataSet &)>;
    // Makes the owner's fields read `row`.
    using ReadRow = std::function<void(const RowStore::Row *row)>;

    void setFilter(Predicate predicate) { m_filter = std::move(predicate); }
    void setFiltered(bool on) { m_filtered = on; }
    bool isFiltered() const { return m_filtered; }
    void setSort(const QList<SortKey> &keys) { m_sort = keys; }
    const QList<SortKey> &sort() const { return m_sort; }
    // Keys from "CatName", "CatName DESC", "A, B DESC"; empty parts are skipped.
    static QList<SortKey> parseSortText(const QString &text);
    QString sortText() const;

    // The rows the filter keeps (when it is on), sorted stably by the keys
    // that name a field of `fields`, else in the order of `rows`. The filter
    // and the sort read each row as `owner` once `read` made it the row read.
    QList<RowStore::Row *> arrange(const RowStore::Rows &rows, const DataSet &owner, const FieldList &fields,
                                   const ReadRow &read) const;

private:
    Predicate m_filter;
    bool m_filtered = false;
    QList<SortKey> m_sort;
};

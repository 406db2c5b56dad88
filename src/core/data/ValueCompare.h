#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <algorithm>

// How a data set's values compare: the order of a sort, the key texts of
// lookups and of a row found again after a re-query, and locate's match.
namespace ValueCompare {

// Text case-insensitively, null apart from every value.
QString keyPart(const QVariant &value);
// Null first; text case-insensitively.
int compare(const QVariant &a, const QVariant &b);
// Whether the value a row holds is the one looked for: nulls only match
// nulls, texts compare case-insensitively and, with `partial`, only need to
// start with the wanted text.
bool matches(const QVariant &have, const QVariant &want, bool partial);

// Sorts `items` stably by the values `valuesOf(item)` gives, key by key
// (descending where `descending` says). Each item's values are read once,
// so lookups are not resolved on every comparison.
template<typename T, typename ValuesOf> void sortBy(QList<T *> &items, const QList<bool> &descending, ValuesOf valuesOf)
{
    QHash<const T *, QList<QVariant>> values;
    values.reserve(items.size());
    for (T *item : std::as_const(items))
        values.insert(item, valuesOf(item));
    std::stable_sort(items.begin(), items.end(), [&](const T *a, const T *b) {
        const QList<QVariant> &va = values[a];
        const QList<QVariant> &vb = values[b];
        for (qsizetype i = 0; i < descending.size(); ++i) {
            const int c = compare(va[i], vb[i]);
            if (c != 0)
                return descending[i] ? c > 0 : c < 0;
        }
        return false;
    });
}

} // namespace ValueCompare

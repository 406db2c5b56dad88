#include "core/data/RowOrder.h"

#include "core/data/FieldList.h"
#include "core/data/ValueCompare.h"

#include <QStringList>

QList<RowOrder::SortKey> RowOrder::parseSortText(const QString &text)
{
    QList<SortKey> keys;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList words = part.simplified().split(QLatin1Char(' '));
        if (words.isEmpty() || words.first().isEmpty())
            continue;
        SortKey k{words.first(), Qt::AscendingOrder};
        if (words.size() > 1 && words.at(1).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0)
            k.order = Qt::DescendingOrder;
        keys << k;
    }
    return keys;
}

QString RowOrder::sortText() const
{
    QStringList parts;
    for (const SortKey &k : m_sort)
        parts << (k.order == Qt::DescendingOrder ? k.field + QStringLiteral(" DESC") : k.field);
    return parts.join(QStringLiteral(", "));
}

QList<RowStore::Row *> RowOrder::arrange(const RowStore::Rows &rows, const DataSet &owner, const FieldList &fields,
                                         const ReadRow &read) const
{
    QList<RowStore::Row *> shown;
    shown.reserve(qsizetype(rows.size()));
    for (const auto &r : rows) {
        if (m_filtered && m_filter) {
            read(r.get());
            if (!m_filter(owner))
                continue;
        }
        shown.append(r.get());
    }
    if (!m_sort.isEmpty()) {
        QList<const Field *> keys;
        QList<bool> descending;
        for (const SortKey &k : std::as_const(m_sort))
            if (const Field *f = fields.find(k.field)) {
                keys << f;
                descending << (k.order == Qt::DescendingOrder);
            }
        ValueCompare::sortBy(shown, descending, [&](const RowStore::Row *r) {
            read(r);
            QList<QVariant> v;
            for (const Field *f : std::as_const(keys))
                v << f->value();
            return v;
        });
    }
    return shown;
}

#include "core/data/LookupFields.h"

#include "core/data/DataSet.h"
#include "core/data/ValueCompare.h"

#include <QHash>
#include <QPointer>

struct LookupFields::Cache
{
    QPointer<DataSet> source;
    quint64 generation = ~quint64(0);
    QHash<QString, QVariant> results; // source key text → result
};

LookupFields::LookupFields(const DataSet &owner) : m_owner(owner) {}

LookupFields::~LookupFields() = default;

DataSet *LookupFields::addSource(const QString &sql)
{
    auto source = std::make_unique<DataSet>(m_owner.database());
    source->setSql(sql);
    if (m_owner.isActive())
        source->open();
    m_sources.push_back(std::move(source));
    return m_sources.back().get();
}

void LookupFields::openSources()
{
    for (auto &source : m_sources)
        if (!source->isActive())
            source->open();
}

void LookupFields::reset()
{
    m_caches.clear();
}

const LookupFields::Cache &LookupFields::cacheOf(const Field &field) const
{
    const Field::LookupDef &def = *field.lookup();
    const size_t at = size_t(field.index());
    if (m_caches.size() <= at)
        m_caches.resize(at + 1);
    auto &cache = m_caches[at];
    if (!cache)
        cache = std::make_unique<Cache>();
    DataSet *src = def.source;
    const quint64 generation = src ? src->generation() : 0;
    if (cache->source == src && cache->generation == generation)
        return *cache;
    cache->source = src;
    cache->generation = generation;
    cache->results.clear();
    if (!src || !src->isActive())
        return *cache;
    QList<const Field *> keys;
    for (const QString &k : def.sourceKeyFields)
        keys << src->findField(k);
    const Field *result = src->findField(def.resultField);
    if (!result || keys.contains(nullptr))
        return *cache;
    src->forEachRow([&] {
        QStringList parts;
        for (const Field *k : std::as_const(keys))
            parts << ValueCompare::keyPart(k->value());
        const QString key = parts.join(QChar(0x1f));
        if (!cache->results.contains(key))
            cache->results.insert(key, result->value());
        return true;
    });
    return *cache;
}

QVariant LookupFields::value(const Field &field) const
{
    const Field::LookupDef *def = field.lookup();
    if (!def || field.index() < 0)
        return QVariant();
    const Cache &cache = cacheOf(field);
    if (!cache.source)
        return QVariant();
    QStringList parts;
    for (const QString &k : def->keyFields) {
        const Field *f = m_owner.findField(k);
        // A lookup keyed by another lookup has no stored key to match.
        if (!f || f->isLookup())
            return QVariant();
        parts << ValueCompare::keyPart(f->value());
    }
    return cache.results.value(parts.join(QChar(0x1f)));
}

std::optional<QVariantList> LookupFields::sourceKeys(const Field::LookupDef &def, const QVariant &shown) const
{
    const DataSet *src = def.source;
    if (!src)
        return std::nullopt;
    const Field *result = src->findField(def.resultField);
    if (!result)
        return std::nullopt;
    std::optional<QVariantList> keys;
    src->forEachRow([&] {
        if (ValueCompare::compare(result->value(), shown) != 0)
            return true;
        keys.emplace();
        for (const QString &k : def.sourceKeyFields)
            *keys << src->fieldByName(k).value();
        return false;
    });
    return keys;
}

bool LookupFields::setValue(Field &field, const QVariant &shown, DbError *error) const
{
    const Field::LookupDef *def = field.lookup();
    const DataSet *src = def ? def->source : nullptr;
    if (!src || !src->isActive())
        return false;
    QList<Field *> targets;
    for (const QString &k : def->keyFields)
        targets << m_owner.findField(k);
    if (targets.contains(nullptr))
        return false;
    QVariantList keys;
    if (shown.isNull() || shown.toString().isEmpty()) {
        for (qsizetype i = 0; i < targets.size(); ++i)
            keys << QVariant();
    } else if (const std::optional<QVariantList> found = sourceKeys(*def, shown)) {
        keys = *found;
    } else {
        *error = DbError::make(QStringLiteral("'%1' is not in the list of %2.").arg(shown.toString(), field.label()));
        return false;
    }
    for (qsizetype i = 0; i < targets.size(); ++i)
        if (!targets[i]->setValue(keys.value(i)))
            return false;
    return true;
}

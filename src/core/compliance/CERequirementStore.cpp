#include "core/compliance/CERequirementStore.h"

#include "core/data/BoundSql.h"
#include "core/data/WriteTransaction.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

bool exec(QSqlQuery &q, const QString &sql, const QVariantMap &params, QString *error)
{
    q.setForwardOnly(true);
    if (BoundSql::exec(q, sql, params))
        return true;
    *error = q.lastError().text();
    return false;
}

bool read(const QSqlDatabase &db, const QString &where, const QVariantMap &params, QHash<int, CERequirement> *out,
          QString *error)
{
    out->clear();
    QSqlQuery q(db);
    if (!exec(q, QStringLiteral("SELECT CertID, TotalTenths FROM CERequirements") + where, params, error))
        return false;
    while (q.next()) {
        CERequirement r;
        r.certId = q.value(0).toInt();
        r.totalTenths = q.value(1).toInt();
        out->insert(r.certId, r);
    }
    QHash<int, QPair<int, int>> partOf; // PartID → (CertID, index)
    if (!exec(q,
              QStringLiteral("SELECT PartID, CertID, PartName, PartTenths FROM CERequirementParts") + where
                  + QStringLiteral(" ORDER BY CertID, PartOrder, PartID"),
              params, error))
        return false;
    while (q.next()) {
        const auto it = out->find(q.value(1).toInt());
        if (it == out->end())
            continue;
        partOf.insert(q.value(0).toInt(), {it->certId, int(it->parts.size())});
        it->parts.append({q.value(2).toString(), q.value(3).toInt(), {}});
    }
    if (!exec(q,
              QStringLiteral("SELECT CertID, CategoryID, PartID, CapTenths FROM CERequirementCategories WHERE "
                             "CategoryID IN (SELECT CategoryID FROM Categories)")
                  + QString(where).replace(QStringLiteral(" WHERE "), QStringLiteral(" AND "))
                  + QStringLiteral(" ORDER BY CertID, CategoryID"),
              params, error))
        return false;
    while (q.next()) {
        const auto it = out->find(q.value(0).toInt());
        if (it == out->end())
            continue;
        const int category = q.value(1).toInt();
        if (!q.value(2).isNull()) {
            const auto part = partOf.constFind(q.value(2).toInt());
            if (part != partOf.constEnd() && part->first == it->certId)
                it->parts[part->second].categoryIds.append(category);
        }
        if (!q.value(3).isNull())
            it->caps.insert(category, q.value(3).toInt());
    }
    return true;
}

} // namespace

namespace CERequirementStore {

bool loadAll(const QSqlDatabase &db, QHash<int, CERequirement> *out, QString *error)
{
    return read(db, QString(), {}, out, error);
}

bool load(const QSqlDatabase &db, int certId, CERequirement *out, bool *found, QString *error)
{
    QHash<int, CERequirement> all;
    if (!read(db, QStringLiteral(" WHERE CertID = :cert"), {{QStringLiteral("cert"), certId}}, &all, error))
        return false;
    *found = all.contains(certId);
    *out = all.value(certId);
    out->certId = certId;
    return true;
}

bool save(const QSqlDatabase &db, const CERequirement &requirement, QString *error)
{
    WriteTransaction txn(db);
    if (!txn.isActive()) {
        *error = txn.error().description;
        return false;
    }
    QSqlQuery q(db);
    const QVariantMap cert{{QStringLiteral("cert"), requirement.certId}};
    // Categories and parts go with their requirement.
    if (!exec(q, QStringLiteral("DELETE FROM CERequirementCategories WHERE CertID = :cert"), cert, error)
        || !exec(q, QStringLiteral("DELETE FROM CERequirementParts WHERE CertID = :cert"), cert, error)
        || !exec(q, QStringLiteral("DELETE FROM CERequirements WHERE CertID = :cert"), cert, error)
        || !exec(q, QStringLiteral("INSERT INTO CERequirements (CertID, TotalTenths) VALUES (:cert, :total)"),
                 {{QStringLiteral("cert"), requirement.certId}, {QStringLiteral("total"), requirement.totalTenths}},
                 error))
        return false;
    QHash<int, int> partOfCategory;
    for (int i = 0; i < requirement.parts.size(); ++i) {
        const CEPart &part = requirement.parts.at(i);
        if (!exec(q,
                  QStringLiteral("INSERT INTO CERequirementParts (CertID, PartName, PartTenths, PartOrder) "
                                 "VALUES (:cert, :name, :tenths, :order)"),
                  {{QStringLiteral("cert"), requirement.certId},
                   {QStringLiteral("name"), part.name},
                   {QStringLiteral("tenths"), part.tenths},
                   {QStringLiteral("order"), i}},
                  error)
            || !exec(
                q, QStringLiteral("SELECT PartID FROM CERequirementParts WHERE CertID = :cert AND PartOrder = :order"),
                {{QStringLiteral("cert"), requirement.certId}, {QStringLiteral("order"), i}}, error))
            return false;
        if (!q.next()) {
            *error = QStringLiteral("The part %1 was not saved.").arg(part.name);
            return false;
        }
        const int partId = q.value(0).toInt();
        for (int category : part.categoryIds)
            partOfCategory.insert(category, partId);
    }
    QList<int> categories = partOfCategory.keys();
    for (auto it = requirement.caps.cbegin(); it != requirement.caps.cend(); ++it)
        if (!categories.contains(it.key()))
            categories << it.key();
    std::sort(categories.begin(), categories.end());
    for (int category : std::as_const(categories)) {
        const auto part = partOfCategory.constFind(category);
        const auto cap = requirement.caps.constFind(category);
        if (!exec(q,
                  QStringLiteral("INSERT INTO CERequirementCategories (CertID, CategoryID, PartID, CapTenths) "
                                 "VALUES (:cert, :category, :part, :cap)"),
                  {{QStringLiteral("cert"), requirement.certId},
                   {QStringLiteral("category"), category},
                   {QStringLiteral("part"),
                    part == partOfCategory.constEnd() ? QVariant(QMetaType::fromType<int>()) : QVariant(*part)},
                   {QStringLiteral("cap"),
                    cap == requirement.caps.constEnd() ? QVariant(QMetaType::fromType<int>()) : QVariant(*cap)}},
                  error))
            return false;
    }
    if (!txn.commit()) {
        *error = txn.error().description;
        return false;
    }
    return true;
}

bool categories(const QSqlDatabase &db, QList<QPair<int, QString>> *out, QString *error)
{
    out->clear();
    QSqlQuery q(db);
    if (!exec(q, QStringLiteral("SELECT CategoryID, CatName FROM Categories ORDER BY CatName"), {}, error))
        return false;
    while (q.next())
        out->append({q.value(0).toInt(), q.value(1).toString()});
    return true;
}

bool remove(const QSqlDatabase &db, int certId, QString *error)
{
    WriteTransaction txn(db);
    if (!txn.isActive()) {
        *error = txn.error().description;
        return false;
    }
    QSqlQuery q(db);
    const QVariantMap cert{{QStringLiteral("cert"), certId}};
    if (!exec(q, QStringLiteral("DELETE FROM CERequirementCategories WHERE CertID = :cert"), cert, error)
        || !exec(q, QStringLiteral("DELETE FROM CERequirementParts WHERE CertID = :cert"), cert, error)
        || !exec(q, QStringLiteral("DELETE FROM CERequirements WHERE CertID = :cert"), cert, error))
        return false;
    if (!txn.commit()) {
        *error = txn.error().description;
        return false;
    }
    return true;
}

} // namespace CERequirementStore

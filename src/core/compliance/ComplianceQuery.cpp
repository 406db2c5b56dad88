#include "core/compliance/ComplianceQuery.h"

#include "core/compliance/CERequirementStore.h"
#include "core/data/BoundSql.h"
#include "core/data/Dialect.h"

#include <QCollator>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

bool exec(QSqlQuery &q, const QString &sql, const QVariantMap &params, QString *error)
{
    q.setForwardOnly(true);
    if (BoundSql::exec(q, sql, params))
        return true;
    *error = q.lastError().text();
    return false;
}

QDate dayOf(const Dialect &dialect, const QVariant &stored)
{
    return stored.isNull() ? QDate() : dialect.fromDb(stored, FieldKind::DateTime).toDateTime().date();
}

QVariant midnight(const Dialect &dialect, const QDate &day)
{
    return dialect.toDb(QDateTime(day, QTime(0, 0)), FieldKind::DateTime);
}

struct CertType
{
    QString name;
    int cycle = 0;
    bool required = false;
};

struct Medic
{
    QString number;
    QString name;
    QString site;
    QDate lastRecert;
    QHash<int, QDate> held; // CertID → expiry (invalid: none)
    QList<CEUEntry> ceus;
};

bool ceusOf(const QSqlDatabase &db, const QString &where, const QVariantMap &params, QHash<QString, Medic *> &medics,
            QString *error)
{
    const Dialect &dialect = Dialect::forDatabase(db);
    QSqlQuery q(db);
    if (!exec(q, QStringLiteral("SELECT MedicNum, CategoryID, Hours, DateCompleted FROM MedicCEUs") + where, params,
              error))
        return false;
    while (q.next()) {
        Medic *medic = medics.value(q.value(0).toString());
        if (!medic || q.value(3).isNull())
            continue;
        medic->ceus.append({q.value(1).toInt(), q.value(2).toInt(), dayOf(dialect, q.value(3))});
    }
    return true;
}

} // namespace

QString ComplianceRow::problemText(Problem problem)
{
    switch (problem) {
    case Problem::MissingRequired:
        return QStringLiteral("missing required certification");
    case Problem::ExpiredRequired:
        return QStringLiteral("expired required certification");
    case Problem::CEShort:
        break;
    }
    return QStringLiteral("CE hours short");
}

namespace ComplianceQuery {

QString displayName(const QString &last, const QString &first, const QString &middle)
{
    QStringList parts;
    for (const QString &part : {first.trimmed(), middle.trimmed()})
        if (!part.isEmpty())
            parts << part;
    const QString given = parts.join(QLatin1Char(' '));
    const QString family = last.trimmed();
    if (given.isEmpty())
        return family;
    return family.isEmpty() ? given : family + QStringLiteral(", ") + given;
}

bool run(const QSqlDatabase &db, const QDate &today, int days, QList<ComplianceRow> *rows, QString *error)
{
    rows->clear();
    const Dialect &dialect = Dialect::forDatabase(db);
    const QVariant tomorrow = midnight(dialect, today.addDays(1));
    const QVariant afterWindow = midnight(dialect, today.addDays(qint64(days) + 1));
    QHash<int, CERequirement> requirements;
    if (!CERequirementStore::loadAll(db, &requirements, error))
        return false;

    QSqlQuery q(db);
    QHash<int, CertType> types;
    if (!exec(q, QStringLiteral("SELECT CertID, CertName, RenewalCycle, Required FROM Certs"), {}, error))
        return false;
    while (q.next())
        types.insert(q.value(0).toInt(), {q.value(1).toString(), q.value(2).toInt(),
                                          dialect.fromDb(q.value(3), FieldKind::YesNo).toBool()});

    std::vector<Medic> medics;
    QHash<QString, Medic *> byNumber;
    if (!exec(q,
              QStringLiteral("SELECT MedicNum, LASTNAME, FIRSTNAME, Middle, LastStateRecertDate FROM Medics "
                             "WHERE ReleaseDate IS NULL OR ReleaseDate >= :tomorrow"),
              {{QStringLiteral("tomorrow"), tomorrow}}, error))
        return false;
    while (q.next())
        medics.push_back({q.value(0).toString(),
                          displayName(q.value(1).toString(), q.value(2).toString(), q.value(3).toString()),
                          QString(),
                          dayOf(dialect, q.value(4)),
                          {},
                          {}});
    byNumber.reserve(qsizetype(medics.size()));
    for (Medic &medic : medics)
        byNumber.insert(medic.number, &medic);

    if (!exec(q,
              QStringLiteral("SELECT MedicXSite.MedicNum, Sites.SiteName FROM MedicXSite "
                             "INNER JOIN Sites ON Sites.SiteID = MedicXSite.SiteID WHERE MedicXSite.main = :yes "
                             "ORDER BY Sites.SiteName"),
              {{QStringLiteral("yes"), dialect.toDb(true, FieldKind::YesNo)}}, error))
        return false;
    QSet<QString> sited;
    while (q.next()) {
        Medic *medic = byNumber.value(q.value(0).toString());
        if (medic && !sited.contains(medic->number)) {
            medic->site = q.value(1).toString();
            sited.insert(medic->number);
        }
    }

    if (!exec(q, QStringLiteral("SELECT MedicNum, CertID, Expires FROM MedicXCert"), {}, error))
        return false;
    while (q.next())
        if (Medic *medic = byNumber.value(q.value(0).toString()))
            medic->held.insert(q.value(1).toInt(), dayOf(dialect, q.value(2)));

    // Only the medics with a certification the CE check looks at have their records read.
    if (!ceusOf(db,
                QStringLiteral(" WHERE MedicNum IN (SELECT MedicXCert.MedicNum FROM MedicXCert INNER JOIN "
                               "CERequirements ON CERequirements.CertID = MedicXCert.CertID "
                               "WHERE MedicXCert.Expires >= :tomorrow AND MedicXCert.Expires < :after)"),
                {{QStringLiteral("tomorrow"), tomorrow}, {QStringLiteral("after"), afterWindow}}, byNumber, error))
        return false;

    QList<int> requiredTypes;
    for (auto it = types.cbegin(); it != types.cend(); ++it)
        if (it->required)
            requiredTypes << it.key();
    const QDate last = today.addDays(days);
    for (const Medic &medic : medics) {
        const ComplianceRow base{medic.number, medic.name, medic.site, ComplianceRow::Problem::MissingRequired,
                                 QString(),    QDate(),    {}};
        for (int type : std::as_const(requiredTypes)) {
            const auto held = medic.held.constFind(type);
            if (held == medic.held.constEnd()) {
                ComplianceRow row = base;
                row.certName = types.value(type).name;
                rows->append(row);
            } else if (held->isValid() && *held <= today) {
                ComplianceRow row = base;
                row.problem = ComplianceRow::Problem::ExpiredRequired;
                row.certName = types.value(type).name;
                row.expires = *held;
                rows->append(row);
            }
        }
        for (auto held = medic.held.cbegin(); held != medic.held.cend(); ++held) {
            const auto requirement = requirements.constFind(held.key());
            if (requirement == requirements.constEnd() || !held->isValid() || *held <= today || *held > last)
                continue;
            const CertType type = types.value(held.key());
            const CEProgress progress
                = CEProgress::count(*requirement, CEWindow::of(*held, type.cycle, medic.lastRecert), medic.ceus);
            if (progress.met())
                continue;
            ComplianceRow row = base;
            row.problem = ComplianceRow::Problem::CEShort;
            row.certName = type.name;
            row.expires = *held;
            row.progress = progress;
            rows->append(row);
        }
    }

    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(rows->begin(), rows->end(), [&collator](const ComplianceRow &a, const ComplianceRow &b) {
        if (a.site.isEmpty() != b.site.isEmpty())
            return b.site.isEmpty();
        if (const int c = collator.compare(a.site, b.site))
            return c < 0;
        if (const int c = collator.compare(a.name, b.name))
            return c < 0;
        if (const int c = a.medicNum.compare(b.medicNum))
            return c < 0;
        if (const int c = collator.compare(a.certName, b.certName))
            return c < 0;
        return int(a.problem) < int(b.problem);
    });
    return true;
}

} // namespace ComplianceQuery

bool MedicCEProgress::forMedic(const QSqlDatabase &db, const QString &medicNum, QList<MedicCEProgress> *out,
                               QString *error)
{
    out->clear();
    const Dialect &dialect = Dialect::forDatabase(db);
    QHash<int, CERequirement> requirements;
    if (!CERequirementStore::loadAll(db, &requirements, error))
        return false;
    if (requirements.isEmpty())
        return true;
    const QVariantMap medicParam{{QStringLiteral("medic"), medicNum}};
    QSqlQuery q(db);
    if (!exec(q, QStringLiteral("SELECT LastStateRecertDate FROM Medics WHERE MedicNum = :medic"), medicParam, error))
        return false;
    Medic medic;
    medic.number = medicNum;
    if (q.next())
        medic.lastRecert = dayOf(dialect, q.value(0));
    QHash<QString, Medic *> one{{medicNum, &medic}};
    if (!ceusOf(db, QStringLiteral(" WHERE MedicNum = :medic"), medicParam, one, error))
        return false;
    if (!exec(q,
              QStringLiteral("SELECT MedicXCert.CertID, Certs.CertName, Certs.RenewalCycle, MedicXCert.Expires "
                             "FROM MedicXCert INNER JOIN Certs ON Certs.CertID = MedicXCert.CertID "
                             "WHERE MedicXCert.MedicNum = :medic AND MedicXCert.Expires IS NOT NULL "
                             "ORDER BY Certs.CertName"),
              medicParam, error))
        return false;
    while (q.next()) {
        const auto requirement = requirements.constFind(q.value(0).toInt());
        if (requirement == requirements.constEnd())
            continue;
        const QDate expires = dayOf(dialect, q.value(3));
        out->append(
            {q.value(1).toString(), expires,
             CEProgress::count(*requirement, CEWindow::of(expires, q.value(2).toInt(), medic.lastRecert), medic.ceus)});
    }
    return true;
}

QStringList MedicCEProgress::lines(const QList<MedicCEProgress> &progress)
{
    QStringList out;
    for (const MedicCEProgress &p : progress)
        out << p.progress.text(p.certName);
    return out;
}

QHash<QString, QStringList> MedicCEProgress::reportLines(const QSqlDatabase &db, const QString &medicNum,
                                                         QString *error)
{
    QList<MedicCEProgress> progress;
    if (!forMedic(db, medicNum, &progress, error))
        return {};
    return {{medicNum, lines(progress)}};
}

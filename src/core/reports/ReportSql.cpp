#include "core/reports/ReportSql.h"

#include "core/common/TextRules.h"
#include "core/data/BoundSql.h"
#include "core/data/Dialect.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QDateTime midnight(const QDate &day)
{
    return QDateTime(day, QTime(0, 0));
}

// The original's Sites RIGHT JOIN (medics with certifications LEFT JOIN their
// sites) keeps every certification row, with a null site for a medic on none;
// that null site sorts first on both engines.
QString query(const QString &extraColumns, const QString &where)
{
    return QStringLiteral("SELECT Sites.SiteName, Medics.MedicNum, Certs.CertName, MedicXCert.Expires, "
                          "CASE WHEN MedicXCert.Expires <= :today THEN 'Expired' ELSE 'Current' END AS Exp, "
                          "CASE WHEN Certs.Required THEN 'Required' ELSE '        ' END AS Req, "
                          "COALESCE(Medics.FIRSTNAME, '') || ' ' || COALESCE(Medics.Middle, '') || ' ' || "
                          "COALESCE(Medics.LASTNAME, '') AS FullName, ")
           + extraColumns
           + QStringLiteral("Certs.Required, Certs.CertID FROM Medics "
                            "INNER JOIN MedicXCert ON Medics.MedicNum = MedicXCert.MedicNum "
                            "INNER JOIN Certs ON Certs.CertID = MedicXCert.CertID "
                            "LEFT JOIN MedicXSite ON Medics.MedicNum = MedicXSite.MedicNum "
                            "LEFT JOIN Sites ON Sites.SiteID = MedicXSite.SiteID ")
           + where + QStringLiteral(" ORDER BY Sites.SiteName NULLS FIRST, Medics.MedicNum, Certs.CertName");
}

const QStringList dateColumns{QStringLiteral("expires"), QStringLiteral("dob"), QStringLiteral("hiredate"),
                              QStringLiteral("releasedate"), QStringLiteral("initialcertdate")};

} // namespace

namespace ReportSql {

Where build(const Criteria &criteria)
{
    Where where;
    QString &text = where.text;
    if (criteria.requiredOnly) {
        TextRules::appendAnd(text, QStringLiteral("Certs.Required = :required"));
        where.params.insert(QStringLiteral("required"), true);
    } else if (criteria.certName != AllCerts) {
        text = QStringLiteral(" Certs.CertName = :certName ");
        where.params.insert(QStringLiteral("certName"), criteria.certName);
    }
    switch (criteria.dates) {
    case Dates::All:
        break;
    case Dates::PriorToToday:
        TextRules::appendAnd(text, QStringLiteral("MedicXCert.Expires <= :today"));
        break;
    case Dates::AfterToday:
        TextRules::appendAnd(text, QStringLiteral("MedicXCert.Expires > :today"));
        break;
    case Dates::Range:
        where.refused = criteria.from > criteria.to;
        TextRules::appendAnd(text, QStringLiteral("MedicXCert.Expires >= :fromDate AND MedicXCert.Expires <= :toDate"));
        where.params.insert(QStringLiteral("fromDate"), midnight(criteria.from));
        where.params.insert(QStringLiteral("toDate"), midnight(criteria.to));
        break;
    case Dates::Unknown:
        where.unknownDate = true;
        break;
    }
    if (!text.isEmpty())
        text.prepend(QStringLiteral(" WHERE "));
    return where;
}

Where oneMedic(const QString &medicNumber)
{
    Where where;
    where.text = QStringLiteral(" where Medics.MedicNum = :medicNum");
    where.params.insert(QStringLiteral("medicNum"), medicNumber);
    return where;
}

QString reportQuery(const QString &where)
{
    return query(QString(), where);
}

QString detailQuery(const QString &where)
{
    return query(QStringLiteral("CASE WHEN Medics.Status = 1 THEN 'Full Time' ELSE 'Per Diem' END AS stringStatus, "
                                "Medics.ADDRESS AS Address, Medics.CITY AS City, Medics.STATE AS State, "
                                "Medics.ZIP AS Zip, Medics.Homephone, Medics.WorkPhone, Medics.CellPhone, "
                                "Medics.PagerNum, Medics.email, Medics.DOB, Medics.SSN4, Medics.Notes, "
                                "Medics.HireDate, Medics.ReleaseDate, Medics.InitialCertDate, "),
                 where);
}

QVariantMap bindings(const Where &where, const QDate &today)
{
    QVariantMap params = where.params;
    params.insert(QStringLiteral("today"), midnight(today));
    return params;
}

QStringList certNames(const QSqlDatabase &db, QString *error)
{
    QStringList names;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("Select CertID, CertName FROM Certs Order BY CertName"))) {
        if (error)
            *error = q.lastError().text();
        return names;
    }
    while (q.next())
        names.append(q.value(1).toString());
    return names;
}

bool load(const QSqlDatabase &db, const QString &sql, const QVariantMap &params, VariantRows *rows, QString *error)
{
    const Dialect &dialect = Dialect::forDatabase(db);
    QVariantMap bound;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        bound.insert(it.key(), dialect.paramValue(it.value()));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!BoundSql::exec(q, sql, bound)) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    const QSqlRecord record = q.record();
    QStringList names;
    QList<int> kinds; // 0 plain, 1 date, 2 yes/no
    for (int i = 0; i < record.count(); ++i) {
        const QString name = record.fieldName(i);
        names.append(name);
        const QString lower = name.toLower();
        kinds.append(dateColumns.contains(lower) ? 1 : lower == QLatin1String("required") ? 2 : 0);
    }
    while (q.next()) {
        QVariantMap row;
        for (int i = 0; i < names.size(); ++i) {
            const QVariant v = q.value(i);
            row.insert(names[i], kinds[i] == 1   ? dialect.fromDb(v, FieldKind::DateTime)
                                 : kinds[i] == 2 ? dialect.fromDb(v, FieldKind::YesNo)
                                                 : v);
        }
        rows->append(row);
    }
    return true;
}

} // namespace ReportSql

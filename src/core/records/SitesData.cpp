#include "core/records/SitesData.h"

#include "core/data/BoundSql.h"
#include "core/data/DataRules.h"
#include "core/data/TDM.h"

#include <QSqlError>
#include <QSqlQuery>

#include <tuple>

SitesData::SitesData(TDM &dm, QObject *parent)
    : QObject(parent), ADOTableSites(new DataSet(dm.ADOConnection(), this)), m_dm(dm)
{
    ADOTableSites->setObjectName(QStringLiteral("ADOTableSites"));
    ADOTableSites->setTable(QStringLiteral("Sites"), QStringLiteral("SiteID"));
}

SitesData::~SitesData() = default;

bool SitesData::fail(const DbError &error)
{
    m_lastError = error;
    return false;
}

bool SitesData::open()
{
    m_lastError = DbError();
    if (!ADOTableSites->isActive() && !ADOTableSites->open())
        return fail(ADOTableSites->lastError());
    configureFields();
    return true;
}

void SitesData::configureFields()
{
    const QList<std::tuple<const char *, QString, int>> shown{{"Site", QStringLiteral("Site"), 6},
                                                              {"SiteName", QStringLiteral("Name"), 25},
                                                              {"SupervisorFirst", QStringLiteral("Super. First"), 8},
                                                              {"SupervisorMiddle", QStringLiteral("Super.Middle"), 2},
                                                              {"SupervisorLast", QStringLiteral("Super. Last"), 9},
                                                              {"SiteAddress", QStringLiteral("Address"), 20},
                                                              {"SiteCity", QStringLiteral("City"), 18},
                                                              {"SiteState", QStringLiteral("State"), 4},
                                                              {"phone", QStringLiteral("Phone"), 12},
                                                              {"SiteZip", QStringLiteral("Zip"), 6},
                                                              {"email", QStringLiteral("Email"), 25}};
    for (const auto &[name, label, width] : shown) {
        if (Field *f = ADOTableSites->findField(QString::fromLatin1(name))) {
            f->setLabel(label);
            f->setDisplayWidth(width);
        }
    }
    if (Field *id = ADOTableSites->findField(QStringLiteral("SiteID"))) {
        id->setVisible(false);
        id->setReadOnly(true);
    }
}

void SitesData::nullOptionalFields()
{
    for (const char *name : {"email", "phone", "SiteState", "SiteZip", "SupervisorMiddle"})
        DataRules::nullIfEmpty(ADOTableSites->fieldByName(QString::fromLatin1(name)));
}

int SitesData::linkedMedicCount(const QVariant &siteId)
{
    QSqlQuery q(m_dm.ADOConnection());
    if (!BoundSql::exec(q, QStringLiteral("SELECT COUNT(*) FROM MedicXSite WHERE SiteID = :SiteID"),
                        QVariantMap{{QStringLiteral("SiteID"), siteId}})
        || !q.next()) {
        fail(DbError::fromSqlError(q.lastError(), m_dm.ADOConnection()));
        return -1;
    }
    return q.value(0).toInt();
}

std::optional<QString> SitesData::siteWithCode(const QString &code, const QVariant &siteId)
{
    QSqlQuery q(m_dm.ADOConnection());
    QVariantMap params{{QStringLiteral("Site"), code}};
    QString sql = QStringLiteral("SELECT SiteName FROM Sites WHERE UPPER(Site) = UPPER(:Site)");
    // A row being inserted has no key yet.
    if (!siteId.isNull()) {
        sql += QStringLiteral(" AND SiteID <> :SiteID");
        params.insert(QStringLiteral("SiteID"), siteId);
    }
    if (!BoundSql::exec(q, sql + QStringLiteral(" ORDER BY SiteID"), params)) {
        fail(DbError::fromSqlError(q.lastError(), m_dm.dialect()));
        return std::nullopt;
    }
    if (!q.next())
        return QString();
    // A site whose name is empty is still a site.
    const QString name = q.value(0).toString();
    return name.isEmpty() ? QStringLiteral("(no name)") : name;
}

QString SitesData::duplicateCodeMessage(const QString &code, const QString &otherSite)
{
    return QStringLiteral("The site code %1 is already used by the site %2. Each site needs a code of its own.")
        .arg(code, otherSite);
}

QString SitesData::deleteQuestion(int medics, const QString &site)
{
    return QStringLiteral("There are/is %1 medic(s) working in %2. This action would delete all those information and "
                          "you would not be able to undo the changes. Would you like to delete this site?")
        .arg(QString::number(medics), site);
}

QStringList SitesData::mandatoryFields()
{
    return {QStringLiteral("Site"),           QStringLiteral("SiteName"),    QStringLiteral("SupervisorFirst"),
            QStringLiteral("SupervisorLast"), QStringLiteral("SiteAddress"), QStringLiteral("SiteCity"),
            QStringLiteral("SiteState"),      QStringLiteral("SiteZip")};
}

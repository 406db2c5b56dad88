#include "core/reminders/MedicSiteQuery.h"

#include <QSqlError>
#include <QSqlQuery>

MedicSiteQuery::MedicSiteQuery(const QSqlDatabase &db) : m_db(db) {}

QString MedicSiteQuery::sql()
{
    return QStringLiteral(
        "SELECT MedicXSite.MedicNum, Sites.SupervisorFirst, Sites.SupervisorMiddle, Sites.SupervisorLast, "
        "Sites.email\n"
        "FROM Sites RIGHT JOIN (Medics INNER JOIN MedicXSite ON Medics.MedicNum = MedicXSite.MedicNum) "
        "ON Sites.SiteID = MedicXSite.SiteID ORDER BY MedicXSite.MedicNum, MedicXSite.SiteID");
}

bool MedicSiteQuery::reopen()
{
    m_lastError = DbError();
    m_links.clear();
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(sql())) {
        m_lastError = DbError::fromSqlError(query.lastError(), m_db);
        return false;
    }
    while (query.next()) {
        const QString supervisor = query.value(1).toString() + QLatin1Char(' ') + query.value(2).toString()
                                   + QLatin1Char(' ') + query.value(3).toString();
        // Medic numbers match as the database compares texts: whatever the case.
        m_links[query.value(0).toString().toCaseFolded()].append({supervisor, query.value(4).toString()});
    }
    if (query.lastError().isValid()) {
        m_lastError = DbError::fromSqlError(query.lastError(), m_db);
        m_links.clear();
        return false;
    }
    return true;
}

QList<MedicSiteQuery::Link> MedicSiteQuery::linksOf(const QString &medicNum) const
{
    return m_links.value(medicNum.toCaseFolded());
}

QString MedicSiteQuery::siteEmails(const QString &medicNum) const
{
    QStringList emails;
    for (const Link &link : linksOf(medicNum))
        if (!link.email.isEmpty())
            emails << link.email;
    return emails.join(QLatin1Char(';'));
}

QList<MailMessage::Address> MedicSiteQuery::supervisorCopies(const QString &medicNum) const
{
    QList<MailMessage::Address> copies;
    for (const Link &link : linksOf(medicNum))
        if (!link.email.isEmpty())
            copies.append({link.supervisor, link.email});
    return copies;
}

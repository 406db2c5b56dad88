#pragma once

#include "core/data/DbError.h"
#include "core/mail/MailMessage.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The medic–site query qMedics_Site: every link between a medic and a site
// with the site's supervisor and e-mail address, read at once into a static
// snapshot. reopen() reads it again, so the e-mail step of a run sees the site
// links as they are after the work table was filled. The lookups take a
// medic's links in the query's order: by site.
class MedicSiteQuery
{
public:
    explicit MedicSiteQuery(const QSqlDatabase &db);

    static QString sql();

    bool reopen();
    DbError lastError() const { return m_lastError; }

    // The medic's site addresses that are not empty, joined with ";".
    QString siteEmails(const QString &medicNum) const;
    // One entry per site with an address: the address and the supervisor's
    // first, middle and last name with one blank between each (kept when a
    // part is empty).
    QList<MailMessage::Address> supervisorCopies(const QString &medicNum) const;

private:
    struct Link
    {
        QString supervisor;
        QString email;
    };
    QList<Link> linksOf(const QString &medicNum) const;

    QSqlDatabase m_db;
    QHash<QString, QList<Link>> m_links;
    DbError m_lastError;
};

#pragma once

#include <optional>

#include "core/data/DataSet.h"
#include "core/data/DbError.h"

#include <QObject>

class TDM;

// The data sets of the sites window: the sites in SiteID order and the count
// of medics working at a site.
class SitesData : public QObject
{
    Q_OBJECT
public:
    explicit SitesData(TDM &dm, QObject *parent = nullptr);
    ~SitesData() override;

    bool open();
    DbError lastError() const { return m_lastError; }

    // The medics linked to the site, counted afresh; -1 (lastError set) when the count fails.
    int linkedMedicCount(const QVariant &siteId);
    // The name of another site (not `siteId`) with the same code, case aside; empty when there is none.
    // Nothing (lastError set) when the look-up fails.
    std::optional<QString> siteWithCode(const QString &code, const QVariant &siteId);
    static QString duplicateCodeMessage(const QString &code, const QString &otherSite);
    // Empty optional texts become null, so an empty value is always stored as null.
    void nullOptionalFields();

    // The question before a site that medics work at is deleted.
    static QString deleteQuestion(int medics, const QString &site);
    // The fields a save needs, in the order they are checked.
    static QStringList mandatoryFields();

    DataSet *const ADOTableSites;

private:
    void configureFields();
    bool fail(const DbError &error);

    TDM &m_dm;
    DbError m_lastError;
};

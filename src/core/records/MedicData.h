#pragma once

#include "core/data/DataSet.h"
#include "core/data/DbError.h"
#include "core/records/MedicSql.h"

#include <QObject>

class Clock;
class TDM;

// The data sets of the medic window: the medics, the "Find by" list, the
// current medic's sites, certifications and CEU summary, and the lookup
// tables behind them. The detail sets follow ADOQueryMedic's current row.
class MedicData : public QObject
{
    Q_OBJECT
public:
    MedicData(TDM &dm, const Clock &clock, QObject *parent = nullptr);
    ~MedicData() override;

    // Opens everything, the site list read-only; false with lastError().
    bool open();
    void close();
    DbError lastError() const { return m_lastError; }

    // The current medic exists (saved or being inserted).
    bool hasMedic() const;
    // Saved site rows of the current medic (a row being inserted does not count).
    int siteCount() const;
    // The row's site code, "" for none.
    QString currentSite() const;
    bool isCurrentSiteMain() const;

    MedicSql::FindBy findBy() const { return m_findBy; }
    // Reopens the "Find by" list in the order of the chosen column.
    bool setFindBy(MedicSql::FindBy by);
    // The drop-down's key column for the current choice.
    QString findByKey() const;

    MedicSql::Show show() const { return m_show; }
    // Replaces both certification queries and reopens them.
    bool setShow(MedicSql::Show show);

    // Close, switch and reopen the site list; false when the reopen failed.
    bool setSitesWritable(bool writable);
    bool sitesWritable() const;

    // Saves the current site row with "main" ticked and clears the medic's
    // other main rows in the same transaction, so the table never holds two
    // main sites or none. A refused row save is reported through the site
    // list's postError; *error gets what failed.
    bool makeCurrentSiteMain(DbError *error = nullptr);

    bool requeryMnum();
    bool requerySites();
    // Also renews "today" of both lists.
    bool requeryCerts();
    bool requeryCEUs();
    // The sum of "Total Hours" of the category summary.
    double totalCEUs();

    DataSet *const ADOQueryMedic;
    DataSet *const ADOQueryMnum;
    DataSet *const ADOTableSites;
    DataSet *const ADOTableMedicXSite;
    DataSet *const ADOTableCerts;
    DataSet *const ADOQueryCurrentCerts;
    DataSet *const ADOQueryODue;
    DataSet *const ADOQueryCategorySumary;
    DataSet *const ADOQueryClasses;

private:
    bool openSet(DataSet *set);
    void setToday();
    void configureFields();
    bool fail(const DbError &error);

    TDM &m_dm;
    const Clock &m_clock;
    MedicSql::FindBy m_findBy = MedicSql::FindBy::Id;
    MedicSql::Show m_show = MedicSql::Show::RequiredOnly;
    DbError m_lastError;
};

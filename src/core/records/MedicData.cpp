#include "core/records/MedicData.h"

#include "core/common/Clock.h"
#include "core/data/ChangeLog.h"
#include "core/data/TDM.h"
#include "core/data/WriteTransaction.h"

#include <QDateTime>

#include <tuple>

namespace {

DataSet *makeSet(TDM &dm, QObject *parent, const char *name)
{
    auto *set = new DataSet(dm.ADOConnection(), parent);
    set->setObjectName(QString::fromLatin1(name));
    return set;
}

void label(DataSet *set, const char *field, const QString &text)
{
    if (Field *f = set->findField(QString::fromLatin1(field)))
        f->setLabel(text);
}

} // namespace

MedicData::MedicData(TDM &dm, const Clock &clock, QObject *parent)
    : QObject(parent), ADOQueryMedic(makeSet(dm, this, "ADOQueryMedic")),
      ADOQueryMnum(makeSet(dm, this, "ADOQueryMnum")), ADOTableSites(makeSet(dm, this, "ADOTableSites")),
      ADOTableMedicXSite(makeSet(dm, this, "ADOTableMedicXSite")), ADOTableCerts(makeSet(dm, this, "ADOTableCerts")),
      ADOQueryCurrentCerts(makeSet(dm, this, "ADOQueryCurrentCerts")), ADOQueryODue(makeSet(dm, this, "ADOQueryODue")),
      ADOQueryCategorySumary(makeSet(dm, this, "ADOQueryCategorySumary")),
      ADOQueryClasses(makeSet(dm, this, "ADOQueryClasses")), m_dm(dm), m_clock(clock)
{
    ADOQueryMedic->setSql(MedicSql::medicQuery());
    ADOQueryMedic->setUpdateTable(QStringLiteral("Medics"), {QStringLiteral("MedicNum")});
    connect(ADOQueryMedic, &DataSet::newRecord, this,
            [this] { ADOQueryMedic->fieldByName(QStringLiteral("Status")).setValue(1); });

    ADOQueryMnum->setSql(MedicSql::findByQuery(m_findBy));
    ADOQueryMnum->setReadOnly(true);

    ADOTableSites->setTable(QStringLiteral("Sites"), QStringLiteral("Site"));
    ADOTableSites->setReadOnly(true);

    ADOTableMedicXSite->setTable(QStringLiteral("MedicXSite"), QStringLiteral("MedicNum, SiteID"));
    ADOTableMedicXSite->setMaster(ADOQueryMedic, {QStringLiteral("MedicNum")}, {QStringLiteral("MedicNum")});
    ADOTableMedicXSite->setReadOnly(true);
    ADOTableMedicXSite->addLookupField(QStringLiteral("Site"), Field::LookupDef{{QStringLiteral("SiteID")},
                                                                                ADOTableSites,
                                                                                {QStringLiteral("SiteID")},
                                                                                QStringLiteral("Site")});
    connect(ADOTableMedicXSite, &DataSet::newRecord, this,
            [this] { ADOTableMedicXSite->fieldByName(QStringLiteral("main")).setValue(false); });

    ADOTableCerts->setTable(QStringLiteral("Certs"), QStringLiteral("CertName"));
    ADOTableCerts->setReadOnly(true);

    const Field::LookupDef certName{
        {QStringLiteral("CertID")}, ADOTableCerts, {QStringLiteral("CertID")}, QStringLiteral("CertName")};
    for (auto [set, list, lookup] : {std::tuple{ADOQueryCurrentCerts, MedicSql::CertList::Current, "CertCurrent"},
                                     std::tuple{ADOQueryODue, MedicSql::CertList::OverDue, "CertODue"}}) {
        set->setSql(MedicSql::certQuery(m_show, list));
        set->setMaster(ADOQueryMedic, {QStringLiteral("MedicNum")}, {QStringLiteral("MedicNum")});
        set->setParam(QStringLiteral("required"), true);
        set->setReadOnly(true);
        set->addLookupField(QString::fromLatin1(lookup), certName).setLabel(QStringLiteral("Cert"));
    }

    const QStringList ceuLink{QStringLiteral("MedicNum"), QStringLiteral("LastStateRecertDate")};
    ADOQueryCategorySumary->setSql(MedicSql::categorySummaryQuery());
    ADOQueryCategorySumary->setMaster(ADOQueryMedic, ceuLink, ceuLink);
    ADOQueryCategorySumary->setReadOnly(true);
    ADOQueryClasses->setSql(MedicSql::classesQuery());
    ADOQueryClasses->setMaster(ADOQueryMedic, ceuLink, ceuLink);
    ADOQueryClasses->setReadOnly(true);
}

MedicData::~MedicData() = default;

bool MedicData::fail(const DbError &error)
{
    m_lastError = error;
    return false;
}

bool MedicData::openSet(DataSet *set)
{
    return set->open() || fail(set->lastError());
}

void MedicData::setToday()
{
    const QDateTime today(m_clock.today(), QTime(0, 0));
    ADOQueryCurrentCerts->setParam(QStringLiteral("today"), today);
    ADOQueryODue->setParam(QStringLiteral("today"), today);
}

bool MedicData::open()
{
    m_lastError = DbError();
    setToday();
    ADOTableMedicXSite->setReadOnly(true);
    // Lookup sources before the sets that show them; the master before its
    // details so they are read once, for its first row.
    for (DataSet *set : {ADOTableSites, ADOTableCerts, ADOQueryMnum, ADOQueryMedic, ADOTableMedicXSite,
                         ADOQueryCurrentCerts, ADOQueryODue, ADOQueryCategorySumary, ADOQueryClasses})
        if (!openSet(set))
            return false;
    configureFields();
    return true;
}

void MedicData::close()
{
    for (DataSet *set : {ADOQueryMedic, ADOQueryMnum, ADOTableMedicXSite, ADOQueryCurrentCerts, ADOQueryODue,
                         ADOQueryCategorySumary, ADOQueryClasses, ADOTableSites, ADOTableCerts})
        set->close();
}

void MedicData::configureFields()
{
    label(ADOQueryMedic, "MedicNum", QStringLiteral("Medic Number"));
    label(ADOQueryMedic, "LASTNAME", QStringLiteral("Last Name"));
    label(ADOQueryMedic, "FIRSTNAME", QStringLiteral("First Name"));
    label(ADOQueryMedic, "Middle", QStringLiteral("Middle"));
    label(ADOQueryMedic, "ADDRESS", QStringLiteral("Adress"));
    label(ADOQueryMedic, "CITY", QStringLiteral("City"));
    label(ADOQueryMedic, "STATE", QStringLiteral("State"));
    label(ADOQueryMedic, "ZIP", QStringLiteral("Zip"));

    label(ADOTableMedicXSite, "Site", QStringLiteral("Site"));
    label(ADOTableMedicXSite, "main", QStringLiteral("Main"));
    if (Field *f = ADOTableMedicXSite->findField(QStringLiteral("Site")))
        f->setDisplayWidth(8);
    for (const char *hidden : {"MedicNum", "SiteID"})
        if (Field *f = ADOTableMedicXSite->findField(QString::fromLatin1(hidden)))
            f->setVisible(false);

    for (DataSet *set : {ADOQueryCurrentCerts, ADOQueryODue}) {
        label(set, "Instructor", QStringLiteral("Instr"));
        label(set, "CertNum", QStringLiteral("Cert Number"));
        label(set, "SentAt", QStringLiteral("Reminded"));
        for (const char *hidden : {"MedicNum", "CertID", "Required"})
            if (Field *f = set->findField(QString::fromLatin1(hidden)))
                f->setVisible(false);
    }
    label(ADOQueryCategorySumary, "CatName", QStringLiteral("Category"));
    label(ADOQueryClasses, "DateCompleted", QStringLiteral("Date Completed"));
    label(ADOQueryClasses, "CatName", QStringLiteral("Category Name"));
}

bool MedicData::hasMedic() const
{
    return ADOQueryMedic->isActive() && !ADOQueryMedic->isEmpty();
}

int MedicData::siteCount() const
{
    const int rows = ADOTableMedicXSite->recordCount();
    return ADOTableMedicXSite->state() == DataSet::State::Insert ? rows - 1 : rows;
}

QString MedicData::currentSite() const
{
    return ADOTableMedicXSite->fieldByName(QStringLiteral("Site")).asString();
}

bool MedicData::isCurrentSiteMain() const
{
    return ADOTableMedicXSite->fieldByName(QStringLiteral("main")).value().toBool();
}

QString MedicData::findByKey() const
{
    return m_findBy == MedicSql::FindBy::Id ? QStringLiteral("MedicNum") : QStringLiteral("LASTNAME");
}

bool MedicData::setFindBy(MedicSql::FindBy by)
{
    m_findBy = by;
    ADOQueryMnum->close();
    ADOQueryMnum->setSql(MedicSql::findByQuery(by));
    return openSet(ADOQueryMnum);
}

bool MedicData::setShow(MedicSql::Show show)
{
    m_show = show;
    for (auto [set, list] : {std::pair{ADOQueryCurrentCerts, MedicSql::CertList::Current},
                             std::pair{ADOQueryODue, MedicSql::CertList::OverDue}}) {
        set->close();
        set->setSql(MedicSql::certQuery(show, list));
        if (!openSet(set))
            return false;
    }
    configureFields();
    return true;
}

bool MedicData::sitesWritable() const
{
    return !ADOTableMedicXSite->isReadOnly();
}

bool MedicData::setSitesWritable(bool writable)
{
    ADOTableMedicXSite->close();
    ADOTableMedicXSite->setReadOnly(!writable);
    return openSet(ADOTableMedicXSite);
}

bool MedicData::makeCurrentSiteMain(DbError *error)
{
    DataSet *sites = ADOTableMedicXSite;
    WriteTransaction txn(m_dm.ADOConnection());
    auto failed = [&](const DbError &e) {
        txn.rollback();
        m_dm.setLastProviderError(e);
        if (error)
            *error = e;
        return fail(e);
    };
    if (!txn.isActive())
        return failed(txn.error());
    Field &main = sites->fieldByName(QStringLiteral("main"));
    if (!main.setValue(true))
        return failed(sites->lastError());
    const QVariantMap params{{QStringLiteral("MedicNum"), sites->value(QStringLiteral("MedicNum"))},
                             {QStringLiteral("SiteID"), sites->value(QStringLiteral("SiteID"))}};
    if (!sites->post())
        return failed(sites->lastError());
    DbError updateError;
    if (!ChangeLog::execute(m_dm.ADOConnection(), QStringLiteral("MedicXSite"), MedicSql::clearOtherMainSites(),
                            {{QStringLiteral("no"), m_dm.dialect().toDb(false, FieldKind::YesNo)},
                             {QStringLiteral("MedicNum"), params.value(QStringLiteral("MedicNum"))},
                             {QStringLiteral("SiteID"), params.value(QStringLiteral("SiteID"))}},
                            MedicSql::otherSitesOfMedic(), &updateError)) {
        failed(updateError);
        requerySites();
        return false;
    }
    if (!txn.commit()) {
        failed(txn.error());
        requerySites();
        return false;
    }
    return requerySites();
}

bool MedicData::requeryMnum()
{
    return ADOQueryMnum->requery() || fail(ADOQueryMnum->lastError());
}

bool MedicData::requerySites()
{
    return (ADOTableSites->requery() || fail(ADOTableSites->lastError()))
           && (ADOTableMedicXSite->requery() || fail(ADOTableMedicXSite->lastError()));
}

bool MedicData::requeryCerts()
{
    setToday();
    return (ADOTableCerts->requery() || fail(ADOTableCerts->lastError()))
           && (ADOQueryCurrentCerts->requery() || fail(ADOQueryCurrentCerts->lastError()))
           && (ADOQueryODue->requery() || fail(ADOQueryODue->lastError()));
}

bool MedicData::requeryCEUs()
{
    return (ADOQueryClasses->requery() || fail(ADOQueryClasses->lastError()))
           && (ADOQueryCategorySumary->requery() || fail(ADOQueryCategorySumary->lastError()));
}

double MedicData::totalCEUs()
{
    if (!ADOQueryCategorySumary->isActive())
        openSet(ADOQueryCategorySumary);
    const Field *hours = ADOQueryCategorySumary->findField(QStringLiteral("Total Hours"));
    if (!hours)
        return 0.0;
    double total = 0.0;
    for (int row = 0; row < ADOQueryCategorySumary->recordCount(); ++row)
        total += ADOQueryCategorySumary->valueAt(row, hours->index()).toDouble();
    return total;
}

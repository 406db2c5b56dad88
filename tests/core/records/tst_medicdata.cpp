#include "EngineTest.h"
#include "MedicFixture.h"
#include "core/common/Clock.h"
#include "core/data/Dialect.h"
#include "core/records/MedicData.h"
#include "core/records/MedicRules.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const QDate today(2026, 3, 10);

QStringList column(DataSet *set, const QString &field)
{
    QStringList out;
    const Field *f = set->findField(field);
    for (int row = 0; f && row < set->recordCount(); ++row)
        out << set->textAt(row, f->index());
    return out;
}

} // namespace

class TestMedicData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init() { SKIP_UNAVAILABLE_ENGINE(); }
    void certLists_data();
    void certLists();
    void certListsFollowTheMedic();
    void certListsShowTheLastReminder();
    void ceuSummary_data();
    void ceuSummary();
    void findByLists();
    void makeMainLeavesExactlyOneMainRow();
    void makeMainRefusedRowChangesNothing();
    void duplicatesAreReportedAs3022();
    void siteListWritableOnlyWhenAsked();
};

void TestMedicData::certLists_data()
{
    QTest::addColumn<int>("expiresIn"); // days from today; 9999: no expiry date
    QTest::addColumn<bool>("required");
    QTest::addColumn<bool>("showAll");
    QTest::addColumn<QString>("list"); // "current", "overdue" or ""

    QTest::newRow("expires today") << 0 << true << false << "overdue";
    QTest::newRow("expires tomorrow") << 1 << true << false << "current";
    QTest::newRow("expired last year") << -365 << true << false << "overdue";
    QTest::newRow("not required, required only") << 30 << false << false << "";
    QTest::newRow("not required, all") << 30 << false << true << "current";
    QTest::newRow("not required overdue, all") << -3 << false << true << "overdue";
    QTest::newRow("no expiry, required only") << 9999 << true << false << "";
    QTest::newRow("no expiry, all") << 9999 << true << true << "";
}

void TestMedicData::certLists()
{
    QFETCH(int, expiresIn);
    QFETCH(bool, required);
    QFETCH(bool, showAll);
    QFETCH(QString, list);

    MedicFixture fx(EngineTest::engine());
    fx.addMedic("M1", "Ann", "Adams");
    const int cert = fx.addCert("CPR", required);
    fx.holds("M1", cert, expiresIn == 9999 ? QDate() : today.addDays(expiresIn));
    FixedClock clock(QDateTime(today, QTime(15, 30)));
    MedicData data(fx.dm(), clock);
    QVERIFY2(data.open(), qPrintable(data.lastError().description));
    if (showAll)
        QVERIFY(data.setShow(MedicSql::Show::All));
    QCOMPARE(data.ADOQueryCurrentCerts->recordCount(), list == "current" ? 1 : 0);
    QCOMPARE(data.ADOQueryODue->recordCount(), list == "overdue" ? 1 : 0);
    if (list == "current")
        QCOMPARE(data.ADOQueryCurrentCerts->value("CertCurrent").toString(), QString("CPR"));
    if (list == "overdue")
        QCOMPARE(data.ADOQueryODue->value("CertODue").toString(), QString("CPR"));
}

void TestMedicData::certListsFollowTheMedic()
{
    MedicFixture fx(EngineTest::engine());
    fx.addMedic("M1", "Ann", "Adams");
    fx.addMedic("M2", "Bob", "Brown");
    const int cpr = fx.addCert("CPR", true), acls = fx.addCert("ACLS", true), pals = fx.addCert("PALS", true);
    fx.holds("M1", cpr, today.addDays(40));
    fx.holds("M1", acls, today.addDays(5));
    fx.holds("M2", pals, today.addDays(-5));
    FixedClock clock(today);
    MedicData data(fx.dm(), clock);
    QVERIFY(data.open());
    QCOMPARE(data.ADOQueryMedic->value("MedicNum").toString(), QString("M1"));
    // Earliest expiry first.
    QCOMPARE(column(data.ADOQueryCurrentCerts, "CertCurrent"), QStringList({"ACLS", "CPR"}));
    QVERIFY(data.ADOQueryODue->isEmpty());
    QVERIFY(data.ADOQueryMedic->next());
    QVERIFY(data.ADOQueryCurrentCerts->isEmpty());
    QCOMPARE(column(data.ADOQueryODue, "CertODue"), QStringList({"PALS"}));

    // A new day moves a certification over once the lists are re-queried.
    QVERIFY(data.ADOQueryMedic->first());
    clock.set(today.addDays(5));
    QVERIFY(data.requeryCerts());
    QCOMPARE(column(data.ADOQueryODue, "CertODue"), QStringList({"ACLS"}));
}

void TestMedicData::certListsShowTheLastReminder()
{
    MedicFixture fx(EngineTest::engine());
    fx.addMedic("M1", "Ann", "Adams");
    fx.addMedic("M2", "Bob", "Brown");
    const int cpr = fx.addCert("CPR", true), acls = fx.addCert("ACLS", true);
    fx.holds("M1", cpr, today.addDays(40));
    fx.holds("M1", acls, today.addDays(-5));
    fx.holds("M2", cpr, today.addDays(40));
    const Dialect &dialect = Dialect::forDatabase(fx.db());
    // Two notices for M1's CPR, and one for M2's that must not show at M1.
    for (const auto &[medic, days] : {std::pair{"M1", -40}, std::pair{"M1", -10}, std::pair{"M2", -1}})
        fx.run("INSERT INTO ReminderLog (MedicNum, CertID, Band, Channel, RunID, SentAt) VALUES (?, ?, '31-60', "
               "'letter printed', 'r', ?)",
               {QString(medic), cpr, dialect.toDb(QDateTime(today.addDays(days), QTime(6, 30)), FieldKind::DateTime)});
    FixedClock clock(today);
    MedicData data(fx.dm(), clock);
    QVERIFY(data.open());
    QCOMPARE(data.ADOQueryCurrentCerts->value("SentAt").toDateTime(), QDateTime(today.addDays(-10), QTime(6, 30)));
    QVERIFY(data.ADOQueryODue->value("SentAt").isNull());
    QCOMPARE(data.ADOQueryCurrentCerts->findField("SentAt")->label(), QString("Reminded"));
    QVERIFY(data.setShow(MedicSql::Show::All));
    QCOMPARE(data.ADOQueryCurrentCerts->value("SentAt").toDateTime(), QDateTime(today.addDays(-10), QTime(6, 30)));
}

void TestMedicData::ceuSummary_data()
{
    QTest::addColumn<bool>("recertSet");
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QStringList>("classes");
    QTest::addColumn<QString>("total");
    QTest::newRow("since recert") << true << QStringList{"Airway", "Trauma"}
                                  << QStringList{"Burns", "CPR update", "Splints"} << "6.0";
    QTest::newRow("no recert date") << false << QStringList() << QStringList() << "0.0";
}

void TestMedicData::ceuSummary()
{
    QFETCH(bool, recertSet);
    QFETCH(QStringList, categories);
    QFETCH(QStringList, classes);
    QFETCH(QString, total);

    MedicFixture fx(EngineTest::engine());
    const QDate recert(2025, 6, 1);
    fx.addMedic("M1", "Ann", "Adams", QVariant(), recertSet ? QVariant(recert) : QVariant());
    fx.addMedic("M2", "Bob", "Brown", QVariant(), recert);
    const int airway = fx.addCategory("Airway"), trauma = fx.addCategory("Trauma");
    const int cpr = fx.addClass("CPR update", airway), burns = fx.addClass("Burns", trauma),
              splints = fx.addClass("Splints", trauma), old = fx.addClass("Old class", airway);
    fx.addCeu("M1", cpr, airway, 2, recert); // on the recert day counts
    fx.addCeu("M1", burns, trauma, 3, recert.addDays(30));
    fx.addCeu("M1", splints, trauma, 1, recert.addDays(60));
    fx.addCeu("M1", old, airway, 8, recert.addDays(-1));
    fx.addCeu("M2", cpr, airway, 5, recert.addDays(5));

    FixedClock clock(today);
    MedicData data(fx.dm(), clock);
    QVERIFY(data.open());
    QCOMPARE(column(data.ADOQueryCategorySumary, "CatName"), categories);
    QCOMPARE(column(data.ADOQueryClasses, "ClassTitle"), classes);
    QCOMPARE(MedicRules::formatTotalCEUs(data.totalCEUs()), total);
    if (recertSet) {
        QCOMPARE(column(data.ADOQueryCategorySumary, "Total Hours"), QStringList({"2", "4"}));
        QCOMPARE(data.ADOQueryCategorySumary->fieldByName("CatName").label(), QString("Category"));
    }
    QVERIFY(data.ADOQueryMedic->next());
    QCOMPARE(MedicRules::formatTotalCEUs(data.totalCEUs()), QString("5.0"));
}

void TestMedicData::findByLists()
{
    MedicFixture fx(EngineTest::engine());
    fx.addMedic("30", "Cy", "adams");
    fx.addMedic("10", "Di", "Carter");
    fx.addMedic("20", "Ed", "Baker");
    FixedClock clock(today);
    MedicData data(fx.dm(), clock);
    QVERIFY(data.open());
    // The medics themselves are in last-name order, case ignored.
    QCOMPARE(column(data.ADOQueryMedic, "LASTNAME"), QStringList({"adams", "Baker", "Carter"}));
    QCOMPARE(data.findByKey(), QString("MedicNum"));
    QCOMPARE(column(data.ADOQueryMnum, "MedicNum"), QStringList({"10", "20", "30"}));
    QVERIFY(data.setFindBy(MedicSql::FindBy::LastName));
    QCOMPARE(data.findByKey(), QString("LASTNAME"));
    QCOMPARE(column(data.ADOQueryMnum, "LASTNAME"), QStringList({"adams", "Baker", "Carter"}));
    QVERIFY(data.ADOQueryMedic->locate(data.findByKey(), "baker"));
    QCOMPARE(data.ADOQueryMedic->value("MedicNum").toString(), QString("20"));
}

void TestMedicData::makeMainLeavesExactlyOneMainRow()
{
    MedicFixture fx(EngineTest::engine());
    fx.addMedic("M'1", "Ann", "Adams"); // a quote in the number must not matter
    fx.addMedic("M2", "Bob", "Brown");
    const int a = fx.addSite("A"), b = fx.addSite("B"), c = fx.addSite("C");
    fx.link("M'1", a, true);
    fx.link("M'1", b, false);
    fx.link("M'1", c, true); // an old database may hold two
    fx.link("M2", a, true);
    FixedClock clock(today);
    MedicData data(fx.dm(), clock);
    QVERIFY(data.open());
    QVERIFY(data.setSitesWritable(true));
    QCOMPARE(data.siteCount(), 3);
    QVERIFY(data.ADOTableMedicXSite->locate("Site", "B"));
    QVERIFY(!data.isCurrentSiteMain());
    QVERIFY2(data.makeCurrentSiteMain(), qPrintable(data.lastError().description));

    QCOMPARE(fx.value("SELECT COUNT(*) FROM MedicXSite WHERE MedicNum = ? AND main = ?", {"M'1", fx.yes(true)}).toInt(),
             1);
    QCOMPARE(fx.value("SELECT SiteID FROM MedicXSite WHERE MedicNum = ? AND main = ?", {"M'1", fx.yes(true)}).toInt(),
             b);
    // Another medic's main site is left alone.
    QCOMPARE(fx.value("SELECT COUNT(*) FROM MedicXSite WHERE MedicNum = ? AND main = ?", {"M2", fx.yes(true)}).toInt(),
             1);
    // The list shows what the table holds, and no transaction is left open.
    QCOMPARE(column(data.ADOTableMedicXSite, "main"), QStringList({"False", "True", "False"}));
    QVERIFY(fx.dm().execute(fx.dialect().beginWrite()));
    QVERIFY(fx.dm().execute("COMMIT"));
}

void TestMedicData::makeMainRefusedRowChangesNothing()
{
    MedicFixture fx(EngineTest::engine());
    fx.addMedic("M1", "Ann", "Adams");
    const int a = fx.addSite("A"), b = fx.addSite("B");
    fx.link("M1", a, true);
    fx.link("M1", b, false);
    FixedClock clock(today);
    MedicData data(fx.dm(), clock);
    QVERIFY(data.open());
    QVERIFY(data.setSitesWritable(true));
    QVERIFY(data.ADOTableMedicXSite->locate("Site", "B"));
    // Another program removed the row meanwhile: the save finds nothing to update.
    fx.run("DELETE FROM MedicXSite WHERE SiteID = ?", {b});
    QSignalSpy errors(data.ADOTableMedicXSite, &DataSet::postError);
    QVERIFY(!data.makeCurrentSiteMain());
    QCOMPARE(errors.count(), 1);
    QCOMPARE(fx.value("SELECT main FROM MedicXSite WHERE SiteID = ?", {a}).toBool(), true);
    QVERIFY(fx.dm().execute(fx.dialect().beginWrite()));
    QVERIFY(fx.dm().execute("COMMIT"));
}

void TestMedicData::duplicatesAreReportedAs3022()
{
    MedicFixture fx(EngineTest::engine());
    fx.addMedic("M1", "Ann", "Adams");
    fx.addMedic("M2", "Bob", "Brown");
    const int a = fx.addSite("A");
    fx.link("M1", a, true);
    FixedClock clock(today);
    MedicData data(fx.dm(), clock);
    QVERIFY(data.open());

    // A number another medic has, in edit and in insert.
    QVERIFY(data.ADOQueryMedic->locate("MedicNum", "M2"));
    QVERIFY(data.ADOQueryMedic->fieldByName("MedicNum").setValue("m1"));
    QVERIFY(!data.ADOQueryMedic->post());
    QVERIFY(MedicRules::isDuplicateMedicNumber(data.ADOQueryMedic->lastError()));
    QVERIFY(data.ADOQueryMedic->cancel());
    QVERIFY(data.ADOQueryMedic->insert());
    QCOMPARE(data.ADOQueryMedic->value("Status").toInt(), 1);
    QVERIFY(!data.ADOQueryMedic->isModified());
    QVERIFY(data.ADOQueryMedic->fieldByName("MedicNum").setValue("M2"));
    QVERIFY(!data.ADOQueryMedic->post());
    QCOMPARE(data.ADOQueryMedic->lastError().sqlState, DbError::DuplicateKey);
    QVERIFY(data.ADOQueryMedic->cancel());

    // The same site twice for one medic.
    QVERIFY(data.ADOQueryMedic->locate("MedicNum", "M1"));
    QVERIFY(data.setSitesWritable(true));
    QVERIFY(data.ADOTableMedicXSite->append());
    QVERIFY(!data.ADOTableMedicXSite->value("main").toBool());
    QCOMPARE(data.ADOTableMedicXSite->value("MedicNum").toString(), QString("M1"));
    QVERIFY(data.ADOTableMedicXSite->fieldByName("Site").setValue("A"));
    QCOMPARE(data.siteCount(), 1);
    QVERIFY(!data.ADOTableMedicXSite->post());
    QCOMPARE(data.ADOTableMedicXSite->lastError().sqlState, DbError::DuplicateKey);
}

void TestMedicData::siteListWritableOnlyWhenAsked()
{
    MedicFixture fx(EngineTest::engine());
    fx.addMedic("M1", "Ann", "Adams");
    fx.link("M1", fx.addSite("A"), true);
    FixedClock clock(today);
    MedicData data(fx.dm(), clock);
    QVERIFY(data.open());
    QVERIFY(!data.sitesWritable());
    QVERIFY(!data.ADOTableMedicXSite->edit());
    QVERIFY(data.setSitesWritable(true));
    QCOMPARE(data.currentSite(), QString("A"));
    QVERIFY(data.ADOTableMedicXSite->edit());
    QVERIFY(data.ADOTableMedicXSite->cancel());
    QVERIFY(data.setSitesWritable(false));
    QVERIFY(!data.ADOTableMedicXSite->edit());
    QCOMPARE(data.siteCount(), 1);
}

QTEST_GUILESS_MAIN(TestMedicData)
#include "tst_medicdata.moc"

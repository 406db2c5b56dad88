#include "EngineTest.h"
#include "MedicFixture.h"
#include "core/common/Clock.h"
#include "core/records/ManageCEUsData.h"
#include "core/records/MedicData.h"

#include <QTest>

namespace {

const QDate today(2026, 3, 10);
const QDate recert(2025, 6, 1);

QStringList column(const DataSet *set, const QString &field)
{
    QStringList out;
    const Field *f = set->findField(field);
    for (int row = 0; f && row < set->recordCount(); ++row)
        out << set->textAt(row, f->index());
    return out;
}

} // namespace

class TestManageCEUsData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init() { SKIP_UNAVAILABLE_ENGINE(); }
    void rowsOfTheMedicOldestFirst();
    void newRowIsDatedTodayAndBelongsToTheMedic();
    void rowsWithoutCategoryOrClass();
    void saveCurrent();
    void hoursMask_data();
    void hoursMask();
};

void TestManageCEUsData::rowsOfTheMedicOldestFirst()
{
    MedicFixture fx(EngineTest::engine());
    fx.addMedic("M1", "Ann", "Adams");
    fx.addMedic("M2", "Bob", "Brown");
    const int airway = fx.addCategory("Airway");
    const int cpr = fx.addClass("CPR update", airway), triage = fx.addClass("Triage", airway);
    fx.addCeu("M1", cpr, airway, 2, QDate(2025, 9, 1));
    fx.addCeu("M1", triage, airway, 3, QDate(2024, 1, 5));
    fx.addCeu("M2", triage, airway, 9, QDate(2025, 1, 1));
    FixedClock clock(today);
    MedicData medic(fx.dm(), clock);
    QVERIFY(medic.open());
    ManageCEUsData data(fx.dm(), clock, *medic.ADOQueryMedic);
    QVERIFY2(data.open(), qPrintable(data.lastError().description));
    DataSet *ceus = data.ADOTableMedicCEUs;
    QCOMPARE(column(ceus, "ClassTitle"), QStringList({"Triage", "CPR update"}));
    QCOMPARE(column(ceus, "Hours"), QStringList({"3", "2"}));
    QCOMPARE(column(ceus, "CategoryName"), QStringList({"Airway", "Airway"}));
    QCOMPARE(ceus->sortText(), QString("DateCompleted"));
    for (const char *hidden : {"MedicCEUID", "MedicNum", "ClassID", "CategoryID"})
        QVERIFY2(!ceus->fieldByName(hidden).isVisible(), hidden);
    QCOMPARE(ceus->fieldByName("ClassTitle").label(), QString("Class Title"));
    QCOMPARE(ceus->fieldByName("CategoryName").label(), QString("Category Name"));
    QCOMPARE(ceus->fieldByName("DateCompleted").label(), QString("Date Completed"));
    // The lists to choose from, by name.
    QCOMPARE(column(data.ADOTableClasses, "ClassTitle"), QStringList({"CPR update", "Triage"}));
    QCOMPARE(column(data.ADOTableCategories, "CatName"), QStringList({"Airway"}));
    QVERIFY(!data.ADOTableClasses->canModify());
    QVERIFY(!data.ADOTableCategories->canModify());
}

void TestManageCEUsData::newRowIsDatedTodayAndBelongsToTheMedic()
{
    MedicFixture fx(EngineTest::engine());
    fx.addMedic("M1", "Ann", "Adams");
    fx.addMedic("M2", "Bob", "Brown");
    const int airway = fx.addCategory("Airway");
    const int cpr = fx.addClass("CPR update", airway);
    FixedClock clock(QDateTime(today, QTime(16, 45)));
    MedicData medic(fx.dm(), clock);
    QVERIFY(medic.open());
    QVERIFY(medic.ADOQueryMedic->locate("MedicNum", "M2"));
    ManageCEUsData data(fx.dm(), clock, *medic.ADOQueryMedic);
    QVERIFY(data.open());
    DataSet *ceus = data.ADOTableMedicCEUs;
    QVERIFY(ceus->insert());
    QCOMPARE(ceus->value("DateCompleted"), QVariant(QDateTime(today, QTime(0, 0))));
    for (const char *empty : {"ClassID", "CategoryID", "Hours", "Refresh", "ClassTitle", "CategoryName"})
        QVERIFY2(ceus->fieldByName(empty).isNull(), empty);
    // The default alone is no change.
    QVERIFY(!ceus->isModified());

    QVERIFY(ceus->fieldByName("ClassTitle").setValue("CPR update"));
    QVERIFY(ceus->fieldByName("Hours").setValue(4));
    // Whatever the row holds, it is saved for the medic the window was opened for.
    QVERIFY(ceus->fieldByName("MedicNum").setValue("M1"));
    QVERIFY2(ceus->post(), qPrintable(ceus->lastError().description));
    QCOMPARE(fx.value("SELECT MedicNum FROM MedicCEUs WHERE ClassID = ?", {cpr}).toString(), QString("M2"));
    QCOMPARE(fx.value("SELECT COUNT(*) FROM MedicCEUs WHERE DateCompleted = ?", {fx.date(today)}).toInt(), 1);
}

void TestManageCEUsData::rowsWithoutCategoryOrClass()
{
    MedicFixture fx(EngineTest::engine());
    fx.addMedic("M1", "Ann", "Adams", QVariant(), recert);
    const int airway = fx.addCategory("Airway");
    const int cpr = fx.addClass("CPR update", airway);
    FixedClock clock(today);
    MedicData medic(fx.dm(), clock);
    QVERIFY(medic.open());
    ManageCEUsData data(fx.dm(), clock, *medic.ADOQueryMedic);
    QVERIFY(data.open());
    DataSet *ceus = data.ADOTableMedicCEUs;

    // A class without a category.
    QVERIFY(ceus->append());
    QVERIFY(ceus->fieldByName("ClassID").setValue(cpr));
    QVERIFY(ceus->fieldByName("Hours").setValue(5));
    QVERIFY(ceus->post());
    // A category without a class.
    QVERIFY(ceus->append());
    QVERIFY(ceus->fieldByName("CategoryName").setValue("Airway"));
    QVERIFY(ceus->fieldByName("Hours").setValue(3));
    QVERIFY(ceus->post());
    // Before the last recertification: here, but counted nowhere.
    QVERIFY(ceus->append());
    QVERIFY(ceus->fieldByName("ClassID").setValue(cpr));
    QVERIFY(ceus->fieldByName("CategoryID").setValue(airway));
    QVERIFY(ceus->fieldByName("Hours").setValue(7));
    QVERIFY(ceus->fieldByName("DateCompleted").setValue(QDateTime(recert.addDays(-1), QTime(0, 0))));
    QVERIFY(ceus->post());

    QCOMPARE(fx.value("SELECT COUNT(*) FROM MedicCEUs WHERE MedicNum = 'M1'").toInt(), 3);
    QCOMPARE(ceus->recordCount(), 3);
    QVERIFY(medic.requeryCEUs());
    QCOMPARE(medic.totalCEUs(), 3.0);
    QCOMPARE(column(medic.ADOQueryCategorySumary, "CatName"), QStringList({"Airway"}));
    QVERIFY(medic.ADOQueryClasses->isEmpty());
}

void TestManageCEUsData::saveCurrent()
{
    MedicFixture fx(EngineTest::engine());
    fx.addMedic("M1", "Ann", "Adams");
    const int airway = fx.addCategory("Airway");
    fx.addCeu("M1", fx.addClass("CPR update", airway), airway, 2, QDate(2025, 9, 1));
    FixedClock clock(today);
    MedicData medic(fx.dm(), clock);
    QVERIFY(medic.open());
    ManageCEUsData data(fx.dm(), clock, *medic.ADOQueryMedic);
    QVERIFY(data.open());
    DataSet *ceus = data.ADOTableMedicCEUs;
    QVERIFY(data.saveCurrent());

    // An untouched new row goes.
    QVERIFY(ceus->insert());
    QVERIFY(data.saveCurrent());
    QCOMPARE(ceus->state(), DataSet::State::Browse);
    QCOMPARE(ceus->recordCount(), 1);

    QVERIFY(ceus->fieldByName("Hours").setValue(6));
    QVERIFY(data.saveCurrent());
    QCOMPARE(fx.value("SELECT Hours FROM MedicCEUs").toInt(), 6);

    // A save the database refuses keeps the row in edit.
    QVERIFY(ceus->fieldByName("ClassID").setValue(999));
    QVERIFY(!data.saveCurrent());
    QVERIFY(data.lastError().isValid());
    QCOMPARE(ceus->state(), DataSet::State::Edit);
}

void TestManageCEUsData::hoursMask_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fits");
    for (const char *fits : {"0", "7", "10", "999", "9999", "10000", "59999", "60000", "64999", "65099", "65499",
                             "65529", "65535", "065535", "0007"})
        QTest::newRow(fits) << fits << true;
    for (const char *refused :
         {"65536", "65540", "65600", "66000", "70000", "99999", "100000", "-1", "1.5", "2 ", "abc", "1e3"})
        QTest::newRow(refused) << refused << false;
}

void TestManageCEUsData::hoursMask()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::noDatabase);
    QFETCH(QString, text);
    QFETCH(bool, fits);
    QVERIFY(ManageCEUsData::hoursMask().isValid());
    QCOMPARE(ManageCEUsData::hoursMask().matches(text), fits);
}

QTEST_MAIN(TestManageCEUsData)
#include "tst_manageceusdata.moc"

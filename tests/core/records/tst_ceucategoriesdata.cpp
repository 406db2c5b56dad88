#include "EngineTest.h"
#include "MedicFixture.h"
#include "core/records/CEUCategoriesData.h"

#include <QTest>

namespace {

QStringList column(const DataSet *set, const QString &field)
{
    QStringList out;
    const Field *f = set->findField(field);
    for (int row = 0; f && row < set->recordCount(); ++row)
        out << set->textAt(row, f->index());
    return out;
}

// Three categories and four classes, entered out of alphabetical order.
struct Seeded
{
    int airway = 0, trauma = 0, cardiac = 0;
};

Seeded seed(const MedicFixture &fx)
{
    Seeded s;
    s.trauma = fx.addCategory("Trauma");
    s.airway = fx.addCategory("Airway");
    s.cardiac = fx.addCategory("Cardiac");
    fx.run("UPDATE Categories SET CatReq = ? WHERE CategoryID IN (?, ?)", {fx.yes(true), s.trauma, s.cardiac});
    fx.run("UPDATE Categories SET CatReq = ? WHERE CategoryID = ?", {fx.yes(false), s.airway});
    fx.addClass("Splints", s.trauma);
    fx.addClass("CPR update", s.airway);
    fx.addClass("Burns", s.trauma);
    fx.run("INSERT INTO Classes (ClassTitle, ClassHours) VALUES ('Unfiled', 4)");
    fx.run("UPDATE Classes SET ClassHours = 3 WHERE ClassTitle = 'Splints'");
    fx.run("UPDATE Classes SET ClassHours = 2 WHERE ClassTitle = 'Burns'");
    return s;
}

} // namespace

class TestCEUCategoriesData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init() { SKIP_UNAVAILABLE_ENGINE(); }
    void nextSortText_data();
    void nextSortText();
    void opensClassesInEntryOrderAndCategoriesByName();
    void titleClicksSort();
    void categoryChosenByName();
    void renamedCategoryShowsOnEveryClass();
};

void TestCEUCategoriesData::nextSortText_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("next");
    QTest::newRow("unsorted") << ""
                              << "CatName"
                              << "CatName";
    QTest::newRow("second click") << "CatName"
                                  << "CatName"
                                  << "CatName DESC";
    QTest::newRow("third click") << "CatName DESC"
                                 << "CatName"
                                 << "CatName";
    QTest::newRow("another column") << "CatName"
                                    << "CatReq"
                                    << "CatReq";
    QTest::newRow("another column, descending") << "CatName DESC"
                                                << "CatReq"
                                                << "CatReq";
    QTest::newRow("letter case") << "catname"
                                 << "CatName"
                                 << "CatName DESC";
}

void TestCEUCategoriesData::nextSortText()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::noDatabase);
    QFETCH(QString, current);
    QFETCH(QString, field);
    QFETCH(QString, next);
    QCOMPARE(CEUCategoriesData::nextSortText(current, field), next);
}

void TestCEUCategoriesData::opensClassesInEntryOrderAndCategoriesByName()
{
    MedicFixture fx(EngineTest::engine());
    seed(fx);
    CEUCategoriesData data(fx.dm());
    QVERIFY2(data.open(), qPrintable(data.lastError().description));
    QCOMPARE(column(data.ADOTableClasses, "ClassTitle"), QStringList({"Splints", "CPR update", "Burns", "Unfiled"}));
    QCOMPARE(column(data.ADOTableClasses, "CategoryTypeLookup"), QStringList({"Trauma", "Airway", "Trauma", ""}));
    QCOMPARE(column(data.ADOTableCategories, "CatName"), QStringList({"Airway", "Cardiac", "Trauma"}));
    QCOMPARE(data.ADOTableCategories->sortText(), QString("CatName"));
    QCOMPARE(data.ADOTableCategories->recNo(), 1);
    QCOMPARE(column(data.ADOQueryCategoryLookup, "CatName"), QStringList({"Airway", "Cardiac", "Trauma"}));

    const Field &lookup = data.ADOTableClasses->fieldByName("CategoryTypeLookup");
    QCOMPARE(lookup.label(), QString("Category"));
    QCOMPARE(lookup.size(), 255);
    QCOMPARE(data.ADOTableClasses->fieldByName("ClassTitle").label(), QString("Class Title"));
    QCOMPARE(data.ADOTableClasses->fieldByName("ClassHours").label(), QString("Hours"));
    QVERIFY(!data.ADOTableClasses->fieldByName("CategoryID").isVisible());
    QVERIFY(!data.ADOTableClasses->fieldByName("ClassID").isVisible());
    QCOMPARE(data.ADOTableCategories->fieldByName("CatName").label(), QString("Category"));
    QCOMPARE(data.ADOTableCategories->fieldByName("CatReq").label(), QString("Required"));
    QVERIFY(!data.ADOTableCategories->fieldByName("CategoryID").isVisible());
}

void TestCEUCategoriesData::titleClicksSort()
{
    MedicFixture fx(EngineTest::engine());
    seed(fx);
    CEUCategoriesData data(fx.dm());
    QVERIFY(data.open());
    DataSet *categories = data.ADOTableCategories;
    data.sortCategoriesBy("CatName");
    QCOMPARE(column(categories, "CatName"), QStringList({"Trauma", "Cardiac", "Airway"}));
    data.sortCategoriesBy("CatName");
    QCOMPARE(column(categories, "CatName"), QStringList({"Airway", "Cardiac", "Trauma"}));
    data.sortCategoriesBy("CatReq");
    QCOMPARE(column(categories, "CatName").first(), QString("Airway"));
    data.sortCategoriesBy("CatReq");
    QCOMPARE(column(categories, "CatName").last(), QString("Airway"));

    DataSet *classes = data.ADOTableClasses;
    QVERIFY(!data.sortClassesBy("CategoryTypeLookup"));
    QCOMPARE(column(classes, "ClassTitle"), QStringList({"Splints", "CPR update", "Burns", "Unfiled"}));
    QVERIFY(data.sortClassesBy("ClassTitle"));
    QCOMPARE(column(classes, "ClassTitle"), QStringList({"Burns", "CPR update", "Splints", "Unfiled"}));
    QVERIFY(data.sortClassesBy("ClassTitle"));
    QCOMPARE(column(classes, "ClassTitle"), QStringList({"Unfiled", "Splints", "CPR update", "Burns"}));
    QVERIFY(data.sortClassesBy("ClassHours"));
    QCOMPARE(column(classes, "ClassHours"), QStringList({"1", "2", "3", "4"}));
    QVERIFY(!data.sortClassesBy("CategoryTypeLookup"));
    QCOMPARE(column(classes, "ClassHours"), QStringList({"1", "2", "3", "4"}));
}

void TestCEUCategoriesData::categoryChosenByName()
{
    MedicFixture fx(EngineTest::engine());
    const Seeded s = seed(fx);
    CEUCategoriesData data(fx.dm());
    QVERIFY(data.open());
    DataSet *classes = data.ADOTableClasses;
    QVERIFY(classes->locate("ClassTitle", "Unfiled"));
    QVERIFY(classes->fieldByName("CategoryID").setValue(s.cardiac));
    QCOMPARE(classes->value("CategoryTypeLookup").toString(), QString("Cardiac"));
    QVERIFY(classes->post());
    QCOMPARE(fx.value("SELECT CategoryID FROM Classes WHERE ClassTitle = 'Unfiled'").toInt(), s.cardiac);
    // Without a category: the cell is empty, the row is kept.
    QVERIFY(classes->fieldByName("CategoryID").clear());
    QVERIFY(classes->post());
    QVERIFY(fx.value("SELECT CategoryID FROM Classes WHERE ClassTitle = 'Unfiled'").isNull());
}

void TestCEUCategoriesData::renamedCategoryShowsOnEveryClass()
{
    MedicFixture fx(EngineTest::engine());
    seed(fx);
    CEUCategoriesData data(fx.dm());
    QVERIFY(data.open());
    DataSet *classes = data.ADOTableClasses;
    QVERIFY(classes->locate("ClassTitle", "Burns"));
    DataSet *categories = data.ADOTableCategories;
    QVERIFY(categories->locate("CatName", "Trauma"));
    QVERIFY(categories->fieldByName("CatName").setValue("Injuries"));
    QVERIFY(categories->post());
    QVERIFY(data.refreshAfterCategoryPost());
    QCOMPARE(column(classes, "CategoryTypeLookup"), QStringList({"Injuries", "Airway", "Injuries", ""}));
    QCOMPARE(classes->value("ClassTitle").toString(), QString("Burns"));
    QCOMPARE(column(data.ADOQueryCategoryLookup, "CatName"), QStringList({"Airway", "Cardiac", "Injuries"}));
    // A category added elsewhere is offered too.
    fx.addCategory("Abrasions");
    QVERIFY(data.refreshAfterCategoryPost());
    QCOMPARE(column(data.ADOQueryCategoryLookup, "CatName").first(), QString("Abrasions"));
}

QTEST_MAIN(TestCEUCategoriesData)
#include "tst_ceucategoriesdata.moc"

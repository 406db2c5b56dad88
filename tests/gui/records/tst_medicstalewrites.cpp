#include "EngineTest.h"
#include "MedicWindowFixture.h"
#include "gui/data/DBEdit.h"

#include <QSqlQuery>

using Button = DBNavigator::Button;
using Engine = MedicFixture::Engine;

namespace {

const QString updateReport = "Description: Row cannot be located for updating. Some values may have been changed "
                             "since it was last read. Source: Vantrel Number:  SqlState: ";
const QString deleteReport = "Description: Row cannot be located for deleting. Some values may have been changed "
                             "since it was last read. Source: Vantrel Number:  SqlState: ";

// Another copy of the program on the same database.
std::unique_ptr<TDM> otherCopy(const MedicFixture &db)
{
    auto dm = std::make_unique<TDM>();
    const QString user = db.engine() == Engine::SQLite ? "medic" : TestDatabase::pgSetting("user");
    if (!dm->open(user, "secret-for-tests", db.folder()))
        QTest::qFail(qPrintable(dm->openError()), __FILE__, __LINE__);
    return dm;
}

} // namespace

// What the medic window shows when another copy changed or removed a record
// since the window read it.
class TestMedicStaleWrites : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init() { SKIP_UNAVAILABLE_ENGINE(); }
    void saveOverOtherCopysChange();
    void siteChangedByOtherCopy();
};

void TestMedicStaleWrites::saveOverOtherCopysChange()
{
    MedicWindowFixture fx(EngineTest::engine());
    fx.db.addMedic("M1", "Ann", "Adams");
    fx.db.link("M1", fx.db.addSite("A"), true);
    QVERIFY(fx.open());
    fx.press(Button::Edit);
    fx.type("wwDBEditCity", "Newark");

    // Only the case differs, and it is still a change of the other copy's.
    const auto other = otherCopy(fx.db);
    QVERIFY(other->execute("UPDATE Medics SET CITY = 'SPRINGFIELD' WHERE MedicNum = 'M1'"));
    fx.press(Button::Save);
    QCOMPARE(fx.boxes.texts(), QStringList{updateReport});
    QCOMPARE(fx.medic()->state(), DataSet::State::Edit);
    QCOMPARE(fx.find<DBEdit>("wwDBEditCity")->text(), QString("Newark"));
    QCOMPARE(fx.db.value("SELECT CITY FROM Medics").toString(), QString("SPRINGFIELD"));
}

void TestMedicStaleWrites::siteChangedByOtherCopy()
{
    MedicWindowFixture fx(EngineTest::engine());
    fx.db.addMedic("M1", "Ann", "Adams");
    fx.db.link("M1", fx.db.addSite("A"), true);
    fx.db.link("M1", fx.db.addSite("B"), false);
    QVERIFY(fx.open());
    fx.press(Button::Edit);
    QVERIFY(fx.sites()->locate("Site", "B"));
    const auto other = otherCopy(fx.db);
    QVERIFY(
        other->execute("UPDATE MedicXSite SET main = :yes WHERE SiteID = (SELECT SiteID FROM Sites WHERE Site = 'B')",
                       {{"yes", fx.db.yes(true)}}));

    fx.boxes.answerOk();  // "Delete record?"
    fx.boxes.answerYes(); // "Would you like to delete B?"
    fx.press(Button::Delete, "wwDBNavigatorSites");
    QCOMPARE(fx.boxes.lastText(), deleteReport);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM MedicXSite"), 2);
}

QTEST_MAIN(TestMedicStaleWrites)
#include "tst_medicstalewrites.moc"

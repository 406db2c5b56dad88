#include "MedicWindowFixture.h"
#include "gui/data/DBDateEdit.h"
#include "gui/data/DBEdit.h"
#include "gui/data/DBLookupCombo.h"
#include "gui/data/DBRadioGroup.h"
#include "gui/records/MedicHookedEdit.h"

#include <QAbstractItemView>
#include <QRadioButton>
#include <QTabWidget>

using Button = DBNavigator::Button;
using Engine = MedicFixture::Engine;

namespace {

// Adams, Brown and Clark with a site each; with `siteless` also Aaron without one (first by last name).
void seed(const MedicFixture &db, bool siteless)
{
    const int site = db.addSite("A");
    db.addMedic("M1", "Ann", "Adams");
    db.addMedic("M2", "Bob", "Brown");
    db.addMedic("M3", "Cy", "Clark");
    for (const char *number : {"M1", "M2", "M3"})
        db.link(QString::fromLatin1(number), site, true);
    if (siteless)
        db.addMedic("M0", "Al", "Aaron");
}

// One key press and release to whatever has the focus, as a keyboard sends it.
void key(int k, const QString &text = QString())
{
    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused);
    QTest::sendKeyEvent(QTest::Click, focused, Qt::Key(k), text, Qt::NoModifier);
}

} // namespace

// Finding a medic with "Find by": typing only searches the list, a pick moves;
// Cancel on the save question keeps the record as it is.
class TestMedicFindBy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typingSearchesAndEnterPicks_data();
    void typingSearchesAndEnterPicks();
    void leavingAfterTypingShowsTheMedicAgain();
    void pickFromTheDropDown();
    void cancelKeepsTheRecordInEdit_data();
    void cancelKeepsTheRecordInEdit();
    void recertDateSavesWhenItselfChanged();
};

void TestMedicFindBy::typingSearchesAndEnterPicks_data()
{
    QTest::addColumn<bool>("siteless"); // the medic the window is on has no site
    QTest::newRow("medic with a site") << false;
    QTest::newRow("medic without a site") << true;
}

void TestMedicFindBy::typingSearchesAndEnterPicks()
{
    QFETCH(bool, siteless);
    MedicWindowFixture fx(Engine::SQLite);
    seed(fx.db, siteless);
    QVERIFY(fx.open());
    const QString start = siteless ? "M0" : "M1";
    QCOMPARE(fx.medic()->value("MedicNum").toString(), start);
    auto *combo = fx.find<DBLookupCombo>("wwDBLookupCombo2");
    combo->setFocus(Qt::TabFocusReason);
    QCOMPARE(fx.focused(), combo);

    // Each key only searches: no move, so no leave-a-medic check either.
    key(Qt::Key_M, "M");
    QCOMPARE(fx.medic()->value("MedicNum").toString(), start);
    key(Qt::Key_3, "3");
    QCOMPARE(combo->currentText(), QString("M3"));
    QCOMPARE(fx.medic()->value("MedicNum").toString(), start);
    QCOMPARE(fx.find<DBEdit>("eMedicNumber")->text(), start);
    key(Qt::Key_Up);
    QCOMPARE(combo->currentText(), QString("M2"));
    key(Qt::Key_Down);
    QCOMPARE(fx.medic()->value("MedicNum").toString(), start);
    QVERIFY2(fx.boxes.shown().isEmpty(), qPrintable(fx.boxes.texts().join('|')));
    QCOMPARE(combo->currentText(), QString("M3"));

    // Enter picks the row found.
    key(Qt::Key_Return);
    if (siteless) {
        QCOMPARE(fx.boxes.texts(), QStringList{"You have not assigned a site to this medic."});
        QCOMPARE(fx.medic()->value("MedicNum").toString(), QString("M0"));
        QCOMPARE(combo->currentText(), QString("M0"));
    } else {
        QVERIFY(fx.boxes.shown().isEmpty());
        QCOMPARE(fx.medic()->value("MedicNum").toString(), QString("M3"));
        QCOMPARE(fx.find<DBEdit>("eLastName")->text(), QString("Clark"));
        QCOMPARE(combo->currentText(), QString("M3"));
    }
}

void TestMedicFindBy::leavingAfterTypingShowsTheMedicAgain()
{
    MedicWindowFixture fx(Engine::SQLite);
    seed(fx.db, false);
    QVERIFY(fx.open());
    auto *combo = fx.find<DBLookupCombo>("wwDBLookupCombo2");
    // A medic picked earlier is shown in the list.
    Q_EMIT combo->activated(1);
    QCOMPARE(fx.medic()->value("MedicNum").toString(), QString("M2"));
    combo->setFocus(Qt::TabFocusReason);
    key(Qt::Key_M, "M");
    key(Qt::Key_3, "3");
    QCOMPARE(combo->currentText(), QString("M3"));
    key(Qt::Key_Tab);
    QVERIFY(fx.focused() != combo);
    QCOMPARE(fx.medic()->value("MedicNum").toString(), QString("M2"));
    QCOMPARE(combo->currentText(), QString("M2"));
    QVERIFY(fx.boxes.shown().isEmpty());
}

void TestMedicFindBy::pickFromTheDropDown()
{
    MedicWindowFixture fx(Engine::SQLite);
    seed(fx.db, false);
    QVERIFY(fx.open());
    auto *combo = fx.find<DBLookupCombo>("wwDBLookupCombo2");
    combo->setFocus(Qt::TabFocusReason);

    // Opened and closed with Esc: nothing picked.
    key(Qt::Key_F4);
    QTRY_VERIFY(combo->view()->isVisible());
    QTest::keyClick(combo->view(), Qt::Key_Escape);
    QTRY_VERIFY(!combo->view()->isVisible());
    QCOMPARE(fx.medic()->value("MedicNum").toString(), QString("M1"));

    // A click on a row picks it.
    key(Qt::Key_F4);
    QTRY_VERIFY(combo->view()->isVisible());
    QAbstractItemView *list = combo->view();
    const QRect row = list->visualRect(list->model()->index(2, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    QTRY_VERIFY(!combo->view()->isVisible());
    QCOMPARE(fx.medic()->value("MedicNum").toString(), QString("M3"));
    QCOMPARE(combo->currentText(), QString("M3"));
    QVERIFY(fx.boxes.shown().isEmpty());
}

void TestMedicFindBy::cancelKeepsTheRecordInEdit_data()
{
    QTest::addColumn<bool>("byClick"); // the user clicks the list; otherwise a "Find by" choice
    QTest::newRow("click on the list") << true;
    QTest::newRow("Last Name choice") << false;
}

void TestMedicFindBy::cancelKeepsTheRecordInEdit()
{
    QFETCH(bool, byClick);
    MedicWindowFixture fx(Engine::SQLite);
    seed(fx.db, false);
    QVERIFY(fx.open());
    auto *combo = fx.find<DBLookupCombo>("wwDBLookupCombo2");
    Q_EMIT combo->activated(1);
    QCOMPARE(fx.medic()->value("MedicNum").toString(), QString("M2"));
    fx.press(Button::Edit);
    fx.type("wwDBEditCity", "Newark");
    fx.boxes.answerCancel();
    if (byClick)
        QTest::mouseClick(combo, Qt::LeftButton);
    else
        fx.find<DBRadioGroup>("RadioGroup1")->button(1)->click();
    QCOMPARE(fx.boxes.texts(),
             QStringList{"You are in edit mode. Would you like to save chages to the current record?"});

    // No save, no move: the record stays in edit with what was typed.
    QTRY_COMPARE(fx.focused(), fx.find("eMedicNumber"));
    QCOMPARE(fx.db.value("SELECT CITY FROM Medics WHERE MedicNum = 'M2'").toString(), QString("Trenton"));
    QCOMPARE(fx.medic()->state(), DataSet::State::Edit);
    QVERIFY(fx.medic()->isModified());
    QCOMPARE(fx.medic()->value("MedicNum").toString(), QString("M2"));
    QCOMPARE(fx.find<DBEdit>("wwDBEditCity")->text(), QString("Newark"));
    QVERIFY(!combo->view()->isVisible());
    QCOMPARE(combo->currentText(), QString("M2"));
    QCOMPARE(combo->keyField(), QString("MedicNum"));
    QCOMPARE(fx.find<DBRadioGroup>("RadioGroup1")->itemIndex(), 0);
    QCOMPARE(fx.boxes.shown().size(), 1);

    // Saved later with Save, as the user chooses.
    fx.press(Button::Save);
    QCOMPARE(fx.db.value("SELECT CITY FROM Medics WHERE MedicNum = 'M2'").toString(), QString("Newark"));
}

// Leaving the "CEUs" page's Last Recert Date field stores it when that field
// itself was changed (the Id was never touched).
void TestMedicFindBy::recertDateSavesWhenItselfChanged()
{
    MedicWindowFixture fx(Engine::SQLite);
    seed(fx.db, false);
    QVERIFY(fx.open());
    fx.find<QTabWidget>("PageControl1")->setCurrentIndex(1);
    fx.press(Button::Edit);
    fx.type("LastStateRecertDate", "5/1/2025");
    key(Qt::Key_Tab);
    QCOMPARE(fx.db
                 .value("SELECT COUNT(*) FROM Medics WHERE MedicNum = 'M1' AND LastStateRecertDate = ?",
                        {fx.db.date(QDate(2025, 5, 1))})
                 .toInt(),
             1);
    QVERIFY(!fx.find<DBEdit>("eMedicNumber")->field()->isModified());
    QCOMPARE(fx.medic()->state(), DataSet::State::Edit);
    QVERIFY(fx.boxes.shown().isEmpty());
}

QTEST_MAIN(TestMedicFindBy)
#include "tst_medicfindby.moc"

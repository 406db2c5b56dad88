#include "EngineTest.h"
#include "MedicWindowFixture.h"
#include "ModalSteps.h"
#include "gui/common/WindowHelp.h"
#include "gui/data/DBGrid.h"
#include "gui/data/DBLookupCombo.h"
#include "gui/data/DBRadioGroup.h"
#include "gui/records/TFormManageCEUs.h"
#include "gui/records/TfrmMedic_Cert.h"
#include "gui/records/TfrmSites.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

using Button = DBNavigator::Button;
using Engine = MedicFixture::Engine;

namespace {

const QString mainCount = "SELECT COUNT(*) FROM MedicXSite WHERE MedicNum = ? AND main = ?";

// Clicks the cell of the sites grid on the row showing `site`.
void clickSiteCell(const MedicWindowFixture &fx, const QString &site, int column)
{
    auto *grid = fx.find<DBGrid>("wwDBGridSites");
    int row = -1;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->model()->index(r, 0).data().toString() == site)
            row = r;
    QVERIFY2(row >= 0, qPrintable(site));
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

} // namespace

class TestMedicSites : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init() { SKIP_UNAVAILABLE_ENGINE(); }
    void firstSiteBecomesMain();
    void changeMainSite();
    void clickOnBrowsedMedicAsksToEdit();
    void sitesNavigatorShowsThreeButtons();
    void sitesRequeriedForOtherWindows();
    void mainSiteCannotBeDeleted();
    void duplicateSite();
    void siteCodeNotInList_data();
    void siteCodeNotInList();
    void twoSitesWithOneCode();
    void noMedicYet();
    void certificationLists();
    void manageCertsAsksToEdit();
    void openingRules_data();
    void openingRules();
    void openingRuleStoresInsertedMedic();
    void ceuTotal();
};

void TestMedicSites::firstSiteBecomesMain()
{
    MedicWindowFixture fx(EngineTest::engine());
    fx.db.addSite("A");
    fx.db.addSite("B");
    QVERIFY(fx.open());
    // A new medic: entering the sites stores it first.
    fx.press(Button::Insert);
    fx.typeMandatory("N1");
    fx.press(Button::Insert, "wwDBNavigatorSites");
    QCOMPARE(fx.count("SELECT COUNT(*) FROM Medics WHERE MedicNum = 'N1'"), 1);
    QCOMPARE(fx.medic()->state(), DataSet::State::Edit);
    QCOMPARE(fx.sites()->state(), DataSet::State::Insert);
    QCOMPARE(fx.find<DBGrid>("wwDBGridSites")->currentFieldName(), QString("Site"));
    QVERIFY(fx.sites()->fieldByName("Site").setValue("A"));
    fx.press(Button::Save);
    QVERIFY2(fx.boxes.shown().isEmpty(), qPrintable(fx.boxes.texts().join('|')));
    QCOMPARE(fx.count(mainCount, {"N1", fx.db.yes(true)}), 1);

    // The second site is not made main.
    fx.press(Button::Edit);
    fx.press(Button::Insert, "wwDBNavigatorSites");
    QVERIFY(fx.sites()->fieldByName("Site").setValue("B"));
    fx.press(Button::Save);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM MedicXSite WHERE MedicNum = 'N1'"), 2);
    QCOMPARE(fx.count(mainCount, {"N1", fx.db.yes(true)}), 1);
    QCOMPARE(fx.count("SELECT main FROM MedicXSite WHERE SiteID = (SELECT SiteID FROM Sites WHERE Site = 'A')"), 1);
}

void TestMedicSites::changeMainSite()
{
    MedicWindowFixture fx(EngineTest::engine());
    fx.db.addMedic("M1", "Ann", "Adams");
    const int a = fx.db.addSite("A"), b = fx.db.addSite("B");
    fx.db.link("M1", a, true);
    fx.db.link("M1", b, false);
    QVERIFY(fx.open());
    fx.press(Button::Edit);

    // The main site's own tick cannot be taken away.
    clickSiteCell(fx, "A", 1);
    QVERIFY(fx.boxes.shown().isEmpty());
    QCOMPARE(fx.count(mainCount, {"M1", fx.db.yes(true)}), 1);

    fx.boxes.answerNo();
    clickSiteCell(fx, "B", 1);
    QCOMPARE(fx.boxes.texts(), QStringList{"Would you like to change main site to B"});
    QCOMPARE(fx.db.value("SELECT main FROM MedicXSite WHERE SiteID = ?", {a}).toBool(), true);

    fx.boxes.answerYes();
    clickSiteCell(fx, "B", 1);
    QCOMPARE(fx.count(mainCount, {"M1", fx.db.yes(true)}), 1);
    QCOMPARE(fx.db.value("SELECT main FROM MedicXSite WHERE SiteID = ?", {b}).toBool(), true);
    auto *grid = fx.find<DBGrid>("wwDBGridSites");
    QCOMPARE(grid->model()->index(0, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(grid->model()->index(1, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // Space on the "Main" cell does the same from the keyboard.
    fx.boxes.clear();
    fx.boxes.answerYes();
    grid->setFocus(Qt::TabFocusReason);
    grid->setCurrentIndex(grid->model()->index(0, 1));
    QTest::keyClick(grid, Qt::Key_Space);
    QCOMPARE(fx.boxes.texts(), QStringList{"Would you like to change main site to A"});
    QCOMPARE(fx.count(mainCount, {"M1", fx.db.yes(true)}), 1);
    QCOMPARE(fx.db.value("SELECT main FROM MedicXSite WHERE SiteID = ?", {a}).toBool(), true);
}

void TestMedicSites::clickOnBrowsedMedicAsksToEdit()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    MedicWindowFixture fx(Engine::SQLite);
    fx.db.addMedic("M1", "Ann", "Adams");
    const int a = fx.db.addSite("A"), b = fx.db.addSite("B");
    fx.db.link("M1", a, true);
    fx.db.link("M1", b, false);
    QVERIFY(fx.open());
    fx.boxes.answerNo();
    clickSiteCell(fx, "B", 1);
    QCOMPARE(fx.boxes.texts(), QStringList{"Would you like to edit this medic?"});
    QCOMPARE(fx.medic()->state(), DataSet::State::Browse);
    QVERIFY(!fx.window->data().sitesWritable());
    QCOMPARE(fx.db.value("SELECT main FROM MedicXSite WHERE SiteID = ?", {b}).toBool(), false);

    fx.boxes.answerYes();
    clickSiteCell(fx, "B", 1);
    QCOMPARE(fx.medic()->state(), DataSet::State::Edit);
    QVERIFY(fx.window->data().sitesWritable());
    // That click was spent on the edit question.
    QCOMPARE(fx.boxes.shown().size(), 2);
}

void TestMedicSites::mainSiteCannotBeDeleted()
{
    MedicWindowFixture fx(EngineTest::engine());
    fx.db.addMedic("M1", "Ann", "Adams");
    const int a = fx.db.addSite("A"), b = fx.db.addSite("B");
    fx.db.link("M1", a, true);
    fx.db.link("M1", b, false);
    QVERIFY(fx.open());
    fx.press(Button::Edit);
    QVERIFY(fx.sites()->locate("Site", "A"));
    fx.boxes.answerOk(); // "Delete record?"
    fx.press(Button::Delete, "wwDBNavigatorSites");
    QCOMPARE(
        fx.boxes.lastText(),
        QString("You can not delete the main site! If you would like to delete this site select main site first?"));
    QCOMPARE(fx.count("SELECT COUNT(*) FROM MedicXSite"), 2);

    QVERIFY(fx.sites()->locate("Site", "B"));
    fx.boxes.answerOk();
    fx.boxes.answerNo();
    fx.press(Button::Delete, "wwDBNavigatorSites");
    QCOMPARE(fx.boxes.lastText(), QString("Would you like to delete B?"));
    QCOMPARE(fx.count("SELECT COUNT(*) FROM MedicXSite"), 2);
    fx.boxes.answerOk();
    fx.boxes.answerYes();
    fx.press(Button::Delete, "wwDBNavigatorSites");
    QCOMPARE(fx.count("SELECT COUNT(*) FROM MedicXSite"), 1);
    QCOMPARE(fx.count("SELECT SiteID FROM MedicXSite"), a);
}

void TestMedicSites::duplicateSite()
{
    MedicWindowFixture fx(EngineTest::engine());
    fx.db.addMedic("M1", "Ann", "Adams");
    fx.db.link("M1", fx.db.addSite("A"), true);
    QVERIFY(fx.open());
    fx.press(Button::Edit);
    fx.press(Button::Insert, "wwDBNavigatorSites");
    QVERIFY(fx.sites()->fieldByName("Site").setValue("A"));
    fx.press(Button::Save);
    QCOMPARE(fx.boxes.texts(), QStringList{"You are trying to add duplicate site name. You should chage site name or "
                                           "discard changes."});
    QCOMPARE(fx.sites()->state(), DataSet::State::Insert);
    QCOMPARE(fx.focused(), fx.find("wwDBGridSites"));
    QCOMPARE(fx.find<DBGrid>("wwDBGridSites")->currentFieldName(), QString("Site"));
    QCOMPARE(fx.count("SELECT COUNT(*) FROM MedicXSite"), 1);

    // An empty site is refused before the database sees it.
    fx.boxes.clear();
    QVERIFY(fx.sites()->fieldByName("Site").setValue(QVariant()));
    QVERIFY(!fx.sites()->post());
    QCOMPARE(fx.boxes.texts(), QStringList{"Site is a mandatory field."});
}

void TestMedicSites::siteCodeNotInList_data()
{
    QTest::addColumn<int>("answer"); // to the not-in-list question
    QTest::addColumn<bool>("saved"); // Ok in the sites dialog, else Cancel
    QTest::newRow("added") << int(MessageBoxes::Answer::Yes) << true;
    QTest::newRow("dialog cancelled") << int(MessageBoxes::Answer::Yes) << false;
    QTest::newRow("not added") << int(MessageBoxes::Answer::No) << false;
}

void TestMedicSites::siteCodeNotInList()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(int, answer);
    QFETCH(bool, saved);
    MedicWindowFixture fx(Engine::SQLite);
    ModalSteps modal(fx.boxes);
    fx.db.addMedic("M1", "Ann", "Adams");
    fx.db.link("M1", fx.db.addSite("A"), true);
    QVERIFY(fx.open());
    fx.press(Button::Edit);
    fx.press(Button::Insert, "wwDBNavigatorSites");
    auto *grid = fx.find<DBGrid>("wwDBGridSites");
    QTest::keyClick(grid, Qt::Key_F2);
    QVERIFY(grid->isEditorOpen());
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor);
    QTest::keyClicks(editor, "ZZ");
    fx.boxes.answer(MessageBoxes::Answer(answer));
    bool dialogShown = false;
    if (answer == int(MessageBoxes::Answer::Yes)) {
        modal.onNextModal([&](QWidget *w) {
            dialogShown = true;
            QVERIFY(qobject_cast<TfrmSites *>(w));
            QCOMPARE(WindowHelp::contextOf(w), 1300);
            auto *code = w->findChild<QLineEdit *>("wwDBEditSite");
            QCOMPARE(code->text(), QString("ZZ"));
            QVERIFY(!code->isEnabled());
            if (!saved) {
                fx.boxes.answerYes(); // "Would you like to discard changes?"
                w->findChild<QPushButton *>("Button2")->click();
                return;
            }
            for (auto [name, text] :
                 {std::pair{"wwDBEditSiteName", "Zebra Zone"}, std::pair{"wwDBEditSupervisorFirst", "Zed"},
                  std::pair{"wwDBEditSupervisorLast", "Zane"}, std::pair{"wwDBEditSiteAddress", "1 Zoo Rd"},
                  std::pair{"wwDBEditSiteCity", "Camden"}, std::pair{"wwDBEditSiteState", "NJ"},
                  std::pair{"wwDBEditSiteZip", "08102"}}) {
                QWidget *edit = w->findChild<QWidget *>(name);
                edit->setFocus();
                QTest::keyClicks(edit, text);
            }
            // The medic window's site list gains the code only once the site is saved.
            QVERIFY(!fx.window->data().ADOTableSites->locate("Site", "ZZ"));
            w->findChild<QPushButton *>("Button1")->click();
        });
    }
    QTest::keyClick(editor, Qt::Key_Tab);
    QCOMPARE(dialogShown, answer == int(MessageBoxes::Answer::Yes));
    QCOMPARE(fx.boxes.texts().first(),
             QString("Site \"ZZ\" is not in the list!\r\nWould you like to add \"ZZ\" to the list?"));
    if (!saved) {
        // The code stays unaccepted and no site is stored.
        QVERIFY(fx.sites()->fieldByName("SiteID").isNull());
        QCOMPARE(fx.count("SELECT COUNT(*) FROM Sites"), 1);
        return;
    }
    const int zz = fx.count("SELECT SiteID FROM Sites WHERE Site = 'ZZ'");
    QVERIFY(zz > 0);
    QCOMPARE(fx.sites()->fieldByName("SiteID").value().toInt(), zz);
    QCOMPARE(fx.sites()->fieldByName("Site").asString(), QString("ZZ"));
    QCOMPARE(fx.window->data().ADOTableSites->value("SiteID").toInt(), zz);
    fx.press(Button::Save);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM MedicXSite WHERE MedicNum = 'M1' AND SiteID = ?", {zz}), 1);
    QCOMPARE(fx.boxes.shown().size(), 1);
}

void TestMedicSites::twoSitesWithOneCode()
{
    MedicWindowFixture fx(EngineTest::engine());
    fx.db.addMedic("M1", "Ann", "Adams");
    fx.db.link("M1", fx.db.addSite("A"), true);
    // Kept from before codes were checked.
    for (const char *name : {"East base", "Easton"})
        fx.db.run("INSERT INTO Sites (Site, SiteName) VALUES ('EAS', ?)", {QString::fromLatin1(name)});
    const int easton = fx.count("SELECT SiteID FROM Sites WHERE SiteName = 'Easton'");
    QVERIFY(fx.open());
    fx.press(Button::Edit);
    fx.press(Button::Insert, "wwDBNavigatorSites");
    auto *grid = fx.find<DBGrid>("wwDBGridSites");
    QTest::keyClick(grid, Qt::Key_F2);
    auto *combo = qobject_cast<DBLookupCombo *>(QApplication::focusWidget());
    QVERIFY(combo);
    // Each row of the list shows its site's name beside the code.
    QStringList shown;
    for (int r = 0; r < combo->model()->rowCount(); ++r)
        shown << combo->model()->index(r, 0).data().toString() + " " + combo->model()->index(r, 1).data().toString();
    shown.sort();
    QCOMPARE(shown, QStringList({"A A base", "EAS East base", "EAS Easton"}));
    auto *list = qobject_cast<QTableView *>(combo->view());
    QVERIFY(list);
    QVERIFY(!list->isColumnHidden(1));
    int row = -1;
    for (int r = 0; r < combo->model()->rowCount(); ++r)
        if (combo->model()->index(r, 1).data().toString() == "Easton")
            row = r;
    combo->setCurrentIndex(row);
    Q_EMIT combo->activated(row);
    QTest::keyClick(combo, Qt::Key_Tab);
    QCOMPARE(fx.sites()->fieldByName("SiteID").value().toInt(), easton);
    fx.press(Button::Save);
    QVERIFY2(fx.boxes.shown().isEmpty(), qPrintable(fx.boxes.texts().join('|')));
    QCOMPARE(fx.count("SELECT COUNT(*) FROM MedicXSite WHERE MedicNum = 'M1' AND SiteID = ?", {easton}), 1);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM MedicXSite"), 2);
}

void TestMedicSites::noMedicYet()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    MedicWindowFixture fx(Engine::SQLite);
    QVERIFY(fx.open());
    QVERIFY(!fx.window->openCertEditor());
    QVERIFY(!fx.window->openCEURecords());
    QCOMPARE(fx.boxes.texts(),
             QStringList({"You should add a medic record first.", "You should add a medic record first."}));
}

void TestMedicSites::certificationLists()
{
    MedicWindowFixture fx(EngineTest::engine());
    fx.db.addMedic("M1", "Ann", "Adams");
    fx.db.link("M1", fx.db.addSite("A"), true);
    const QDate today = MedicWindowFixture::today;
    fx.db.holds("M1", fx.db.addCert("CPR", true), today);
    fx.db.holds("M1", fx.db.addCert("ACLS", true), today.addDays(1));
    fx.db.holds("M1", fx.db.addCert("HAZ", false), today.addDays(100));
    fx.db.holds("M1", fx.db.addCert("PALS", true), QDate());
    QVERIFY(fx.open());
    auto *current = fx.find<DBGrid>("DBGrid2");
    auto *overdue = fx.find<DBGrid>("DBGrid3");
    QCOMPARE(current->model()->rowCount(), 1);
    QCOMPARE(current->model()->index(0, 0).data().toString(), QString("ACLS"));
    QCOMPARE(current->model()->headerData(0, Qt::Horizontal).toString(), QString("Cert"));
    QCOMPARE(overdue->model()->rowCount(), 1);
    QCOMPARE(overdue->model()->index(0, 0).data().toString(), QString("CPR"));

    fx.find<DBRadioGroup>("RadioGroup2")->button(1)->click();
    QCOMPARE(current->model()->rowCount(), 2);
    QCOMPARE(current->model()->index(1, 0).data().toString(), QString("HAZ"));
    QCOMPARE(overdue->model()->rowCount(), 1);
    fx.find<DBRadioGroup>("RadioGroup2")->button(0)->click();
    QCOMPARE(current->model()->rowCount(), 1);

    // A new medic holds none of them yet.
    fx.press(Button::Insert);
    QCOMPARE(current->model()->rowCount(), 0);
    QCOMPARE(overdue->model()->rowCount(), 0);
    fx.press(Button::Cancel);
    QCOMPARE(current->model()->rowCount(), 1);

    // Other windows re-query after changing certifications.
    fx.db.holds("M1", fx.db.addCert("BLS", true), today.addDays(-10));
    fx.window->requeryCerts();
    QCOMPARE(overdue->model()->rowCount(), 2);
    QVERIFY(fx.boxes.shown().isEmpty());
}

void TestMedicSites::manageCertsAsksToEdit()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    MedicWindowFixture fx(Engine::SQLite);
    fx.db.addMedic("M1", "Ann", "Adams");
    fx.db.link("M1", fx.db.addSite("A"), true);
    QVERIFY(fx.open());
    fx.boxes.answerNo();
    fx.find<QPushButton>("BtnManageCerts")->click();
    QCOMPARE(fx.boxes.texts(), QStringList{"Would you like to edit this medic?"});
    QCOMPARE(fx.medic()->state(), DataSet::State::Browse);
    fx.boxes.answerYes();
    ModalSteps modal(fx.boxes);
    modal.onNextModal([](QWidget *w) { w->findChild<QPushButton *>("ButtonClose")->click(); });
    QVERIFY(fx.window->openCEURecords());
    QCOMPARE(fx.medic()->state(), DataSet::State::Edit);
}

void TestMedicSites::ceuTotal()
{
    MedicWindowFixture fx(EngineTest::engine());
    const QDate recert(2025, 6, 1);
    fx.db.addMedic("M1", "Ann", "Adams", QVariant(), recert);
    fx.db.addMedic("M2", "Bob", "Brown");
    const int site = fx.db.addSite("A");
    fx.db.link("M1", site, true);
    fx.db.link("M2", site, true);
    const int airway = fx.db.addCategory("Airway"), trauma = fx.db.addCategory("Trauma");
    fx.db.addCeu("M1", fx.db.addClass("CPR update", airway), airway, 2, recert.addDays(3));
    fx.db.addCeu("M1", fx.db.addClass("Burns", trauma), trauma, 3, recert.addDays(4));
    fx.db.addCeu("M1", fx.db.addClass("Splints", trauma), trauma, 1, recert.addDays(5));
    fx.db.addCeu("M1", fx.db.addClass("Old", trauma), trauma, 7, recert.addDays(-5));
    QVERIFY(fx.open());
    auto *total = fx.find<QLabel>("lblTotalCEUs");
    QCOMPARE(total->text(), QString("Total CEUs Since last Recert: 6.0"));
    QCOMPARE(fx.find<DBGrid>("DBCEUGrid")->model()->rowCount(), 2);
    QCOMPARE(fx.find<DBGrid>("DBCEUGridDetail")->model()->rowCount(), 3);
    fx.press(Button::Next);
    QCOMPARE(total->text(), QString("Total CEUs Since last Recert: 0.0"));
    QCOMPARE(fx.find<DBGrid>("DBCEUGrid")->model()->rowCount(), 0);
    fx.press(Button::Prior);
    fx.press(Button::Insert);
    QCOMPARE(total->text(), QString("Total CEUs Since last Recert: 0.0"));
    QCOMPARE(fx.find<DBGrid>("DBCEUGridDetail")->model()->rowCount(), 0);
    fx.press(Button::Cancel);
    fx.press(Button::Next);

    // A new record elsewhere shows after the CEU window's re-query.
    fx.press(Button::Prior);
    fx.db.addCeu("M1", fx.db.addClass("Triage", airway), airway, 4, recert.addDays(9));
    fx.window->requeryCEUs();
    QCOMPARE(total->text(), QString("Total CEUs Since last Recert: 10.0"));
}

void TestMedicSites::sitesNavigatorShowsThreeButtons()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    MedicWindowFixture fx(Engine::SQLite);
    fx.db.addMedic("M1", "Ann", "Adams");
    fx.db.link("M1", fx.db.addSite("A"), true);
    QVERIFY(fx.open());
    auto *navigator = fx.find<DBNavigator>("wwDBNavigatorSites");
    QStringList shown;
    for (QToolButton *b : navigator->findChildren<QToolButton *>())
        if (b->isVisibleTo(navigator))
            shown << b->text() + "|" + b->toolTip();
    QCOMPARE(shown,
             QStringList({"Insert|Insert new record (Ins, Ctrl+Return)", "Delete|Delete current record (Ctrl+Del)",
                          "Cancel|Cancel changes made to current record (Esc)"}));
    // Usable only while the medic is edited.
    QVERIFY(!navigator->button(Button::Insert)->isEnabled());
    fx.press(Button::Edit);
    QVERIFY(navigator->button(Button::Insert)->isEnabled());
}

void TestMedicSites::sitesRequeriedForOtherWindows()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    MedicWindowFixture fx(Engine::SQLite);
    fx.db.addMedic("M1", "Ann", "Adams");
    fx.db.link("M1", fx.db.addSite("A"), true);
    QVERIFY(fx.open());
    // The sites window added a site and a link meanwhile.
    fx.db.link("M1", fx.db.addSite("B"), false);
    fx.window->requerySites();
    auto *grid = fx.find<DBGrid>("wwDBGridSites");
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(grid->model()->index(1, 0).data().toString(), QString("B"));
    QVERIFY(fx.window->data().ADOTableSites->locate("Site", "B"));
}

void TestMedicSites::openingRules_data()
{
    QTest::addColumn<QByteArray>("control");
    QTest::addColumn<bool>("editor"); // the certification editor, else the CEU records window
    QTest::newRow("Manage Certs") << QByteArray("BtnManageCerts") << true;
    QTest::newRow("Current grid") << QByteArray("DBGrid2") << true;
    QTest::newRow("Over Due grid, empty") << QByteArray("DBGrid3") << true;
    QTest::newRow("Manage CEUs") << QByteArray("ButtonManageCEU") << false;
    QTest::newRow("CEU categories, empty") << QByteArray("DBCEUGrid") << false;
    QTest::newRow("CEU classes, empty") << QByteArray("DBCEUGridDetail") << false;
}

void TestMedicSites::openingRules()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(QByteArray, control);
    QFETCH(bool, editor);
    MedicWindowFixture fx(Engine::SQLite);
    ModalSteps modal(fx.boxes);
    fx.db.addMedic("M1", "Ann", "Adams");
    fx.db.link("M1", fx.db.addSite("A"), true);
    fx.db.holds("M1", fx.db.addCert("CPR", true), MedicWindowFixture::today.addDays(30));
    QVERIFY(fx.open());
    auto *pages = fx.find<QTabWidget>("PageControl1");
    QWidget *target = fx.find(control.constData());
    pages->setCurrentIndex(pages->indexOf(target->parentWidget()));
    int opened = 0;
    const auto trigger = [&](bool opens) {
        if (opens)
            modal.onNextModal([&](QWidget *w) {
                ++opened;
                // Each window closed with its own button.
                if (editor) {
                    QVERIFY(qobject_cast<TfrmMedic_Cert *>(w));
                    w->findChild<QPushButton *>("Button1")->click();
                } else {
                    QVERIFY(qobject_cast<TFormManageCEUs *>(w));
                    w->findChild<QPushButton *>("ButtonClose")->click();
                }
            });
        if (auto *grid = qobject_cast<DBGrid *>(target))
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
        else
            qobject_cast<QPushButton *>(target)->click();
    };
    fx.boxes.answerNo();
    trigger(false);
    QCOMPARE(fx.boxes.texts(), QStringList{"Would you like to edit this medic?"});
    QCOMPARE(fx.medic()->state(), DataSet::State::Browse);
    // Yes puts the medic into edit; an edited medic is not asked again.
    fx.boxes.answerYes();
    trigger(true);
    QCOMPARE(fx.medic()->state(), DataSet::State::Edit);
    trigger(true);
    QCOMPARE(fx.boxes.shown().size(), 2);
    QCOMPARE(opened, 2);
}

void TestMedicSites::openingRuleStoresInsertedMedic()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    MedicWindowFixture fx(Engine::SQLite);
    ModalSteps modal(fx.boxes);
    fx.db.addSite("A");
    QVERIFY(fx.open());
    fx.press(Button::Insert);
    fx.typeMandatory("N1");
    fx.boxes.answerYes(); // "Would you like to edit this medic?"
    modal.onNextModal([&](QWidget *w) {
        // The editor's new rows belong to the stored medic.
        QCOMPARE(w->findChild<QLabel *>("lblMedicNum")->text(), QString("Medic #: N1"));
        w->findChild<QPushButton *>("Button1")->click();
    });
    QVERIFY(fx.window->openCertEditor());
    QCOMPARE(fx.boxes.texts(), QStringList{"Would you like to edit this medic?"});
    QCOMPARE(fx.count("SELECT COUNT(*) FROM Medics WHERE MedicNum = 'N1'"), 1);
    QCOMPARE(fx.medic()->state(), DataSet::State::Edit);
}

QTEST_MAIN(TestMedicSites)
#include "tst_medicsites.moc"

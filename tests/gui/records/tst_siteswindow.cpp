#include "EngineTest.h"
#include "RecordsWindowFixture.h"
#include "core/common/EditMasks.h"
#include "core/records/SitesData.h"
#include "gui/data/DBEdit.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>

using Button = DBNavigator::Button;

namespace {

DataSet *sitesOf(const RecordsWindowFixture &fx)
{
    return fx.sites->data().ADOTableSites;
}

void pressIn(QWidget *window, Button button)
{
    RecordsWindowFixture::in<DBNavigator>(window, "wwDBNavigator1")->button(button)->click();
}

// Every mandatory entry of a new site, typed into its edit.
void typeMandatory(QWidget *w, const QString &code)
{
    const QList<std::pair<const char *, QString>> entries{{"wwDBEditSite", code},
                                                          {"wwDBEditSiteName", "North Station"},
                                                          {"wwDBEditSupervisorFirst", "Ann"},
                                                          {"wwDBEditSupervisorLast", "Boss"},
                                                          {"wwDBEditSiteAddress", "12 Birch Rd"},
                                                          {"wwDBEditSiteCity", "Camden"},
                                                          {"wwDBEditSiteState", "NJ"},
                                                          {"wwDBEditSiteZip", "08102"}};
    for (const auto &[name, text] : entries)
        RecordsWindowFixture::typeInto(RecordsWindowFixture::in(w, name), text);
}

} // namespace

class TestSitesWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init() { SKIP_UNAVAILABLE_ENGINE(); }
    void emptyOptionalFieldsStoredAsNull();
    void widthFollowsThePage();
    void deleteAsksWithTheMedicCount();
    void masksInEditsAndGrid_data();
    void masksInEditsAndGrid();
    void refusedPhoneIsNotSavedFromTheDatasheet();
    void send_data();
    void send();
    void changesShowInTheMedicWindow();
    void duplicateCodeRefused_data();
    void duplicateCodeRefused();
};

void TestSitesWindow::duplicateCodeRefused_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("refused");
    QTest::newRow("same code") << "EAS" << true;
    QTest::newRow("other case") << "eas" << true;
    QTest::newRow("other code") << "EAT" << false;
}

void TestSitesWindow::duplicateCodeRefused()
{
    QFETCH(QString, code);
    QFETCH(bool, refused);
    RecordsWindowFixture fx(EngineTest::engine());
    fx.addFullSite("EAS");
    QVERIFY(fx.openSites());
    QWidget *w = fx.sites.get();
    pressIn(w, Button::Insert);
    typeMandatory(w, code);
    pressIn(w, Button::Save);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM Sites"), refused ? 1 : 2);
    if (!refused) {
        QVERIFY(fx.boxes.shown().isEmpty());
        // Saving the site again is no clash with itself.
        pressIn(w, Button::Edit);
        fx.typeInto(fx.in(w, "wwDBEditSiteCity"), "Trenton");
        pressIn(w, Button::Save);
        QVERIFY2(fx.boxes.shown().isEmpty(), qPrintable(fx.boxes.texts().join('|')));
        QCOMPARE(fx.count("SELECT COUNT(*) FROM Sites WHERE SiteCity = 'Trenton'"), 1);
        return;
    }
    QCOMPARE(fx.boxes.texts(), QStringList{SitesData::duplicateCodeMessage(code, "EAS base")});
    QCOMPARE(sitesOf(fx)->state(), DataSet::State::Insert);
    QCOMPARE(fx.focused(), fx.in(w, "wwDBEditSite"));
}

void TestSitesWindow::emptyOptionalFieldsStoredAsNull()
{
    RecordsWindowFixture fx(EngineTest::engine());
    QVERIFY(fx.openSites());
    QWidget *w = fx.sites.get();
    pressIn(w, Button::Insert);
    QCOMPARE(sitesOf(fx)->state(), DataSet::State::Insert);
    typeMandatory(w, "NOR");
    // Typed and taken back again: still no value.
    fx.typeInto(fx.in(w, "wwDBEditPhone"), "609-555-1234");
    fx.typeInto(fx.in(w, "wwDBEditPhone"), "");
    fx.typeInto(fx.in(w, "wwDBEditSupervisorMiddle"), "Q");
    fx.typeInto(fx.in(w, "wwDBEditSupervisorMiddle"), "");
    pressIn(w, Button::Save);
    QVERIFY2(fx.boxes.shown().isEmpty(), qPrintable(fx.boxes.texts().join('|')));
    QCOMPARE(sitesOf(fx)->state(), DataSet::State::Browse);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM Sites WHERE Site = 'NOR' AND phone IS NULL AND email IS NULL AND "
                      "SupervisorMiddle IS NULL AND SiteZip = '08102' AND SiteState = 'NJ'"),
             1);
    QVERIFY(!sitesOf(fx)->value("SiteID").isNull());
}

void TestSitesWindow::widthFollowsThePage()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    RecordsWindowFixture fx(EngineTest::engine());
    fx.addFullSite("A");
    // As the main window holds it.
    QMdiArea area;
    area.resize(1000, 700);
    auto *frame = new QMdiSubWindow;
    auto *sites = new TfrmSites(fx.context);
    frame->setWidget(sites);
    area.addSubWindow(frame);
    area.show();
    frame->show();
    area.setActiveSubWindow(frame);
    QVERIFY(QTest::qWaitForWindowActive(&area));
    auto *pages = fx.in<QTabWidget>(sites, "PageControl1");
    const int border = frame->width() - sites->width();
    QCOMPARE(sites->width(), 400);
    QCOMPARE(pages->width(), 390);
    const int height = sites->height();

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2, Qt::AltModifier);
    QCOMPARE(pages->currentIndex(), 1);
    QCOMPARE(sites->width(), 752);
    QCOMPARE(pages->width(), 738);
    QCOMPARE(frame->width(), 752 + border);
    QCOMPARE(sites->height(), height);
    auto *navigator = fx.in(sites, "wwDBNavigator1");
    QCOMPARE(navigator->mapTo(sites, QPoint()).x() - pages->mapTo(sites, QPoint()).x(), 197);
    QCOMPARE(fx.focused(), fx.in(sites, "wwDBGrid2"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1, Qt::AltModifier);
    QCOMPARE(pages->currentIndex(), 0);
    QCOMPARE(sites->width(), 400);
    QCOMPARE(frame->width(), 400 + border);

    // A click on the tab does the same.
    QTabBar *tabs = pages->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QCOMPARE(sites->width(), 752);
    QVERIFY(fx.boxes.shown().isEmpty());
}

void TestSitesWindow::deleteAsksWithTheMedicCount()
{
    RecordsWindowFixture fx(EngineTest::engine());
    const int a = fx.addFullSite("A");
    const int b = fx.addFullSite("B");
    for (const char *medic : {"M1", "M2", "M3"}) {
        fx.db.addMedic(medic, "Ann", "Adams");
        fx.db.link(medic, a, true);
    }
    QVERIFY(fx.openSites());
    QWidget *w = fx.sites.get();
    DataSet *sites = sitesOf(fx);
    const QString question = SitesData::deleteQuestion(3, "A");
    QCOMPARE(question, QString("There are/is 3 medic(s) working in A. This action would delete all those information "
                               "and you would not be able to undo the changes. Would you like to delete this site?"));
    fx.boxes.answerOk(); // "Delete record?"
    fx.boxes.answerNo();
    pressIn(w, Button::Delete);
    QCOMPARE(fx.boxes.texts(), QStringList({"Delete record?", question}));
    QCOMPARE(fx.count("SELECT COUNT(*) FROM Sites"), 2);

    // The unlinked site: no question of its own.
    fx.boxes.clear();
    QVERIFY(sites->locate("Site", "B"));
    fx.boxes.answerOk();
    pressIn(w, Button::Delete);
    QCOMPARE(fx.boxes.texts(), QStringList{"Delete record?"});
    QCOMPARE(fx.count("SELECT COUNT(*) FROM Sites WHERE SiteID = ?", {b}), 0);

    // Yes deletes the site row; its links go with it.
    QVERIFY(sites->locate("Site", "A"));
    fx.boxes.answerOk();
    fx.boxes.answerYes();
    pressIn(w, Button::Delete);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM Sites"), 0);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM MedicXSite"), 0);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM Medics"), 3);
    QCOMPARE(fx.in<QStatusBar>(w, "StatusBar1")->findChild<QLabel *>("recordCounter")->text(),
             QString("Record 0 of 0 "));
}

void TestSitesWindow::masksInEditsAndGrid_data()
{
    QTest::addColumn<bool>("datasheet");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    for (bool datasheet : {false, true}) {
        const char *page = datasheet ? "grid" : "edit";
        QTest::addRow("%s: state", page) << datasheet << "SiteState"
                                         << "NX" << int(EditMasks::MaskKind::State);
        QTest::addRow("%s: zip", page) << datasheet << "SiteZip"
                                       << "0810" << int(EditMasks::MaskKind::Zip);
        QTest::addRow("%s: phone", page) << datasheet << "phone"
                                         << "609-555-12" << int(EditMasks::MaskKind::Phone);
        // Digits only: refused as in the medic window.
        QTest::addRow("%s: phone digits only", page) << datasheet << "phone"
                                                     << "5185550111" << int(EditMasks::MaskKind::Phone);
        QTest::addRow("%s: e-mail", page) << datasheet << "email"
                                          << "ann@site" << int(EditMasks::MaskKind::Email);
    }
}

void TestSitesWindow::masksInEditsAndGrid()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(bool, datasheet);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(int, kind);
    RecordsWindowFixture fx(EngineTest::engine());
    fx.addFullSite("A");
    QVERIFY(fx.openSites());
    QWidget *w = fx.sites.get();
    fx.in<QTabWidget>(w, "PageControl1")->setCurrentIndex(datasheet ? 1 : 0);
    pressIn(w, Button::Edit);
    const QString message = EditMasks::maskMessage(EditMasks::MaskKind(kind));
    if (datasheet) {
        auto *grid = fx.in<DBGrid>(w, "wwDBGrid2");
        fx.typeCell(grid, field, text);
        QCOMPARE(fx.boxes.texts(), QStringList{message});
        QVERIFY(grid->isEditorOpen());
    } else {
        DBEdit *edit = nullptr;
        for (DBEdit *e : w->findChildren<DBEdit *>())
            if (e->field() && e->field()->name() == field)
                edit = e;
        QVERIFY(edit);
        fx.typeInto(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(fx.boxes.texts(), QStringList{message});
        QCOMPARE(fx.focused(), static_cast<QWidget *>(edit));
        // Esc abandons the entry.
        QTest::keyClick(edit, Qt::Key_Escape);
        QCOMPARE(edit->text(), sitesOf(fx)->fieldByName(field).asString());
    }
    QCOMPARE(fx.boxes.shown().first().kind, ScriptedMessageBoxes::Kind::Error);
}

void TestSitesWindow::refusedPhoneIsNotSavedFromTheDatasheet()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    RecordsWindowFixture fx(EngineTest::engine());
    fx.addFullSite("A");
    QVERIFY(fx.openSites());
    QWidget *w = fx.sites.get();
    pressIn(w, Button::Edit);
    fx.typeInto(fx.in(w, "wwDBEditPhone"), "5185550111");
    // A click on the other page takes the focus on after the edit's message.
    auto *pages = fx.in<QTabWidget>(w, "PageControl1");
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(1).center());
    const QString message = EditMasks::maskMessage(EditMasks::MaskKind::Phone);
    QCOMPARE(fx.boxes.texts(), QStringList{message});
    pressIn(w, Button::Save);
    QCOMPARE(fx.boxes.texts(), QStringList({message, message}));
    QCOMPARE(sitesOf(fx)->state(), DataSet::State::Edit);
    QCOMPARE(fx.in<DBGrid>(w, "wwDBGrid2")->currentFieldName(), QString("phone"));
    QCOMPARE(fx.count("SELECT COUNT(*) FROM Sites WHERE phone IS NULL"), 1);
    // Written as the mask asks, it is saved.
    fx.typeCell(fx.in<DBGrid>(w, "wwDBGrid2"), "phone", "518-555-0111");
    pressIn(w, Button::Save);
    QCOMPARE(sitesOf(fx)->state(), DataSet::State::Browse);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM Sites WHERE phone = '518-555-0111'"), 1);
}

void TestSitesWindow::send_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QByteArray>("url"); // empty: nothing opened
    QTest::newRow("Ann") << "north@example.org"
                         << "Ann" << QByteArray("mailto:north@example.org?Body=Dear%20Ann%3A%0D%0A%0D%0A");
    QTest::newRow("a name with blanks and &") << "north@example.org"
                                              << "Mary Ann & Jo"
                                              << QByteArray("mailto:north@example.org?Body=Dear%20Mary%20Ann%20%26%20"
                                                            "Jo%3A%0D%0A%0D%0A");
    QTest::newRow("no address") << ""
                                << "Ann" << QByteArray();
}

void TestSitesWindow::send()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(QString, email);
    QFETCH(QString, first);
    QFETCH(QByteArray, url);
    RecordsWindowFixture fx(EngineTest::engine());
    const int a = fx.addFullSite("A");
    fx.db.run("UPDATE Sites SET SupervisorFirst = ?, email = ? WHERE SiteID = ?",
              {first, email.isEmpty() ? QVariant() : QVariant(email), a});
    QVERIFY(fx.openSites());
    QTest::mouseClick(fx.in(fx.sites.get(), "sendEmail"), Qt::LeftButton);
    if (url.isEmpty()) {
        QCOMPARE(fx.boxes.shown().size(), 1);
        QCOMPARE(fx.boxes.shown().first().kind, ScriptedMessageBoxes::Kind::Warn);
        QCOMPARE(fx.boxes.lastText(),
                 QString("Can not send an email. You have not specified email address for this person."));
        QVERIFY(fx.desktop.urls.isEmpty());
    } else {
        QVERIFY(fx.boxes.shown().isEmpty());
        QCOMPARE(fx.desktop.urls.size(), 1);
        QCOMPARE(fx.desktop.urls.first().toEncoded(), url);
    }
}

void TestSitesWindow::changesShowInTheMedicWindow()
{
    RecordsWindowFixture fx(EngineTest::engine());
    const int a = fx.addFullSite("A");
    fx.db.addMedic("M1", "Ann", "Adams");
    fx.db.link("M1", a, true);
    QVERIFY(fx.open());
    auto *medicSites = fx.find<DBGrid>("wwDBGridSites");
    QCOMPARE(fx.cell(medicSites, 0, "Site"), QString("A"));

    QVERIFY(fx.openSites());
    QWidget *w = fx.sites.get();
    pressIn(w, Button::Edit);
    fx.typeInto(fx.in(w, "wwDBEditSite"), "A-1");
    pressIn(w, Button::Save);
    QVERIFY2(fx.boxes.shown().isEmpty(), qPrintable(fx.boxes.texts().join('|')));
    QCOMPARE(fx.cell(medicSites, 0, "Site"), QString("A-1"));

    // A new site is offered by the medic's site list once saved.
    pressIn(w, Button::Insert);
    typeMandatory(w, "B");
    QVERIFY(!fx.window->data().ADOTableSites->locate("Site", "B"));
    pressIn(w, Button::Save);
    QVERIFY(fx.window->data().ADOTableSites->locate("Site", "B"));

    // A deleted one is gone from the medic's links.
    QVERIFY(sitesOf(fx)->locate("Site", "A-1"));
    fx.boxes.answerOk();
    fx.boxes.answerYes();
    pressIn(w, Button::Delete);
    QCOMPARE(medicSites->model()->rowCount(), 0);
}

QTEST_MAIN(TestSitesWindow)
#include "tst_siteswindow.moc"

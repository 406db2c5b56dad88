#include "EngineTest.h"
#include "RecordsWindowFixture.h"
#include "core/records/CertsData.h"
#include "gui/data/DBCheckBox.h"
#include "gui/data/DBEdit.h"
#include "gui/data/DBLookupCombo.h"

#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>

using Button = DBNavigator::Button;

namespace {

// CPR, ACLS and HAZ, and the medics M1..M3 at one site.
void seed(RecordsWindowFixture &fx)
{
    fx.addType("ACLS");
    fx.addType("CPR");
    fx.addType("HAZ", 1, false);
    const int site = fx.addFullSite("A");
    for (const char *medic : {"M1", "M2", "M3"}) {
        fx.db.addMedic(medic, "Ann", QStringLiteral("Adams %1").arg(medic));
        fx.db.link(medic, site, true);
    }
}

DataSet *certsOf(const RecordsWindowFixture &fx)
{
    return fx.certs->data().ADOQueryCerts;
}

void pressIn(QWidget *window, Button button)
{
    RecordsWindowFixture::in<DBNavigator>(window, "wwDBNavigator1")->button(button)->click();
}

} // namespace

class TestCertsWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init() { SKIP_UNAVAILABLE_ENGINE(); }
    void newTypeShowsDefaults();
    void deleteAsksWithTheHolderCount_data();
    void deleteAsksWithTheHolderCount();
    void renamedTypeShownInMedicWindow();
    void equivalentFollowsSavesAndDeletes();
    void datasheetEnter();
    void typingAsksTheEditQuestion();
    void closeAsksToSave();
};

void TestCertsWindow::newTypeShowsDefaults()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    RecordsWindowFixture fx(EngineTest::engine());
    seed(fx);
    QVERIFY(fx.openCerts());
    QWidget *w = fx.certs.get();
    pressIn(w, Button::Insert);
    QVERIFY(fx.boxes.shown().isEmpty()); // the navigator asked for it
    QCOMPARE(certsOf(fx)->state(), DataSet::State::Insert);
    QCOMPARE(fx.in<DBEdit>(w, "wwDBEditRenewalCycle")->text(), QString("2"));
    QCOMPARE(fx.in<DBEdit>(w, "wwDBEditReminder")->text(), QString("30"));
    QVERIFY(fx.in<DBCheckBox>(w, "wwCheckBoxRequired")->isChecked());
    QVERIFY(fx.in<DBEdit>(w, "wwDBEditCertName")->text().isEmpty());
    QCOMPARE(fx.focused(), fx.in(w, "wwDBEditCertName"));
    // Defaults alone are no change.
    QVERIFY(!certsOf(fx)->isModified());
    pressIn(w, Button::Cancel);

    // The same row from the datasheet's Insert key, after the insert question.
    auto *pages = fx.in<QTabWidget>(w, "PageControl1");
    pages->setCurrentIndex(1);
    auto *grid = fx.in<DBGrid>(w, "wwDBGrid1");
    grid->setFocus();
    fx.boxes.answerYes();
    QTest::keyClick(grid, Qt::Key_Insert);
    QCOMPARE(fx.boxes.texts(), QStringList{"Would you like to insert a new certification?"});
    const int row = certsOf(fx)->recNo() - 1;
    QCOMPARE(fx.cell(grid, row, "RenewalCycle"), QString("2"));
    QCOMPARE(fx.cell(grid, row, "reminder"), QString("30"));
    QCOMPARE(grid->model()->index(row, 3).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // After an insert the first field has the focus: on this page, the name column.
    QCOMPARE(fx.focused(), static_cast<QWidget *>(grid));
    QCOMPARE(grid->currentFieldName(), QString("CertName"));
}

void TestCertsWindow::deleteAsksWithTheHolderCount_data()
{
    QTest::addColumn<int>("holders");
    QTest::newRow("one medic") << 1;
    QTest::newRow("three medics") << 3;
    QTest::newRow("no medic") << 0;
}

void TestCertsWindow::deleteAsksWithTheHolderCount()
{
    QFETCH(int, holders);
    RecordsWindowFixture fx(EngineTest::engine());
    seed(fx);
    const int cpr = fx.db.value("SELECT CertID FROM Certs WHERE CertName = 'CPR'").toInt();
    const int acls = fx.db.value("SELECT CertID FROM Certs WHERE CertName = 'ACLS'").toInt();
    const QStringList medics{"M1", "M2", "M3"};
    for (int i = 0; i < holders; ++i)
        fx.db.holds(medics[i], cpr, MedicWindowFixture::today.addDays(20));
    fx.db.holds("M1", acls, MedicWindowFixture::today.addDays(40));
    fx.db.holds("M3", acls, MedicWindowFixture::today.addDays(40));
    QVERIFY(fx.openCerts());
    QWidget *w = fx.certs.get();
    DataSet *certs = certsOf(fx);
    const QString cprQuestion = CertsData::deleteQuestion(holders, "CPR");
    QCOMPARE(CertsData::deleteQuestion(1, "CPR"),
             QString("There are/is 1 medic(s) certified in CPR. This action would delete all those information and "
                     "you would not be able to undo the changes. Would you like to delete this certificate?"));

    QVERIFY(certs->locate("CertName", "CPR"));
    fx.boxes.answerOk(); // "Delete record?"
    if (holders > 0) {
        fx.boxes.answerNo();
        pressIn(w, Button::Delete);
        QCOMPARE(fx.boxes.texts(), QStringList({"Delete record?", cprQuestion}));
        QCOMPARE(fx.count("SELECT COUNT(*) FROM Certs WHERE CertName = 'CPR'"), 1);
        QCOMPARE(fx.count("SELECT COUNT(*) FROM MedicXCert WHERE CertID = ?", {cpr}), holders);

        // The next delete counts its own row.
        fx.boxes.clear();
        QVERIFY(certs->locate("CertName", "ACLS"));
        fx.boxes.answerOk();
        fx.boxes.answerYes();
        pressIn(w, Button::Delete);
        QCOMPARE(fx.boxes.texts(), QStringList({"Delete record?", CertsData::deleteQuestion(2, "ACLS")}));
        QCOMPARE(fx.count("SELECT COUNT(*) FROM Certs WHERE CertName = 'ACLS'"), 0);
        // Only the type's row is deleted; its certifications go with it.
        QCOMPARE(fx.count("SELECT COUNT(*) FROM MedicXCert WHERE CertID = ?", {acls}), 0);
        QCOMPARE(fx.count("SELECT COUNT(*) FROM MedicXCert"), holders);
    } else {
        pressIn(w, Button::Delete);
        QCOMPARE(fx.boxes.texts(), QStringList{"Delete record?"});
        QCOMPARE(fx.count("SELECT COUNT(*) FROM Certs WHERE CertName = 'CPR'"), 0);
        QCOMPARE(fx.count("SELECT COUNT(*) FROM MedicXCert"), 2);
    }
    QCOMPARE(fx.in<QStatusBar>(w, "StatusBar1")->findChild<QLabel *>("recordCounter")->text(),
             QString("Record %1 of %2 ").arg(certs->recNo()).arg(certs->recordCount()));
}

void TestCertsWindow::renamedTypeShownInMedicWindow()
{
    RecordsWindowFixture fx(EngineTest::engine());
    seed(fx);
    const int cpr = fx.db.value("SELECT CertID FROM Certs WHERE CertName = 'CPR'").toInt();
    const int acls = fx.db.value("SELECT CertID FROM Certs WHERE CertName = 'ACLS'").toInt();
    fx.db.holds("M1", cpr, MedicWindowFixture::today.addDays(30));
    fx.db.holds("M1", acls, MedicWindowFixture::today.addDays(-5));
    QVERIFY(fx.open());
    QVERIFY(fx.medic()->locate("MedicNum", "M1"));
    auto *current = fx.find<DBGrid>("DBGrid2");
    auto *overdue = fx.find<DBGrid>("DBGrid3");
    QCOMPARE(fx.cell(current, 0, "CertCurrent"), QString("CPR"));
    QCOMPARE(fx.cell(overdue, 0, "CertODue"), QString("ACLS"));

    QVERIFY(fx.openCerts());
    QWidget *w = fx.certs.get();
    QVERIFY(certsOf(fx)->locate("CertName", "CPR"));
    pressIn(w, Button::Edit);
    fx.typeInto(fx.in(w, "wwDBEditCertName"), "CPR-2");
    pressIn(w, Button::Save);
    QVERIFY2(fx.boxes.shown().isEmpty(), qPrintable(fx.boxes.texts().join('|')));
    QCOMPARE(fx.cell(current, 0, "CertCurrent"), QString("CPR-2"));

    // A type no longer required leaves the medic's "Required only" lists at once.
    QVERIFY(certsOf(fx)->locate("CertName", "ACLS"));
    fx.boxes.answerYes(); // "Would you like to edit this certification?"
    auto *required = fx.in<DBCheckBox>(w, "wwCheckBoxRequired");
    QTest::mouseClick(required, Qt::LeftButton, {}, QPoint(6, required->height() / 2));
    QVERIFY(!required->isChecked());
    QCOMPARE(fx.boxes.texts(), QStringList{"Would you like to edit this certification?"});
    pressIn(w, Button::Save);
    QCOMPARE(overdue->model()->rowCount(), 0);
    QCOMPARE(fx.db.value("SELECT Required FROM Certs WHERE CertID = ?", {acls}).toBool(), false);
}

void TestCertsWindow::equivalentFollowsSavesAndDeletes()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    RecordsWindowFixture fx(EngineTest::engine());
    seed(fx);
    QVERIFY(fx.openCerts());
    QWidget *w = fx.certs.get();
    auto *equivalent = fx.in<DBLookupCombo>(w, "wwDBLookupCombo2");
    const auto offered = [equivalent] {
        QStringList names;
        for (int i = 0; i < equivalent->count(); ++i)
            names << equivalent->itemText(i);
        return names;
    };
    QCOMPARE(offered(), QStringList({"ACLS", "CPR", "HAZ"}));

    pressIn(w, Button::Insert);
    fx.typeInto(fx.in(w, "wwDBEditCertName"), "BLS");
    fx.typeInto(fx.in(w, "wwDBEditCertFull"), "Basic Life Support");
    pressIn(w, Button::Save);
    QCOMPARE(offered(), QStringList({"ACLS", "BLS", "CPR", "HAZ"}));

    // Chosen as another type's equivalent, it is stored by its CertID.
    QVERIFY(certsOf(fx)->locate("CertName", "HAZ"));
    pressIn(w, Button::Edit);
    equivalent->setFocus();
    QTest::keyClick(equivalent, Qt::Key_Down);
    QTest::keyClick(equivalent, Qt::Key_Down);
    QCOMPARE(equivalent->currentText(), QString("BLS"));
    pressIn(w, Button::Save);
    const QVariant bls = fx.db.value("SELECT CertID FROM Certs WHERE CertName = 'BLS'");
    QCOMPARE(fx.db.value("SELECT equivalent FROM Certs WHERE CertName = 'HAZ'").toInt(), bls.toInt());

    QVERIFY(certsOf(fx)->locate("CertName", "BLS"));
    fx.boxes.answerOk();
    pressIn(w, Button::Delete);
    QCOMPARE(offered(), QStringList({"ACLS", "CPR", "HAZ"}));
}

void TestCertsWindow::datasheetEnter()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    RecordsWindowFixture fx(EngineTest::engine());
    seed(fx);
    QVERIFY(fx.openCerts());
    QWidget *w = fx.certs.get();
    QTest::keyClick(fx.focused(), Qt::Key_F2, Qt::AltModifier);
    auto *grid = fx.in<DBGrid>(w, "wwDBGrid1");
    QCOMPARE(fx.focused(), static_cast<QWidget *>(grid));
    QCOMPARE(grid->currentFieldName(), QString("CertName"));

    // Browsing, Enter starts editing after the question.
    fx.boxes.answerYes();
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(fx.boxes.texts(), QStringList{"Would you like to edit this certification?"});
    QCOMPARE(certsOf(fx)->state(), DataSet::State::Edit);
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(grid->currentFieldName(), QString("CertFull"));
    fx.typeCell(grid, "CertFull", "Advanced life support", Qt::Key_Return);
    QCOMPARE(grid->currentFieldName(), QString("RenewalCycle"));
    for (const char *next : {"Required", "cboEq", "reminder"}) {
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(grid->currentFieldName(), QString(next));
    }
    // On the last column: the save question, then back to the first column.
    fx.boxes.answerYes();
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(fx.boxes.lastText(), QString("Would you like to save changes?"));
    QCOMPARE(certsOf(fx)->state(), DataSet::State::Browse);
    QCOMPARE(grid->currentFieldName(), QString("CertName"));
    QCOMPARE(fx.db.value("SELECT CertFull FROM Certs WHERE CertName = 'ACLS'").toString(),
             QString("Advanced life support"));

    // A refused save leaves the grid on the missing field.
    fx.boxes.clear();
    fx.boxes.answerYes();
    QTest::keyClick(grid, Qt::Key_Return);
    fx.typeCell(grid, "CertFull", "", Qt::Key_Return);
    grid->setCurrentIndex(grid->model()->index(certsOf(fx)->recNo() - 1, 5));
    fx.boxes.answerYes();
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(fx.boxes.texts(),
             QStringList({"Would you like to edit this certification?", "Would you like to save changes?",
                          "Field(s): Cert Full Description are mandatory!"}));
    QCOMPARE(certsOf(fx)->state(), DataSet::State::Edit);
    QCOMPARE(grid->currentFieldName(), QString("CertFull"));
}

void TestCertsWindow::typingAsksTheEditQuestion()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    RecordsWindowFixture fx(EngineTest::engine());
    seed(fx);
    QVERIFY(fx.openCerts());
    QWidget *w = fx.certs.get();
    auto *full = fx.in<DBEdit>(w, "wwDBEditCertFull");
    full->setFocus();
    fx.boxes.answerNo();
    QTest::keyClick(full, Qt::Key_Z);
    QCOMPARE(fx.boxes.texts(), QStringList{"Would you like to edit this certification?"});
    QCOMPARE(certsOf(fx)->state(), DataSet::State::Browse);
    QCOMPARE(full->text(), QString("ACLS full"));
    // The navigator's Edit asks nothing.
    pressIn(w, Button::Edit);
    QCOMPARE(certsOf(fx)->state(), DataSet::State::Edit);
    QCOMPARE(fx.boxes.shown().size(), 1);
}

void TestCertsWindow::closeAsksToSave()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    RecordsWindowFixture fx(EngineTest::engine());
    seed(fx);
    const int cpr = fx.db.value("SELECT CertID FROM Certs WHERE CertName = 'CPR'").toInt();
    fx.db.holds("M1", cpr, MedicWindowFixture::today.addDays(30));
    QVERIFY(fx.open());
    QVERIFY(fx.medic()->locate("MedicNum", "M1"));
    QVERIFY(fx.openCerts());
    QWidget *w = fx.certs.get();
    QVERIFY(certsOf(fx)->locate("CertName", "CPR"));
    pressIn(w, Button::Edit);
    fx.typeInto(fx.in(w, "wwDBEditCertFull"), "Heart and lungs");

    // Enter released on Close while editing: the save question, then the first field.
    auto *close = fx.in<QPushButton>(w, "Button1");
    close->setFocus();
    fx.boxes.answerYes();
    QTest::keyRelease(close, Qt::Key_Return);
    QCOMPARE(fx.boxes.texts(), QStringList{"Would you like to save changes?"});
    QCOMPARE(fx.db.value("SELECT CertFull FROM Certs WHERE CertID = ?", {cpr}).toString(), QString("Heart and lungs"));
    QCOMPARE(fx.focused(), fx.in(w, "wwDBEditCertName"));
    QVERIFY(w->isVisible());

    // Close with unsaved changes: Cancel keeps the window and the changes.
    fx.boxes.clear();
    fx.boxes.answerYes(); // "Would you like to edit this certification?"
    fx.typeInto(fx.in(w, "wwDBEditCertName"), "CPR-R");
    QCOMPARE(certsOf(fx)->state(), DataSet::State::Edit);
    fx.boxes.answerCancel();
    close->click();
    QCOMPARE(fx.boxes.texts(), QStringList({"Would you like to edit this certification?",
                                            "Would you like to save changes to the record you have just edited?"}));
    QVERIFY(w->isVisible());
    QCOMPARE(certsOf(fx)->state(), DataSet::State::Edit);
    fx.boxes.answerYes();
    close->click();
    QVERIFY(!w->isVisible());
    QCOMPARE(fx.db.value("SELECT CertName FROM Certs WHERE CertID = ?", {cpr}).toString(), QString("CPR-R"));
    QCOMPARE(fx.cell(fx.find<DBGrid>("DBGrid2"), 0, "CertCurrent"), QString("CPR-R"));
}

QTEST_MAIN(TestCertsWindow)
#include "tst_certswindow.moc"

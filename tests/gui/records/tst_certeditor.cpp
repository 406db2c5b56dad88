#include "EngineTest.h"
#include "RecordsWindowFixture.h"
#include "core/records/MedicCertData.h"
#include "gui/common/WindowHelp.h"
#include "gui/data/DBEdit.h"
#include "gui/data/DBLookupCombo.h"
#include "gui/records/TfrmMedic_Cert.h"

#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>

using Button = DBNavigator::Button;

namespace {

// The medic M1 (Ann Adams) at a site; CPR renews every 2 years, HAZ every year.
struct Types
{
    int cpr = 0;
    int haz = 0;
};

Types seed(RecordsWindowFixture &fx)
{
    fx.db.addMedic("M1", "Ann", "Adams");
    fx.db.link("M1", fx.addFullSite("A"), true);
    return {fx.addType("CPR", 2), fx.addType("HAZ", 1)};
}

class EditorSteps
{
public:
    explicit EditorSteps(QWidget *editor) : w(editor) {}

    DBGrid *grid() const { return RecordsWindowFixture::in<DBGrid>(w, "wwDBGridCertifications"); }
    DataSet *list() const { return static_cast<TfrmMedic_Cert *>(w)->data().ADOQueryCertifications; }
    QDate date(const char *field) const
    {
        const Field &f = list()->fieldByName(field);
        return f.isNull() ? QDate() : f.value().toDateTime().date();
    }
    void press(Button button) const
    {
        RecordsWindowFixture::in<DBNavigator>(w, "wwDBNavigator1")->button(button)->click();
    }
    void close() const { RecordsWindowFixture::in<QPushButton>(w, "Button1")->click(); }
    // Each key to whatever has the focus by then, as a keyboard does.
    static void typeAhead(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
    }

    QWidget *w;
};

} // namespace

class TestCertEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init() { SKIP_UNAVAILABLE_ENGINE(); }
    void opensOnTheMedicsCertifications();
    void issuedProposesExpiresWithoutAQuestion();
    void savedRowExpiresAsksForIssued_data();
    void savedRowExpiresAsksForIssued();
    void february29_data();
    void february29();
    void refusedSaves_data();
    void refusedSaves();
    void refusedSaveOnTheLastColumnKeepsTheRow_data();
    void refusedSaveOnTheLastColumnKeepsTheRow();
    void duplicateCertification();
    void firstCertificationTypedIntoAnEmptyList_data();
    void firstCertificationTypedIntoAnEmptyList();
    void typeNotInTheList_data();
    void typeNotInTheList();
    void nameThatBeginsAnother_data();
    void nameThatBeginsAnother();

private:
    // Presses "Manage Certs" (the medic goes into edit) and runs `step` in the editor.
    static void inEditor(RecordsWindowFixture &fx, const std::function<void(EditorSteps &)> &step);
};

void TestCertEditor::inEditor(RecordsWindowFixture &fx, const std::function<void(EditorSteps &)> &step)
{
    bool ran = false;
    fx.modal.onNextModal([&](QWidget *w) {
        QVERIFY(qobject_cast<TfrmMedic_Cert *>(w));
        ran = true;
        EditorSteps steps(w);
        step(steps);
    });
    fx.boxes.answerYes(); // "Would you like to edit this medic?"
    QTest::mouseClick(fx.find("BtnManageCerts"), Qt::LeftButton);
    QVERIFY(ran);
}

void TestCertEditor::opensOnTheMedicsCertifications()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    RecordsWindowFixture fx(EngineTest::engine());
    const Types t = seed(fx);
    fx.db.addMedic("M2", "Bob", "Brown");
    fx.db.holds("M1", t.haz, MedicWindowFixture::today.addDays(200));
    fx.db.holds("M1", t.cpr, MedicWindowFixture::today.addDays(-3));
    fx.db.holds("M2", t.cpr, MedicWindowFixture::today.addDays(50));
    QVERIFY(fx.open());
    QVERIFY(fx.medic()->locate("MedicNum", "M1"));
    inEditor(fx, [&](EditorSteps &e) {
        QCOMPARE(e.w->windowTitle(), QString("Medic / Certifications"));
        QCOMPARE(WindowHelp::contextOf(e.w), 1100);
        QCOMPARE(fx.medic()->state(), DataSet::State::Edit);
        QCOMPARE(fx.in<QLabel>(e.w, "lblName")->text(), QString("Adams, Ann"));
        QCOMPARE(fx.in<QLabel>(e.w, "lblMedicNum")->text(), QString("Medic #: M1"));
        QCOMPARE(fx.in<QLabel>(e.w, "lblMedicNum")->accessibleName(), QString("Medic #: M1"));
        // The medic's own rows, earliest expiry first.
        QCOMPARE(e.grid()->model()->rowCount(), 2);
        QCOMPARE(fx.cell(e.grid(), 0, "cboCert"), QString("CPR"));
        QCOMPARE(fx.cell(e.grid(), 1, "cboCert"), QString("HAZ"));
        QStringList titles;
        for (int c = 0; c < e.grid()->model()->columnCount(); ++c)
            titles << e.grid()->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, QStringList({"Cert", "Expires", "Issued", "Instr", "Cert Number"}));
        QCOMPARE(fx.in<QStatusBar>(e.w, "StatusBar1")->findChild<QLabel *>("recordCounter")->text(),
                 QString("Record 1 of 2 "));
        QStringList buttons;
        for (QToolButton *b : fx.in(e.w, "wwDBNavigator1")->findChildren<QToolButton *>())
            if (b->isVisibleTo(fx.in(e.w, "wwDBNavigator1")))
                buttons << b->text();
        QCOMPARE(buttons, QStringList({"Insert", "Delete", "Cancel"}));
        QCOMPARE(fx.focused(), static_cast<QWidget *>(e.grid()));

        // A single click ticks "Instr" on the current row.
        const QRect instr = e.grid()->visualRect(e.grid()->model()->index(0, 3));
        QTest::mouseClick(e.grid()->viewport(), Qt::LeftButton, {}, instr.center());
        QCOMPARE(e.list()->value("Instructor").toBool(), true);
        e.close();
    });
    QCOMPARE(fx.boxes.texts(), QStringList{"Would you like to edit this medic?"});
    QCOMPARE(fx.db.value("SELECT Instructor FROM MedicXCert WHERE MedicNum = 'M1' AND CertID = ?", {t.cpr}).toBool(),
             true);
    QCOMPARE(fx.medic()->state(), DataSet::State::Edit);
}

void TestCertEditor::issuedProposesExpiresWithoutAQuestion()
{
    RecordsWindowFixture fx(EngineTest::engine());
    const Types t = seed(fx);
    QVERIFY(fx.open());
    inEditor(fx, [&](EditorSteps &e) {
        e.press(Button::Insert);
        QCOMPARE(e.list()->state(), DataSet::State::Insert);
        QCOMPARE(e.grid()->currentFieldName(), QString("cboCert"));
        fx.typeCell(e.grid(), "cboCert", "CPR");
        QCOMPARE(e.list()->value("CertID").toInt(), t.cpr);
        fx.typeCell(e.grid(), "Issued", "03/15/2020");
        QCOMPARE(e.date("Issued"), QDate(2020, 3, 15));
        QCOMPARE(e.date("Expires"), QDate(2022, 3, 15));
        QCOMPARE(fx.cell(e.grid(), e.list()->recNo() - 1, "Expires"), QString("3/15/2022"));
        // A row being inserted keeps its own expiry date, and a changed one asks nothing.
        fx.typeCell(e.grid(), "Expires", "03/16/2022");
        fx.typeCell(e.grid(), "Issued", "03/14/2020");
        QCOMPARE(e.date("Expires"), QDate(2022, 3, 16));
        QCOMPARE(e.date("Issued"), QDate(2020, 3, 14));
        e.close();
    });
    QCOMPARE(fx.boxes.texts(), QStringList{"Would you like to edit this medic?"});
    QCOMPARE(fx.count("SELECT COUNT(*) FROM MedicXCert WHERE MedicNum = 'M1' AND CertID = ? AND Issued = ? AND "
                      "Expires = ?",
                      {t.cpr, fx.db.date(QDate(2020, 3, 14)), fx.db.date(QDate(2022, 3, 16))}),
             1);
    // Close brought the medic window's lists up to date.
    QCOMPARE(fx.find<DBGrid>("DBGrid3")->model()->rowCount(), 1);
    QCOMPARE(fx.cell(fx.find<DBGrid>("DBGrid3"), 0, "CertODue"), QString("CPR"));
}

void TestCertEditor::savedRowExpiresAsksForIssued_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void TestCertEditor::savedRowExpiresAsksForIssued()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(bool, yes);
    RecordsWindowFixture fx(EngineTest::engine());
    const Types t = seed(fx);
    fx.db.run("INSERT INTO MedicXCert (MedicNum, CertID, Issued, Expires) VALUES ('M1', ?, ?, ?)",
              {t.cpr, fx.db.date(QDate(2024, 1, 10)), fx.db.date(QDate(2026, 1, 10))});
    QVERIFY(fx.open());
    inEditor(fx, [&](EditorSteps &e) {
        fx.boxes.answer(yes ? MessageBoxes::Answer::Yes : MessageBoxes::Answer::No);
        fx.typeCell(e.grid(), "Expires", "01/10/2028");
        QCOMPARE(fx.boxes.lastText(), QString("Would you like to set Issued date to 1/10/2026"));
        QCOMPARE(e.date("Issued"), yes ? QDate(2026, 1, 10) : QDate(2024, 1, 10));

        // Issued of a saved row asks about Expires the same way.
        fx.boxes.answerNo();
        fx.typeCell(e.grid(), "Issued", "02/01/2026");
        QCOMPARE(fx.boxes.lastText(), QString("Would you like to set Expires date to 2/1/2028"));
        QCOMPARE(e.date("Expires"), QDate(2028, 1, 10));
        e.close();
    });
    QCOMPARE(fx.count("SELECT COUNT(*) FROM MedicXCert WHERE Issued = ? AND Expires = ?",
                      {fx.db.date(QDate(2026, 2, 1)), fx.db.date(QDate(2028, 1, 10))}),
             1);
}

void TestCertEditor::february29_data()
{
    QTest::addColumn<bool>("typeFirst");
    QTest::newRow("type, then date") << true;
    QTest::newRow("date, then type") << false;
}

void TestCertEditor::february29()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(bool, typeFirst);
    RecordsWindowFixture fx(EngineTest::engine());
    const Types t = seed(fx);
    QVERIFY(fx.open());
    inEditor(fx, [&](EditorSteps &e) {
        e.press(Button::Insert);
        if (typeFirst) {
            fx.typeCell(e.grid(), "cboCert", "HAZ");
            fx.typeCell(e.grid(), "Issued", "02/29/2020");
            QCOMPARE(e.date("Expires"), QDate(2021, 2, 28));
            e.close();
            return;
        }
        fx.typeCell(e.grid(), "Issued", "02/29/2020");
        fx.typeCell(e.grid(), "cboCert", "HAZ");
        QVERIFY(e.date("Expires").isNull());
        e.close();
        QCOMPARE(fx.boxes.lastText(), QString("Error during setting expires date. Set it manually."));
        QVERIFY(e.w->isVisible());
        QCOMPARE(e.list()->state(), DataSet::State::Insert);
        QCOMPARE(e.grid()->currentFieldName(), QString("Expires"));
        fx.typeCell(e.grid(), "Expires", "03/01/2021");
        e.close();
    });
    QCOMPARE(fx.db.value("SELECT Expires FROM MedicXCert WHERE CertID = ?", {t.haz}).toDateTime().date(),
             typeFirst ? QDate(2021, 2, 28) : QDate(2021, 3, 1));
}

void TestCertEditor::refusedSaves_data()
{
    QTest::addColumn<QString>("cert");
    QTest::addColumn<QString>("issued");
    QTest::addColumn<QString>("expires");
    QTest::addColumn<QString>("message");
    const QString noDate = "You have not specified either issued or expires. You should enter at least one of them.";
    QTest::newRow("issued equal to expires") << "CPR"
                                             << "05/05/2025"
                                             << "05/05/2025"
                                             << "Issued date should be a date before exprires date.";
    QTest::newRow("neither date") << "CPR"
                                  << ""
                                  << "" << noDate;
    // The date check comes last and keeps its column.
    QTest::newRow("no cert and neither date") << ""
                                              << ""
                                              << ""
                                              << "Cert is a mandatory field.\r\n" + noDate;
}

void TestCertEditor::refusedSaves()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(QString, cert);
    QFETCH(QString, issued);
    QFETCH(QString, expires);
    QFETCH(QString, message);
    RecordsWindowFixture fx(EngineTest::engine());
    seed(fx);
    QVERIFY(fx.open());
    inEditor(fx, [&](EditorSteps &e) {
        e.press(Button::Insert);
        if (!cert.isEmpty())
            fx.typeCell(e.grid(), "cboCert", cert);
        else
            fx.typeCell(e.grid(), "CertNum", "A-1");
        // Expires first: a new row keeps it when Issued follows.
        if (!expires.isEmpty())
            fx.typeCell(e.grid(), "Expires", expires);
        if (!issued.isEmpty())
            fx.typeCell(e.grid(), "Issued", issued);
        e.close();
        QCOMPARE(fx.boxes.lastText(), message);
        QVERIFY(e.w->isVisible());
        QCOMPARE(e.list()->state(), DataSet::State::Insert);
        QCOMPARE(fx.focused(), static_cast<QWidget *>(e.grid()));
        QCOMPARE(e.grid()->currentFieldName(), QString("Issued"));
        e.press(Button::Cancel);
        e.close();
    });
    QCOMPARE(fx.count("SELECT COUNT(*) FROM MedicXCert"), 0);
}

void TestCertEditor::refusedSaveOnTheLastColumnKeepsTheRow_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Tab") << int(Qt::Key_Tab);
}

void TestCertEditor::refusedSaveOnTheLastColumnKeepsTheRow()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(int, key);
    RecordsWindowFixture fx(EngineTest::engine());
    const Types t = seed(fx);
    fx.db.holds("M1", t.haz, MedicWindowFixture::today.addDays(200));
    fx.db.holds("M1", t.cpr, MedicWindowFixture::today.addDays(300));
    QVERIFY(fx.open());
    inEditor(fx, [&](EditorSteps &e) {
        // The earlier of two rows: the last column's key would move on to the other one.
        QVERIFY(e.list()->locate("CertID", t.haz));
        const int row = e.list()->recNo() - 1;
        QCOMPARE(row, 0);
        fx.boxes.answerNo(); // "Would you like to set Expires date to …"
        fx.typeCell(e.grid(), "Issued", "05/05/2035");
        fx.typeCell(e.grid(), "CertNum", "H-1", Qt::Key(key));
        QCOMPARE(fx.boxes.lastText(), QString("Issued date should be a date before exprires date."));
        QCOMPARE(e.list()->state(), DataSet::State::Edit);
        QCOMPARE(e.list()->recNo() - 1, row);
        QTRY_COMPARE(e.grid()->currentIndex().row(), row);
        QCOMPARE(e.grid()->currentFieldName(), QString("Issued"));
        QVERIFY(!e.grid()->isEditorOpen());
        QCOMPARE(fx.cell(e.grid(), row, "cboCert"), QString("HAZ"));
        // The keys typed next go into that cell, every one of them.
        QCOMPARE(fx.focused(), static_cast<QWidget *>(e.grid()));
        fx.boxes.answerNo(); // "Would you like to set Expires date to …"
        EditorSteps::typeAhead("05/05/2020");
        QVERIFY(e.grid()->isEditorOpen());
        QCOMPARE(e.grid()->currentIndex().row(), row);
        QTest::keyClick(fx.focused(), Qt::Key_Tab);
        QCOMPARE(e.date("Issued"), QDate(2020, 5, 5));
        e.close();
    });
    QCOMPARE(fx.count("SELECT COUNT(*) FROM MedicXCert WHERE CertID = ? AND Issued = ? AND CertNum = 'H-1'",
                      {t.haz, fx.db.date(QDate(2020, 5, 5))}),
             1);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM MedicXCert"), 2);
}

void TestCertEditor::duplicateCertification()
{
    RecordsWindowFixture fx(EngineTest::engine());
    const Types t = seed(fx);
    fx.db.holds("M1", t.cpr, MedicWindowFixture::today.addDays(100));
    QVERIFY(fx.open());
    inEditor(fx, [&](EditorSteps &e) {
        e.press(Button::Insert);
        fx.typeCell(e.grid(), "cboCert", "CPR");
        fx.typeCell(e.grid(), "Expires", "01/01/2030");
        e.close();
        QCOMPARE(fx.boxes.lastText(), QString("Duplicate certificate entry. You should change certificate name or "
                                              "discard changes and edit existing record."));
        QVERIFY(e.w->isVisible());
        QCOMPARE(e.list()->state(), DataSet::State::Insert);
        QCOMPARE(e.grid()->currentFieldName(), QString("cboCert"));
        // Another type saves the row.
        fx.typeCell(e.grid(), "cboCert", "HAZ");
        e.close();
    });
    QCOMPARE(fx.count("SELECT COUNT(*) FROM MedicXCert WHERE MedicNum = 'M1'"), 2);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM MedicXCert WHERE CertID = ? AND Expires = ?",
                      {t.haz, fx.db.date(QDate(2030, 1, 1))}),
             1);
}

void TestCertEditor::firstCertificationTypedIntoAnEmptyList_data()
{
    QTest::addColumn<bool>("enterFirst");
    QTest::newRow("typed at once") << false;
    QTest::newRow("after Enter") << true;
}

void TestCertEditor::firstCertificationTypedIntoAnEmptyList()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(bool, enterFirst);
    RecordsWindowFixture fx(EngineTest::engine());
    const Types t = seed(fx);
    QVERIFY(fx.open());
    inEditor(fx, [&](EditorSteps &e) {
        QCOMPARE(e.grid()->model()->rowCount(), 0);
        QCOMPARE(fx.focused(), static_cast<QWidget *>(e.grid()));
        if (enterFirst) {
            // Enter starts the row instead of moving on towards "&Close".
            QTest::keyClick(e.grid(), Qt::Key_Return);
            QCOMPARE(e.list()->state(), DataSet::State::Insert);
            QVERIFY(e.w->isVisible());
            QTest::keyClick(e.grid(), Qt::Key_F2);
        }
        EditorSteps::typeAhead("CPR");
        QCOMPARE(e.list()->state(), DataSet::State::Insert);
        QVERIFY(e.grid()->isEditorOpen());
        QTest::keyClick(fx.focused(), Qt::Key_Tab);
        QCOMPARE(e.list()->value("CertID").toInt(), t.cpr);
        fx.typeCell(e.grid(), "Expires", "01/01/2030");
        e.close();
    });
    QCOMPARE(fx.count("SELECT COUNT(*) FROM MedicXCert WHERE MedicNum = 'M1' AND CertID = ?", {t.cpr}), 1);
}

void TestCertEditor::typeNotInTheList_data()
{
    QTest::addColumn<bool>("add");
    QTest::newRow("added") << true;
    QTest::newRow("not added") << false;
}

void TestCertEditor::typeNotInTheList()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(bool, add);
    RecordsWindowFixture fx(EngineTest::engine());
    seed(fx);
    QVERIFY(fx.open());
    inEditor(fx, [&](EditorSteps &e) {
        e.press(Button::Insert);
        const QString question = "Cert \"BLS\" is not in the list!\r\nWould you like to add \"BLS\" to the list?";
        if (!add) {
            fx.boxes.answerNo();
            fx.typeCell(e.grid(), "cboCert", "BLS");
            QCOMPARE(fx.boxes.lastText(), question);
            QVERIFY(e.list()->fieldByName("CertID").isNull());
            // Not accepted: the drop-down keeps the focus.
            QVERIFY(e.grid()->isEditorOpen());
            QTest::keyClick(fx.focused(), Qt::Key_Escape);
            e.press(Button::Cancel);
            e.close();
            return;
        }
        bool added = false;
        fx.modal.onNextModal([&](QWidget *certs) {
            QVERIFY(qobject_cast<TfrmCerts *>(certs));
            QCOMPARE(WindowHelp::contextOf(certs), 1200);
            auto *name = fx.in<DBEdit>(certs, "wwDBEditCertName");
            QCOMPARE(name->text(), QString("BLS"));
            QVERIFY(!name->isEnabled());
            QTest::keyClicks(fx.focused(), "Basic Life Support");
            added = true;
            fx.in<QPushButton>(certs, "Button1")->click();
        });
        fx.boxes.answerYes();
        fx.typeCell(e.grid(), "cboCert", "BLS");
        QVERIFY(added);
        QCOMPARE(fx.boxes.texts().mid(1), QStringList{question});
        const QVariant bls = fx.db.value("SELECT CertID FROM Certs WHERE CertName = 'BLS'");
        QVERIFY(!bls.isNull());
        QCOMPARE(e.list()->value("CertID").toInt(), bls.toInt());
        QCOMPARE(fx.cell(e.grid(), e.list()->recNo() - 1, "cboCert"), QString("BLS"));
        // The new type proposes with its default cycle.
        fx.typeCell(e.grid(), "Issued", "04/01/2025");
        QCOMPARE(e.date("Expires"), QDate(2027, 4, 1));
        e.close();
    });
    if (add) {
        QCOMPARE(fx.count("SELECT COUNT(*) FROM MedicXCert WHERE MedicNum = 'M1'"), 1);
        QCOMPARE(fx.cell(fx.find<DBGrid>("DBGrid2"), 0, "CertCurrent"), QString("BLS"));
    } else {
        QCOMPARE(fx.count("SELECT COUNT(*) FROM Certs"), 2);
        QCOMPARE(fx.count("SELECT COUNT(*) FROM MedicXCert"), 0);
    }
}

void TestCertEditor::nameThatBeginsAnother_data()
{
    QTest::addColumn<bool>("takeCompletion");
    QTest::newRow("typed whole") << false;
    QTest::newRow("completion taken with End") << true;
}

void TestCertEditor::nameThatBeginsAnother()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(bool, takeCompletion);
    RecordsWindowFixture fx(EngineTest::engine());
    seed(fx);
    const int emtb = fx.addType("EMT-B", 2);
    QVERIFY(fx.open());
    inEditor(fx, [&](EditorSteps &e) {
        e.press(Button::Insert);
        DBGrid *grid = e.grid();
        grid->setCurrentIndex(grid->model()->index(e.list()->recNo() - 1, 0));
        QTest::keyClick(grid, Qt::Key_F2);
        auto *combo = qobject_cast<DBLookupCombo *>(fx.focused());
        QVERIFY(combo);
        QTest::keyClicks(combo, "EMT");
        // The match is shown, ahead of the typing.
        QCOMPARE(combo->currentText(), QString("EMT-B"));
        if (takeCompletion)
            QTest::keyClick(combo, Qt::Key_End);
        else
            fx.boxes.answerNo();
        QTest::keyClick(combo, Qt::Key_Tab);
        if (takeCompletion) {
            QCOMPARE(e.list()->value("CertID").toInt(), emtb);
            QCOMPARE(fx.boxes.texts(), QStringList{"Would you like to edit this medic?"});
        } else {
            QCOMPARE(fx.boxes.lastText(),
                     QString("Cert \"EMT\" is not in the list!\r\nWould you like to add \"EMT\" to the list?"));
            QVERIFY(e.list()->fieldByName("CertID").isNull());
        }
        e.press(Button::Cancel);
        e.close();
    });
}

QTEST_MAIN(TestCertEditor)
#include "tst_certeditor.moc"

#include "EngineTest.h"
#include "MedicWindowFixture.h"
#include "core/documents/CertFileStore.h"
#include "gui/data/DBDateEdit.h"
#include "gui/data/DBEdit.h"
#include "gui/data/DBLookupCombo.h"
#include "gui/data/DBRadioGroup.h"
#include "gui/data/DBRichEdit.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

using Button = DBNavigator::Button;
using Engine = MedicFixture::Engine;

namespace {

// Two medics with a main site each, plus one without any site.
void seed(const MedicFixture &db, bool withSiteless = false)
{
    const int a = db.addSite("A");
    db.addMedic("M1", "Ann", "Adams", "ann@example.org");
    db.addMedic("M2", "Bob", "Brown");
    db.link("M1", a, true);
    db.link("M2", a, true);
    if (withSiteless)
        db.addMedic("M0", "Al", "Aaron");
}

} // namespace

class TestMedicWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init() { SKIP_UNAVAILABLE_ENGINE(); }
    void opensOnTheFirstMedic();
    void newMedicWithEveryEntryEmpty();
    void dateOfBirthRange_data();
    void dateOfBirthRange();
    void masksShowTheirMessages_data();
    void masksShowTheirMessages();
    void escGoesBackToTheValueBeforeTheEntry_data();
    void escGoesBackToTheValueBeforeTheEntry();
    void dobCheckReadsTheStoredDay_data();
    void dobCheckReadsTheStoredDay();
    void tabOrderAndEnter();
    void emptyEntriesAndBadDobInOneMessage();
    void changedIdToUsedNumberReverts();
    void duplicateNumberOnInsert();
    void saveAndDeleteRefusedByTheDatabase();
    void enteringTheIdSavesPendingChanges();
    void recertDateStoredOnLeaving();
    void findByLastNameAndPaging();
    void findByResolvesUnsavedWork_data();
    void findByResolvesUnsavedWork();
    void newMedicSavedWithoutSite();
    void deleteMedicWithoutSites();
    void documentsCountedAndNamedInTheDeleteQuestion();
    void editQuestionNoLeavesRecord();
    void send_data();
    void send();
    void stateOutsideTheMaskIsKept();
    void closeAsksToSaveAndCancelKeepsWindow();
    void closeRefusedForSavedMedicWithoutSites();
    void legacyRtfNotesShownAsText();
    void largeNoteReadWhenShown();
    void overLongValueShownAsStored();
    void placedInTheMainWindow();
};

void TestMedicWindow::opensOnTheFirstMedic()
{
    MedicWindowFixture fx(EngineTest::engine());
    seed(fx.db);
    QVERIFY(fx.open());
    QCOMPARE(fx.window->windowTitle(), QString("Medic"));
    QCOMPARE(fx.find<DBEdit>("eMedicNumber")->text(), QString("M1"));
    QCOMPARE(fx.find<DBEdit>("eLastName")->text(), QString("Adams"));
    QCOMPARE(fx.window->medicNumberText(), QString("M1"));
    QCOMPARE(fx.window->emailText(), QString("ann@example.org"));
    QCOMPARE(fx.find<QStatusBar>("StatusBar1")->findChild<QLabel *>("recordCounter")->text(),
             QString("Record 1 of 2 "));
    QCOMPARE(fx.find<QLabel>("lblTotalCEUs")->text(), QString("Total CEUs Since last Recert: 0.0"));
    // Browsing: the sites cannot be changed.
    QVERIFY(!fx.window->data().sitesWritable());
    QVERIFY(fx.boxes.shown().isEmpty());
}

void TestMedicWindow::newMedicWithEveryEntryEmpty()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    MedicWindowFixture fx(Engine::SQLite);
    seed(fx.db);
    QVERIFY(fx.open());
    fx.press(Button::Insert);
    QCOMPARE(fx.medic()->state(), DataSet::State::Insert);
    QCOMPARE(fx.focused(), fx.find("eMedicNumber"));
    QCOMPARE(fx.find<DBRadioGroup>("DBRadioGroup1")->itemIndex(), 0); // "Full Time"
    fx.press(Button::Save);
    QCOMPARE(fx.boxes.texts(),
             QStringList{"Field(s): Medic Number, First Name, Last Name, Adress, City, State, Zip are mandatory!\r\n"
                         "You should assign at least one site to this medic."});
    QCOMPARE(fx.focused(), fx.find("eMedicNumber"));
    QCOMPARE(fx.medic()->state(), DataSet::State::Insert);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM Medics"), 2);
}

void TestMedicWindow::dateOfBirthRange_data()
{
    QTest::addColumn<QDate>("dob");
    QTest::addColumn<bool>("accepted");
    const QDate today = MedicWindowFixture::today;
    const QList<std::tuple<const char *, QDate, bool>> cases{{"today", today, false},
                                                             {"yesterday", today.addDays(-1), true},
                                                             {"100 years ago to the day", today.addYears(-100), true},
                                                             {"one day more", today.addYears(-100).addDays(-1), false}};
    for (const auto &[what, dob, accepted] : cases)
        QTest::newRow(what) << dob << accepted;
}

void TestMedicWindow::dateOfBirthRange()
{
    QFETCH(QDate, dob);
    QFETCH(bool, accepted);
    MedicWindowFixture fx(EngineTest::engine());
    seed(fx.db);
    QVERIFY(fx.open());
    fx.press(Button::Edit);
    fx.type("wwDBEditDOB", dob.toString("M/d/yyyy"));
    fx.press(Button::Save);
    if (accepted) {
        QVERIFY2(fx.boxes.shown().isEmpty(), qPrintable(fx.boxes.texts().join('|')));
        QCOMPARE(fx.medic()->state(), DataSet::State::Browse);
        QCOMPARE(fx.count("SELECT COUNT(*) FROM Medics WHERE MedicNum = 'M1' AND DOB = ?", {fx.db.date(dob)}), 1);
    } else {
        QCOMPARE(fx.boxes.texts(), QStringList{"Date of birth should be within last 100 years."});
        QCOMPARE(fx.focused(), fx.find("wwDBEditDOB"));
        QCOMPARE(fx.medic()->state(), DataSet::State::Edit);
        QVERIFY(fx.db.value("SELECT DOB FROM Medics WHERE MedicNum = 'M1'").isNull());
    }
}

void TestMedicWindow::emptyEntriesAndBadDobInOneMessage()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    MedicWindowFixture fx(Engine::SQLite);
    seed(fx.db);
    QVERIFY(fx.open());
    fx.press(Button::Edit);
    fx.type("wwDBEditCity", "");
    fx.type("wwDBEditZip", "");
    fx.type("wwDBEditDOB", "3/10/2026");
    fx.press(Button::Save);
    QCOMPARE(fx.boxes.texts(), QStringList{"Field(s): City, Zip are mandatory!\r\n"
                                           "Date of birth should be within last 100 years."});
    QCOMPARE(fx.focused(), fx.find("wwDBEditCity"));
    QCOMPARE(fx.medic()->state(), DataSet::State::Edit);
}

void TestMedicWindow::changedIdToUsedNumberReverts()
{
    MedicWindowFixture fx(EngineTest::engine());
    seed(fx.db);
    QVERIFY(fx.open());
    fx.press(Button::Next);
    QCOMPARE(fx.find<DBEdit>("eMedicNumber")->text(), QString("M2"));
    fx.boxes.answerYes(); // "Would you like to edit this medic?"
    fx.type("eMedicNumber", "M1");
    QCOMPARE(fx.boxes.texts(), QStringList{"Would you like to edit this medic?"});
    fx.find("wwDBEditFirstName")->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(fx.focused(), fx.find("eMedicNumber"));
    QCOMPARE(fx.boxes.lastText(), QString("Medic number has already been used. Your change has been discarded."));
    QCOMPARE(fx.find<DBEdit>("eMedicNumber")->text(), QString("M2"));
    QCOMPARE(fx.count("SELECT COUNT(*) FROM Medics WHERE MedicNum = 'M2'"), 1);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM MedicXSite WHERE MedicNum = 'M2'"), 1);

    // A free number is stored as soon as the field is left, links and all.
    fx.type("eMedicNumber", "M9");
    fx.find("wwDBEditFirstName")->setFocus(Qt::TabFocusReason);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM Medics WHERE MedicNum = 'M9'"), 1);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM MedicXSite WHERE MedicNum = 'M9'"), 1);
    QCOMPARE(fx.medic()->state(), DataSet::State::Edit);
    QCOMPARE(fx.boxes.shown().size(), 2);
}

void TestMedicWindow::duplicateNumberOnInsert()
{
    MedicWindowFixture fx(EngineTest::engine());
    seed(fx.db);
    QVERIFY(fx.open());
    fx.press(Button::Insert);
    fx.typeMandatory("M2");
    // The number field's save-on-leave is for edits only.
    QCOMPARE(fx.count("SELECT COUNT(*) FROM Medics"), 2);
    fx.find("wwDBGridSites")->setFocus(Qt::TabFocusReason);
    QCOMPARE(fx.boxes.texts(),
             QStringList{"Medic number has already been used. Discard changes or change Medic Number"});
    QTRY_COMPARE(fx.focused(), fx.find("eMedicNumber"));
    QCOMPARE(fx.medic()->state(), DataSet::State::Insert);
    QCOMPARE(fx.find<DBEdit>("eMedicNumber")->text(), QString("M2"));
}

void TestMedicWindow::findByLastNameAndPaging()
{
    MedicWindowFixture fx(EngineTest::engine());
    seed(fx.db);
    fx.db.addMedic("M3", "Cy", "Clark");
    fx.db.link("M3", fx.db.value("SELECT SiteID FROM Sites").toInt(), true);
    QVERIFY(fx.open());
    auto *combo = fx.find<DBLookupCombo>("wwDBLookupCombo2");
    QCOMPARE(combo->keyField(), QString("MedicNum"));
    QCOMPARE(combo->itemText(0), QString("M1"));

    fx.find<DBRadioGroup>("RadioGroup1")->button(1)->click();
    QCOMPARE(fx.focused(), combo);
    QCOMPARE(combo->keyField(), QString("LASTNAME"));
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemText(2), QString("Clark"));
    Q_EMIT combo->activated(2);
    QCOMPARE(fx.medic()->value("MedicNum").toString(), QString("M3"));
    QCOMPARE(combo->currentText(), QString("Clark"));
    fx.press(Button::Prior);
    QCOMPARE(fx.find<DBEdit>("eMedicNumber")->text(), QString("M2"));
    QCOMPARE(combo->currentText(), QString("Brown"));
    QVERIFY(fx.boxes.shown().isEmpty());
}

void TestMedicWindow::newMedicSavedWithoutSite()
{
    MedicWindowFixture fx(EngineTest::engine());
    seed(fx.db);
    QVERIFY(fx.open());
    fx.press(Button::Insert);
    fx.typeMandatory("N1");
    fx.press(Button::Save);
    QCOMPARE(fx.boxes.texts(), QStringList{"You should assign at least one site to this medic."});
    QCOMPARE(fx.count("SELECT COUNT(*) FROM Medics WHERE MedicNum = 'N1'"), 1);
    QCOMPARE(fx.medic()->state(), DataSet::State::Edit);
    QCOMPARE(fx.focused(), fx.find("wwDBGridSites"));
    QVERIFY(fx.window->data().sitesWritable());

    // Paging away before a site is added is refused.
    fx.boxes.clear();
    fx.press(Button::Save);
    QVERIFY(fx.boxes.shown().isEmpty());
    QCOMPARE(fx.medic()->state(), DataSet::State::Browse);
    fx.press(Button::Next);
    QCOMPARE(fx.boxes.texts(), QStringList{"You have not assigned a site to this medic."});
    QCOMPARE(fx.medic()->value("MedicNum").toString(), QString("N1"));
    QCOMPARE(fx.focused(), fx.find("wwDBGridSites"));
}

void TestMedicWindow::deleteMedicWithoutSites()
{
    MedicWindowFixture fx(EngineTest::engine());
    seed(fx.db, true);
    QVERIFY(fx.open());
    QCOMPARE(fx.medic()->value("MedicNum").toString(), QString("M0"));
    fx.boxes.answerOk(); // "Delete record?"
    fx.press(Button::Delete);
    QCOMPARE(fx.boxes.texts(), QStringList{"Delete record?"});
    QCOMPARE(fx.count("SELECT COUNT(*) FROM Medics WHERE MedicNum = 'M0'"), 0);
    QCOMPARE(fx.medic()->value("MedicNum").toString(), QString("M1"));
    QCOMPARE(fx.find<QStatusBar>("StatusBar1")->findChild<QLabel *>("recordCounter")->text(),
             QString("Record 1 of 2 "));
    // The flag was spent by the delete: a siteless medic is not left quietly.
    fx.press(Button::Next);
    QCOMPARE(fx.medic()->value("MedicNum").toString(), QString("M2"));
}

void TestMedicWindow::documentsCountedAndNamedInTheDeleteQuestion()
{
    MedicWindowFixture fx(EngineTest::engine());
    seed(fx.db, true);
    const int cert = fx.db.addCert("DOCS", true);
    fx.db.holds("M0", cert, QDate(2028, 1, 1));
    QTemporaryDir dir;
    QFile scan(dir.filePath("card.pdf"));
    QVERIFY(scan.open(QIODevice::WriteOnly));
    scan.write("%PDF-1.4 card");
    scan.close();
    CertFileStore store(fx.db.db(), fx.clock);
    QString error;
    for (int i = 0; i < 2; ++i)
        QVERIFY2(store.add(CertFileOwner::cert("M0", cert), scan.fileName(), "ann", nullptr, &error),
                 qPrintable(error));
    QVERIFY(fx.open());
    QCOMPARE(fx.medic()->value("MedicNum").toString(), QString("M0"));
    DataSet *current = fx.window->data().ADOQueryCurrentCerts;
    QVERIFY(current->locate("CertID", cert));
    QCOMPARE(current->value("Documents").toInt(), 2);

    fx.boxes.answerCancel();
    fx.press(Button::Delete);
    QCOMPARE(fx.boxes.texts(), QStringList{"Delete record?\n\nThe 2 documents kept with it are deleted too."});
    QCOMPARE(fx.count("SELECT COUNT(*) FROM CertFiles"), 2);
    fx.boxes.clear();
    fx.boxes.answerOk();
    fx.press(Button::Delete);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM Medics WHERE MedicNum = 'M0'"), 0);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM CertFiles"), 0);
}

void TestMedicWindow::editQuestionNoLeavesRecord()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    MedicWindowFixture fx(Engine::SQLite);
    seed(fx.db);
    QVERIFY(fx.open());
    fx.boxes.answerNo();
    fx.type("wwDBEditCity", "N", false);
    QCOMPARE(fx.boxes.texts(), QStringList{"Would you like to edit this medic?"});
    QCOMPARE(fx.medic()->state(), DataSet::State::Browse);
    QCOMPARE(fx.find<DBEdit>("wwDBEditCity")->text(), QString("Trenton"));
    QVERIFY(!fx.window->data().sitesWritable());
}

void TestMedicWindow::send_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QByteArray>("url"); // empty: nothing opened
    QTest::newRow("with e-mail") << "ann@example.org"
                                 << "Mary Ann & Jo"
                                 << QByteArray(
                                        "mailto:ann@example.org?Body=Dear%20Mary%20Ann%20%26%20Jo%3A%0D%0A%0D%0A");
    QTest::newRow("without e-mail") << ""
                                    << "Ann" << QByteArray();
}

void TestMedicWindow::send()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(QString, email);
    QFETCH(QString, first);
    QFETCH(QByteArray, url);
    MedicWindowFixture fx(Engine::SQLite);
    fx.db.addMedic("M1", first, "Adams", email.isEmpty() ? QVariant() : QVariant(email));
    fx.db.link("M1", fx.db.addSite("A"), true);
    QVERIFY(fx.open());
    fx.find<QPushButton>("Button3")->click();
    if (url.isEmpty()) {
        QCOMPARE(fx.boxes.shown().size(), 1);
        QCOMPARE(fx.boxes.shown().first().kind, ScriptedMessageBoxes::Kind::Warn);
        QCOMPARE(fx.boxes.lastText(),
                 QString("Can not send an email. You have not specified email address for this medic."));
        QVERIFY(fx.desktop.urls.isEmpty());
    } else {
        QVERIFY(fx.boxes.shown().isEmpty());
        QCOMPARE(fx.desktop.urls.size(), 1);
        QCOMPARE(fx.desktop.urls.first().toEncoded(), url);
    }
}

void TestMedicWindow::stateOutsideTheMaskIsKept()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    MedicWindowFixture fx(Engine::SQLite);
    seed(fx.db);
    QVERIFY(fx.open());
    fx.press(Button::Edit);
    fx.type("wwDBEditState", "NX");
    fx.find("wwDBEditZip")->setFocus(Qt::TabFocusReason);
    QCOMPARE(fx.boxes.texts(), QStringList{"This field should contain a valid state abreviation (i.e. NJ)."});
    QCOMPARE(fx.focused(), fx.find("wwDBEditZip"));
    fx.press(Button::Save);
    QCOMPARE(fx.db.value("SELECT STATE FROM Medics WHERE MedicNum = 'M1'").toString(), QString("NX"));
}

void TestMedicWindow::closeAsksToSaveAndCancelKeepsWindow()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    MedicWindowFixture fx(Engine::SQLite);
    seed(fx.db);
    QVERIFY(fx.open());
    fx.press(Button::Edit);
    fx.type("wwDBEditCity", "Newark");
    fx.boxes.answerCancel();
    fx.find<QPushButton>("Button1")->click();
    QCOMPARE(fx.boxes.lastText(), QString("Would you like to save changes to medic record you have just edited?"));
    QVERIFY(fx.window->isVisible());
    QCOMPARE(fx.medic()->state(), DataSet::State::Edit);
    fx.boxes.answerYes();
    fx.find<QPushButton>("Button1")->click();
    QVERIFY(!fx.window->isVisible());
    QCOMPARE(fx.db.value("SELECT CITY FROM Medics WHERE MedicNum = 'M1'").toString(), QString("Newark"));
}

void TestMedicWindow::legacyRtfNotesShownAsText()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    MedicWindowFixture fx(Engine::SQLite);
    seed(fx.db);
    const QString rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Passed \\b ACLS\\b0 .\\par Call Jos\\'e9.\\par}";
    fx.db.run("UPDATE Medics SET Notes = ? WHERE MedicNum = 'M1'", {rtf});
    QVERIFY(fx.open());
    auto *notes = fx.find<DBRichEdit>("DBRichEditNotes");
    fx.find<QTabWidget>("PageControl1")->setCurrentWidget(notes);
    QCOMPARE(notes->toPlainText(), QString::fromUtf8("Passed ACLS.\nCall José."));
    // Shown, not changed: the stored text stays as it was.
    QCOMPARE(fx.medic()->state(), DataSet::State::Browse);
    fx.press(Button::Next);
    fx.press(Button::Prior);
    QCOMPARE(fx.db.value("SELECT Notes FROM Medics WHERE MedicNum = 'M1'").toString(), rtf);

    // Edited notes are kept as rich text.
    fx.press(Button::Edit);
    notes->setFocus();
    QTest::keyClicks(notes, "Renewed.");
    fx.press(Button::Save);
    const QString stored = fx.db.value("SELECT Notes FROM Medics WHERE MedicNum = 'M1'").toString();
    QVERIFY2(Qt::mightBeRichText(stored) && stored.contains("Renewed."), qPrintable(stored));
}

void TestMedicWindow::largeNoteReadWhenShown()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    MedicWindowFixture fx(Engine::SQLite);
    seed(fx.db);
    QString note = QStringLiteral("Renewed ACLS in March.\n");
    const QString line = QString(99, QLatin1Char('x')) + QLatin1Char('\n');
    while (note.size() < 10 * 1024 * 1024)
        note += line;
    fx.db.run("UPDATE Medics SET Notes = ? WHERE MedicNum = 'M1'", {note});
    QElapsedTimer opening;
    opening.start();
    QVERIFY(fx.open());
    qInfo("window with a 10 MB note open in %lld ms", opening.elapsed());
    auto *notes = fx.find<DBRichEdit>("DBRichEditNotes");
    QElapsedTimer showing;
    showing.start();
    fx.find<QTabWidget>("PageControl1")->setCurrentWidget(notes);
    qInfo("note shown in %lld ms", showing.elapsed());
    QVERIFY(notes->toPlainText().startsWith("Renewed ACLS in March.\nxxx"));
    QCOMPARE(fx.medic()->state(), DataSet::State::Browse);
    // Moving on while the page shows reads the next note.
    fx.press(Button::Next);
    QCOMPARE(notes->toPlainText(), QString());
}

void TestMedicWindow::overLongValueShownAsStored()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    MedicWindowFixture fx(Engine::SQLite);
    seed(fx.db);
    // As another tool wrote it, past the column's rule.
    fx.db.run("PRAGMA ignore_check_constraints = ON");
    fx.db.run("UPDATE Medics SET SSN4 = '12345678' WHERE MedicNum = 'M1'");
    fx.db.run("PRAGMA ignore_check_constraints = OFF");
    QVERIFY(fx.open());
    auto *ssn = fx.find<DBEdit>("wwDBEditSSN4");
    QCOMPARE(ssn->text(), QStringLiteral("12345678"));
    // Passed over, the stored value is no new entry the mask refuses.
    fx.press(Button::Edit);
    ssn->setFocus(Qt::TabFocusReason);
    fx.find("wwDBEditHomephone")->setFocus(Qt::TabFocusReason);
    QCOMPARE(fx.boxes.texts(), QStringList());
    QCOMPARE(fx.focused(), fx.find("wwDBEditHomephone"));
    // Other fields of the row are saved; the stored value stays as it was.
    fx.type("eLastName", "Adamson");
    fx.press(Button::Save);
    QVERIFY2(fx.boxes.texts().isEmpty(), qPrintable(fx.boxes.texts().join(" | ")));
    QCOMPARE(fx.db.value("SELECT LastName || '/' || SSN4 FROM Medics WHERE MedicNum = 'M1'").toString(),
             QStringLiteral("Adamson/12345678"));
    // A new entry must fit.
    fx.press(Button::Edit);
    fx.type("wwDBEditSSN4", "12a");
    fx.find("wwDBEditHomephone")->setFocus(Qt::TabFocusReason);
    QCOMPARE(fx.boxes.texts().size(), 1);
    QTRY_COMPARE(fx.focused(), static_cast<QWidget *>(ssn));
    // The next row is shown within the column's limit again.
    QTest::keyClick(ssn, Qt::Key_Escape);
    fx.press(Button::Cancel);
    fx.press(Button::Next);
    QCOMPARE(ssn->maxLength(), 4);
}

void TestMedicWindow::placedInTheMainWindow()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    MedicWindowFixture fx(Engine::SQLite);
    seed(fx.db);
    QMdiArea area;
    area.resize(1000, 700);
    auto *window = new TfrmMedic(fx.context);
    area.show();
    QMdiSubWindow *frame = area.addSubWindow(window);
    frame->move(200, 100);
    frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QCOMPARE(frame->pos(), QPoint(0, 0));
    QCOMPARE(window->size(), QSize(806, 516));
    QVERIFY(!(frame->windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(frame->windowFlags() & Qt::WindowMaximizeButtonHint));
    // Kept inside the work area.
    frame->move(900, -50);
    QCOMPARE(frame->pos(), QPoint(1000 - frame->width(), 0));
}

void TestMedicWindow::masksShowTheirMessages_data()
{
    QTest::addColumn<QByteArray>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("firstLine"); // of the message

    const QString phone = "This field should constain a valid phone number.";
    const QString date = "Date format is not valid! Enter dates in the following format \"02/04/2002\" or \"2/4/02\"";
    QTest::newRow("home") << QByteArray("wwDBEditHomephone") << "609-12" << phone;
    QTest::newRow("work") << QByteArray("wwDBEditWorkPhone") << "(609) 123-1234 x12345" << phone;
    QTest::newRow("cell") << QByteArray("wwDBEditCellPhone") << "6091231234" << phone;
    QTest::newRow("pager") << QByteArray("wwDBEditPagerNum") << "555-0150 x4"
                           << "This field should constain a valid pager number.";
    QTest::newRow("email") << QByteArray("wwDBEditEmail") << "ann@example"
                           << "This field should contain a valid email address.";
    QTest::newRow("zip") << QByteArray("wwDBEditZip") << "0810"
                         << "This field should contain a valid zip code.";
    QTest::newRow("dob") << QByteArray("wwDBEditDOB") << "3/10" << date;
    QTest::newRow("hire date") << QByteArray("wwDBEditHireDate") << "3/10/202" << date;
    QTest::newRow("release date") << QByteArray("wwDBEditReleaseDate") << "2026-03-10" << date;
    QTest::newRow("initial cert date") << QByteArray("wwDBEditInitialCertDate") << "3//2026" << date;
    QTest::newRow("ssn, no message of its own") << QByteArray("wwDBEditSSN4") << "123"
                                                << "Invalid input value.  Use escape key to abandon changes";
}

void TestMedicWindow::masksShowTheirMessages()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(QByteArray, control);
    QFETCH(QString, text);
    QFETCH(QString, firstLine);
    MedicWindowFixture fx(Engine::SQLite);
    seed(fx.db);
    QVERIFY(fx.open());
    fx.press(Button::Edit);
    fx.type(control.constData(), text);
    QWidget *edit = fx.find(control.constData());
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(fx.boxes.shown().size(), 1);
    QCOMPARE(fx.boxes.shown().first().kind, ScriptedMessageBoxes::Kind::Error);
    QCOMPARE(fx.boxes.lastText().section("\r\n", 0, 0), firstLine);
    QTRY_COMPARE(fx.focused(), edit);
    // Esc abandons the entry; the field lets go and nothing was stored.
    QTest::keyClick(edit, Qt::Key_Escape);
    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(fx.focused() != edit);
    fx.press(Button::Save);
    QCOMPARE(fx.boxes.shown().size(), 1);
    QCOMPARE(fx.medic()->state(), DataSet::State::Browse);
}

void TestMedicWindow::escGoesBackToTheValueBeforeTheEntry_data()
{
    QTest::addColumn<QByteArray>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("leaveFirst"); // Tab before Esc: the mask's message is shown
    QTest::addColumn<bool>("emptyAfter"); // the text is cleared after the message

    const QList<std::tuple<const char *, const char *, const char *>> fields{
        {"zip", "wwDBEditZip", "123"},        {"email", "wwDBEditEmail", "a b@x"},
        {"pager", "wwDBEditPagerNum", "555"}, {"home phone", "wwDBEditHomephone", "609-12"},
        {"dob", "wwDBEditDOB", "3/10"},
    };
    for (const auto &[what, control, typed] : fields) {
        QTest::addRow("%s, no message", what) << QByteArray(control) << QString(typed) << false << false;
        QTest::addRow("%s, after the message", what) << QByteArray(control) << QString(typed) << true << false;
        QTest::addRow("%s, emptied after the message", what) << QByteArray(control) << QString(typed) << true << true;
    }
    QTest::newRow("pager emptied") << QByteArray("wwDBEditPagerNum") << QString() << false << false;
    QTest::newRow("first name, no mask") << QByteArray("wwDBEditFirstName") << "Zed" << false << false;
}

// A real message box takes the focus while it is up and gives it back after
// it has closed; the edit must then still know the value from before the entry.
void TestMedicWindow::escGoesBackToTheValueBeforeTheEntry()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(QByteArray, control);
    QFETCH(QString, typed);
    QFETCH(bool, leaveFirst);
    QFETCH(bool, emptyAfter);
    MedicWindowFixture fx(Engine::SQLite);
    seed(fx.db);
    QVERIFY(fx.db.run("UPDATE Medics SET PagerNum = '609-555-0150', Homephone = '(609) 555-0100', DOB = ? "
                      "WHERE MedicNum = 'M1'",
                      {fx.db.date(QDate(1980, 2, 28))}));
    QVERIFY(fx.open());
    fx.boxes.setWhileShown([&fx] {
        QDialog box(fx.window.get());
        QTimer::singleShot(0, &box, [&box] {
            QVERIFY(QTest::qWaitForWindowActive(&box));
            box.accept();
        });
        box.exec();
        // The window system gives the window back its activation once the box has gone.
        QTimer::singleShot(0, fx.window.get(), [&fx] { QApplication::setActiveWindow(fx.window.get()); });
    });
    const auto unhook = qScopeGuard([&fx] { fx.boxes.setWhileShown({}); });
    auto *edit = fx.find<DBEdit>(control.constData());
    const QString field = edit->field()->name();
    const QString shownBefore = edit->text();
    const QVariant before = fx.medic()->value(field);
    QVERIFY(!before.isNull());

    fx.press(Button::Edit);
    fx.type(control.constData(), typed);
    if (leaveFirst) {
        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(fx.boxes.shown().size(), 1);
        QTRY_VERIFY(fx.window->isActiveWindow());
        QTRY_COMPARE(fx.focused(), static_cast<QWidget *>(edit));
        if (emptyAfter)
            fx.type(control.constData(), QString());
    }
    QTest::keyClick(edit, Qt::Key_Escape);
    QCOMPARE(edit->text(), shownBefore);
    QCOMPARE(fx.medic()->value(field), before);
    // The entry is over: the field lets go, and saving keeps the old value.
    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(fx.focused() != edit);
    const int messages = int(fx.boxes.shown().size());
    fx.press(Button::Save);
    QVERIFY2(fx.boxes.shown().size() == messages, qPrintable(fx.boxes.texts().join('|')));
    QCOMPARE(fx.medic()->state(), DataSet::State::Browse);
    QCOMPARE(
        fx.count(QStringLiteral("SELECT COUNT(*) FROM Medics WHERE MedicNum = 'M1' AND %1 = ?").arg(field),
                 {fx.medic()->fieldByName(field).kind() == FieldKind::DateTime ? fx.db.date(before.toDate()) : before}),
        1);
}

void TestMedicWindow::dobCheckReadsTheStoredDay_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QDate>("dob");
    QTest::addColumn<bool>("accepted");
    const QDate today = MedicWindowFixture::today;
    const QList<std::pair<const char *, QLocale>> locales{{"en_US", QLocale(QLocale::English, QLocale::UnitedStates)},
                                                          {"en_GB", QLocale(QLocale::English, QLocale::UnitedKingdom)},
                                                          {"de_DE", QLocale(QLocale::German, QLocale::Germany)},
                                                          {"C", QLocale::c()}};
    for (const auto &[name, locale] : locales) {
        // A day above 12 cannot be read as a month; 100 years back to the day is the edge.
        QTest::addRow("%s, 28 Feb 1990", name) << locale << QDate(1990, 2, 28) << true;
        QTest::addRow("%s, 100 years ago", name) << locale << today.addYears(-100) << true;
        QTest::addRow("%s, a day before that", name) << locale << today.addYears(-100).addDays(-1) << false;
        QTest::addRow("%s, today", name) << locale << today << false;
    }
}

// The shown date follows the locale; the check before a save takes the stored day.
void TestMedicWindow::dobCheckReadsTheStoredDay()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(QLocale, locale);
    QFETCH(QDate, dob);
    QFETCH(bool, accepted);
    const QLocale previous;
    QLocale::setDefault(locale);
    const auto restore = qScopeGuard([&previous] { QLocale::setDefault(previous); });
    MedicWindowFixture fx(Engine::SQLite);
    seed(fx.db);
    QVERIFY(fx.db.run("UPDATE Medics SET DOB = ? WHERE MedicNum = 'M1'", {fx.db.date(dob)}));
    QVERIFY(fx.open());
    fx.press(Button::Edit);
    fx.type("wwDBEditCity", "Camden");
    fx.press(Button::Save);
    if (accepted) {
        QVERIFY2(fx.boxes.shown().isEmpty(), qPrintable(fx.boxes.texts().join('|')));
        QCOMPARE(fx.medic()->state(), DataSet::State::Browse);
        QCOMPARE(fx.count("SELECT COUNT(*) FROM Medics WHERE MedicNum = 'M1' AND CITY = 'Camden' AND DOB = ?",
                          {fx.db.date(dob)}),
                 1);
    } else {
        QCOMPARE(fx.boxes.texts(), QStringList{"Date of birth should be within last 100 years."});
        QCOMPARE(fx.focused(), fx.find("wwDBEditDOB"));
        QCOMPARE(fx.medic()->state(), DataSet::State::Edit);
    }
}

void TestMedicWindow::tabOrderAndEnter()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    MedicWindowFixture fx(Engine::SQLite);
    seed(fx.db);
    QVERIFY(fx.open());
    // The chain the Tab key follows through the controls that take it.
    QWidget *start = fx.find("wwDBLookupCombo2");
    QStringList chain;
    QWidget *w = start;
    do {
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisibleTo(fx.window.get()) && w->isEnabled()
            && !w->focusProxy()) {
            // A radio button stands for its group, the tab bar for its page control, a button for its navigator.
            const bool part = qobject_cast<QRadioButton *>(w) || qobject_cast<QTabBar *>(w)
                              || qobject_cast<DBNavigator *>(w->parentWidget());
            const QString name = part ? w->parentWidget()->objectName() : w->objectName();
            if (chain.isEmpty() || chain.last() != name)
                chain << name;
        }
        w = w->nextInFocusChain();
    } while (w != start && chain.size() < 100);
    const QStringList expected{"wwDBLookupCombo2",
                               "eMedicNumber",
                               "wwDBEditFirstName",
                               "wwDBEditMiddle",
                               "eLastName",
                               "wwDBEditDOB",
                               "eADDRESS",
                               "wwDBEditCity",
                               "wwDBEditState",
                               "wwDBEditZip",
                               "wwDBEditEmail",
                               "wwDBEditSSN4",
                               "wwDBEditHomephone",
                               "wwDBEditWorkPhone",
                               "wwDBEditCellPhone",
                               "wwDBEditPagerNum",
                               "wwDBEditHireDate",
                               "wwDBEditReleaseDate",
                               "wwDBEditInitialCertDate",
                               "wwDBGridSites", // its navigator's buttons wait for an edit
                               "Button1",
                               "DBRadioGroup1",
                               "RadioGroup1",
                               "PageControl1",
                               "RadioGroup2",
                               "ButtonGenerateStatus",
                               "ButtonDetailReport",
                               "btnHistory",
                               "wwDBNavigator1"};
    QCOMPARE(chain, expected);
    // Tab goes on from the last control through the navigator's buttons and round to the first.
    QWidget *last = fx.find("btnHistory");
    last->setFocus(Qt::TabFocusReason);
    auto *navigator = fx.find<DBNavigator>("wwDBNavigator1");
    QStringList buttons;
    for (QTest::keyClick(last, Qt::Key_Tab); fx.focused() && fx.focused()->parentWidget() == navigator;
         QTest::keyClick(fx.focused(), Qt::Key_Tab))
        buttons << fx.focused()->objectName();
    QCOMPARE(buttons, QStringList({"nbNext", "nbLast", "nbInsert", "nbDelete", "nbEdit"}));
    QCOMPARE(fx.focused(), start);
    QTest::keyClick(start, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(fx.focused(), navigator->button(DBNavigator::Button::Edit));
    // The controls of the page shown follow the tab bar.
    fx.find<QTabWidget>("PageControl1")->setCurrentIndex(1);
    QWidget *bar = fx.find<QTabWidget>("PageControl1")->tabBar();
    bar->setFocus(Qt::TabFocusReason);
    QTest::keyClick(bar, Qt::Key_Tab);
    QCOMPARE(fx.focused(), fx.find("ButtonManageCEU"));
    QTest::keyClick(fx.focused(), Qt::Key_Tab);
    QCOMPARE(fx.focused(), fx.find("LastStateRecertDate"));

    // Enter moves on like Tab only while the medic is edited.
    auto *first = fx.find("wwDBEditFirstName");
    first->setFocus(Qt::TabFocusReason);
    QTest::keyClick(first, Qt::Key_Return);
    QCOMPARE(fx.focused(), first);
    fx.press(Button::Edit);
    first->setFocus(Qt::TabFocusReason);
    QTest::keyClick(first, Qt::Key_Return);
    QCOMPARE(fx.focused(), fx.find("wwDBEditMiddle"));
    // "Middle" takes one character.
    QTest::keyClicks(fx.focused(), "QR");
    QCOMPARE(fx.find<DBEdit>("wwDBEditMiddle")->text(), QString("Q"));
    QVERIFY(fx.boxes.shown().isEmpty());
}

void TestMedicWindow::saveAndDeleteRefusedByTheDatabase()
{
    MedicWindowFixture fx(EngineTest::engine());
    seed(fx.db, true);
    QSqlQuery lock(fx.db.db());
    if (fx.db.engine() == Engine::SQLite) {
        QVERIFY(lock.exec("CREATE TRIGGER lock_update BEFORE UPDATE ON Medics BEGIN SELECT RAISE(ABORT, 'medics "
                          "are locked'); END"));
        QVERIFY(lock.exec("CREATE TRIGGER lock_delete BEFORE DELETE ON Medics BEGIN SELECT RAISE(ABORT, 'medics "
                          "are locked'); END"));
    } else {
        QVERIFY(lock.exec("CREATE FUNCTION lock_medics() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'medics are "
                          "locked'; END $$ LANGUAGE plpgsql"));
        QVERIFY(lock.exec("CREATE TRIGGER lock_medics BEFORE UPDATE OR DELETE ON Medics FOR EACH ROW EXECUTE "
                          "FUNCTION lock_medics()"));
    }
    const QRegularExpression report("^Description: .*medics are locked.* Source: .* Number: .* SqlState: (.+)$",
                                    QRegularExpression::DotMatchesEverythingOption);
    QVERIFY(fx.open());

    // A refused delete: the report, and the site check is not skipped afterwards.
    QCOMPARE(fx.medic()->value("MedicNum").toString(), QString("M0"));
    fx.boxes.answerOk(); // "Delete record?"
    fx.press(Button::Delete);
    QCOMPARE(fx.boxes.shown().size(), 2);
    QVERIFY2(report.match(fx.boxes.lastText()).hasMatch(), qPrintable(fx.boxes.lastText()));
    QCOMPARE(fx.count("SELECT COUNT(*) FROM Medics WHERE MedicNum = 'M0'"), 1);
    fx.press(Button::Next);
    QCOMPARE(fx.boxes.lastText(), QString("You have not assigned a site to this medic."));
    QCOMPARE(fx.medic()->value("MedicNum").toString(), QString("M0"));

    // A refused save that is no duplicate: the report, the record stays in edit with the entry.
    fx.db.link("M0", fx.db.value("SELECT SiteID FROM Sites").toInt(), true);
    fx.window->requerySites();
    fx.boxes.clear();
    fx.press(Button::Edit);
    fx.type("wwDBEditCity", "Newark");
    fx.press(Button::Save);
    QCOMPARE(fx.boxes.shown().size(), 1);
    const QRegularExpressionMatch match = report.match(fx.boxes.lastText());
    QVERIFY2(match.hasMatch(), qPrintable(fx.boxes.lastText()));
    QVERIFY2(match.captured(1) != "3022" && match.captured(1) != "3399", qPrintable(fx.boxes.lastText()));
    QCOMPARE(fx.medic()->state(), DataSet::State::Edit);
    QCOMPARE(fx.find<DBEdit>("wwDBEditCity")->text(), QString("Newark"));
    QCOMPARE(fx.db.value("SELECT CITY FROM Medics WHERE MedicNum = 'M0'").toString(), QString("Trenton"));
}

void TestMedicWindow::enteringTheIdSavesPendingChanges()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    MedicWindowFixture fx(Engine::SQLite);
    seed(fx.db);
    QVERIFY(fx.open());
    fx.press(Button::Edit);
    fx.type("wwDBEditCity", "Newark");
    fx.find("eMedicNumber")->setFocus(Qt::TabFocusReason);
    QCOMPARE(fx.db.value("SELECT CITY FROM Medics WHERE MedicNum = 'M1'").toString(), QString("Newark"));
    // Back in edit without being asked again.
    QCOMPARE(fx.medic()->state(), DataSet::State::Edit);
    QVERIFY(!fx.medic()->isModified());
    QVERIFY(fx.boxes.shown().isEmpty());
}

void TestMedicWindow::recertDateStoredOnLeaving()
{
    MedicWindowFixture fx(EngineTest::engine());
    const QDate recert(2025, 6, 1);
    fx.db.addMedic("M1", "Ann", "Adams", QVariant(), recert);
    fx.db.link("M1", fx.db.addSite("A"), true);
    const int airway = fx.db.addCategory("Airway");
    fx.db.addCeu("M1", fx.db.addClass("CPR update", airway), airway, 2, recert.addDays(3));
    fx.db.addCeu("M1", fx.db.addClass("Old", airway), airway, 7, recert.addDays(-5));
    QVERIFY(fx.open());
    auto *total = fx.find<QLabel>("lblTotalCEUs");
    QCOMPARE(total->text(), QString("Total CEUs Since last Recert: 2.0"));
    fx.find<QTabWidget>("PageControl1")->setCurrentIndex(1);
    fx.press(Button::Edit);
    fx.type("LastStateRecertDate", "5/1/2025");
    QTest::keyClick(fx.find("LastStateRecertDate"), Qt::Key_Tab);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM Medics WHERE LastStateRecertDate = ?", {fx.db.date(QDate(2025, 5, 1))}), 1);
    QCOMPARE(fx.medic()->state(), DataSet::State::Edit);
    // The CEU page counts from the new date at once.
    QCOMPARE(total->text(), QString("Total CEUs Since last Recert: 9.0"));
    QCOMPARE(fx.find<DBGrid>("DBCEUGridDetail")->model()->rowCount(), 2);
    QVERIFY2(fx.boxes.shown().isEmpty(), qPrintable(fx.boxes.texts().join('|')));
}

void TestMedicWindow::findByResolvesUnsavedWork_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("storedCity");
    QTest::addColumn<bool>("switched");
    QTest::newRow("yes saves") << int(MessageBoxes::Answer::Yes) << "Newark" << true;
    QTest::newRow("no discards") << int(MessageBoxes::Answer::No) << "Trenton" << true;
    // Cancel sends the focus to the Id field and stores nothing.
    QTest::newRow("cancel stays") << int(MessageBoxes::Answer::Cancel) << "Trenton" << false;
}

void TestMedicWindow::findByResolvesUnsavedWork()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(int, answer);
    QFETCH(QString, storedCity);
    QFETCH(bool, switched);
    MedicWindowFixture fx(Engine::SQLite);
    seed(fx.db);
    QVERIFY(fx.open());
    fx.press(Button::Edit);
    fx.type("wwDBEditCity", "Newark");
    fx.boxes.answer(static_cast<MessageBoxes::Answer>(answer));
    auto *findBy = fx.find<DBRadioGroup>("RadioGroup1");
    findBy->button(1)->click();
    QCOMPARE(fx.boxes.texts(),
             QStringList{"You are in edit mode. Would you like to save chages to the current record?"});
    QCOMPARE(fx.db.value("SELECT CITY FROM Medics WHERE MedicNum = 'M1'").toString(), storedCity);
    auto *combo = fx.find<DBLookupCombo>("wwDBLookupCombo2");
    if (switched) {
        QVERIFY(!fx.medic()->isEditing());
        QCOMPARE(combo->keyField(), QString("LASTNAME"));
        QCOMPARE(fx.focused(), combo);
    } else {
        QCOMPARE(fx.medic()->state(), DataSet::State::Edit);
        QCOMPARE(fx.find<DBEdit>("wwDBEditCity")->text(), QString("Newark"));
        QCOMPARE(findBy->itemIndex(), 0);
        QCOMPARE(combo->keyField(), QString("MedicNum"));
        QTRY_COMPARE(fx.focused(), fx.find("eMedicNumber"));
    }
}

void TestMedicWindow::closeRefusedForSavedMedicWithoutSites()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    MedicWindowFixture fx(Engine::SQLite);
    seed(fx.db, true);
    QVERIFY(fx.open());
    QCOMPARE(fx.medic()->value("MedicNum").toString(), QString("M0"));
    fx.find<QPushButton>("Button1")->click();
    QCOMPARE(fx.boxes.texts(), QStringList{"You have not assigned a site to this medic."});
    QVERIFY(fx.window->isVisible());
    QCOMPARE(fx.focused(), fx.find("wwDBGridSites"));
}

QTEST_MAIN(TestMedicWindow)
#include "tst_medicwindow.moc"

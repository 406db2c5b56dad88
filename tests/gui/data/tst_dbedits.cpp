#include "gui/data/DBCheckBox.h"
#include "gui/data/DBDateEdit.h"
#include "gui/data/DBEdit.h"
#include "gui/data/DBLookupCombo.h"
#include "gui/data/DBRadioGroup.h"
#include "gui/data/DBRichEdit.h"
#include "gui/data/DataEntry.h"

#include "EngineTest.h"
#include "ScriptedMessageBoxes.h"
#include "WidgetFixture.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A window with one masked edit over the first site's zip and a plain edit after it.
struct SiteForm
{
    std::unique_ptr<TestDatabase> tdb;
    std::unique_ptr<DataSet> sites;
    ScriptedMessageBoxes boxes;
    QWidget window;
    DBEdit *zip = nullptr;
    DBEdit *after = nullptr;

    bool open(Engine engine)
    {
        tdb = WidgetFixture::database(engine, 0);
        if (!tdb || !tdb->exec("INSERT INTO Sites (Site, SiteName, SiteZip) VALUES ('S1', 'North', '08022')"))
            return false;
        sites = std::make_unique<DataSet>(tdb->db());
        sites->setTable(QStringLiteral("Sites"), QStringLiteral("Site"));
        if (!sites->open())
            return false;
        auto *layout = new QVBoxLayout(&window);
        zip = new DBEdit(boxes);
        after = new DBEdit(boxes);
        layout->addWidget(zip);
        layout->addWidget(after);
        zip->bind(sites.get(), QStringLiteral("SiteZip"));
        zip->setMask(EditMasks::MaskKind::Zip);
        after->bind(sites.get(), QStringLiteral("SiteName"));
        window.show();
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        zip->setFocus();
        return true;
    }

    void retype(const QString &text)
    {
        zip->selectAll();
        QTest::keyClick(zip, Qt::Key_Delete);
        QTest::keyClicks(zip, text);
    }
};

} // namespace

class TestDBEdits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init() { SKIP_UNAVAILABLE_ENGINE(); }
    void maskedEditRefusesAndEscAbandons();
    void maskedEditAcceptsFittingText_data();
    void maskedEditAcceptsFittingText();
    void maskErrorHook();
    void firstChangeAsksAndNoRestores();
    void dateEdit();
    void dateEditCalendar();
    void checkBoxAndRadioGroup();
    void richEdit();
    void lookupComboNotInList_data();
    void lookupComboNotInList();
    void lookupComboClearKeyAndSearch();
    void lookupComboListReplaced();
    void editKeepsTheWindowsMaxLength();
};

void TestDBEdits::maskedEditRefusesAndEscAbandons()
{
    SiteForm f;
    QVERIFY(f.open(EngineTest::engine()));
    f.retype(QStringLiteral("0802"));
    QTest::keyClick(f.zip, Qt::Key_Tab);
    QCOMPARE(f.boxes.shown().size(), 1);
    QCOMPARE(f.boxes.shown().first().kind, ScriptedMessageBoxes::Kind::Error);
    QCOMPARE(f.boxes.lastText(), EditMasks::maskMessage(EditMasks::MaskKind::Zip));
    QCOMPARE(QApplication::focusWidget(), f.zip);
    QCOMPARE(f.zip->text(), QStringLiteral("0802"));

    // Leaving by mouse is refused the same way.
    QTest::mouseClick(f.after, Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(f.boxes.shown().size(), 2);
    QCOMPARE(QApplication::focusWidget(), f.zip);

    QTest::keyClick(f.zip, Qt::Key_Escape);
    QCOMPARE(f.zip->text(), QStringLiteral("08022"));
    QCOMPARE(f.sites->value(QStringLiteral("SiteZip")).toString(), QStringLiteral("08022"));
    QTest::keyClick(f.zip, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.after);
    QCOMPARE(f.boxes.shown().size(), 2);
}

void TestDBEdits::maskedEditAcceptsFittingText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("five digits") << "08033";
    QTest::newRow("zip+4") << "08022-1234";
    QTest::newRow("empty") << "";
}

void TestDBEdits::maskedEditAcceptsFittingText()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(QString, text);
    SiteForm f;
    QVERIFY(f.open(Engine::SQLite));
    f.retype(text);
    QTest::keyClick(f.zip, Qt::Key_Tab);
    QVERIFY(f.boxes.shown().isEmpty());
    QCOMPARE(QApplication::focusWidget(), f.after);
    QVERIFY(f.sites->isEditing());
    QCOMPARE(f.sites->value(QStringLiteral("SiteZip")).toString(), text);
    QVERIFY(f.sites->post());
    QCOMPARE(WidgetFixture::scalar(*f.tdb, "SELECT COALESCE(SiteZip, '') FROM Sites").toString(), text);
}

void TestDBEdits::maskErrorHook()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    SiteForm f;
    QVERIFY(f.open(Engine::SQLite));
    QStringList seen;
    bool accept = false;
    f.zip->setMaskErrorHook([&](DBEdit &, DBEdit::MaskError &error) {
        seen << error.text;
        error.accept = accept;
        error.message = QStringLiteral("Own message");
    });
    f.retype(QStringLiteral("abc"));
    QTest::keyClick(f.zip, Qt::Key_Tab);
    QCOMPARE(f.boxes.texts(), QStringList{QStringLiteral("Own message")});
    QCOMPARE(QApplication::focusWidget(), f.zip);
    accept = true; // the medic window's state field: the bad text may stay
    QTest::keyClick(f.zip, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.after);
    QCOMPARE(f.boxes.shown().size(), 1);
    QCOMPARE(seen, QStringList({QStringLiteral("abc"), QStringLiteral("abc")}));
    QCOMPARE(f.sites->value(QStringLiteral("SiteZip")).toString(), QStringLiteral("abc"));
}

void TestDBEdits::firstChangeAsksAndNoRestores()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    SiteForm f;
    QVERIFY(f.open(Engine::SQLite));
    bool navigatorFlag = false;
    connect(f.sites.get(), &DataSet::stateChanged, this,
            [&] { DataEntry::confirmEditInsert(f.boxes, *f.sites, navigatorFlag, QStringLiteral("site")); });
    f.after->setFocus();
    f.boxes.answerNo();
    QTest::keyClick(f.after, Qt::Key_X);
    QCOMPARE(f.boxes.texts(), QStringList{QStringLiteral("Would you like to edit this site?")});
    QVERIFY(!f.sites->isEditing());
    QCOMPARE(f.after->text(), QStringLiteral("North"));
    f.boxes.answerYes();
    QTest::keyClick(f.after, Qt::Key_X);
    QVERIFY(f.sites->isEditing());
    QCOMPARE(f.after->text(), QStringLiteral("Northx"));
    QCOMPARE(f.sites->value(QStringLiteral("SiteName")).toString(), QStringLiteral("Northx"));
    QTest::keyClick(f.after, Qt::Key_Y); // asked once only
    QCOMPARE(f.boxes.shown().size(), 2);
}

void TestDBEdits::dateEdit()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    auto tdb = WidgetFixture::database(Engine::SQLite, 0);
    QVERIFY(tdb);
    QVERIFY(tdb->exec("INSERT INTO Medics (MedicNum, DOB) VALUES ('M1', '1970-02-04 00:00:00')"));
    DataSet ds(tdb->db());
    ds.setTable(QStringLiteral("Medics"), QStringLiteral("MedicNum"));
    QVERIFY(ds.open());
    ScriptedMessageBoxes boxes;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *dob = new DBDateEdit(boxes);
    auto *next = new QLineEdit;
    layout->addWidget(dob);
    layout->addWidget(next);
    dob->bind(&ds, QStringLiteral("DOB"));
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(dob->text(), QStringLiteral("2/4/1970"));
    dob->setFocus();
    const QString dateMessage = EditMasks::maskMessage(EditMasks::MaskKind::Date);

    struct Case
    {
        QString typed;
        bool refused;
        QVariant stored;
    };
    const QList<Case> cases{
        {QStringLiteral("2/4/02"), false, QDateTime(QDate(2002, 2, 4), QTime(0, 0))},
        {QStringLiteral("12/31/1999"), false, QDateTime(QDate(1999, 12, 31), QTime(0, 0))},
        {QStringLiteral("2/30/2002"), true, {}}, // fits the mask, is no day
        {QStringLiteral("2-4-2002"), true, {}},  // does not fit
        {QString(), false, QVariant()},          // empty: null
    };
    for (const Case &c : cases) {
        boxes.clear();
        dob->setFocus();
        dob->selectAll();
        QTest::keyClick(dob, Qt::Key_Delete);
        QTest::keyClicks(dob, c.typed);
        QTest::keyClick(dob, Qt::Key_Tab);
        QCOMPARE(boxes.texts(), c.refused ? QStringList{dateMessage} : QStringList());
        QCOMPARE(QApplication::focusWidget(), c.refused ? static_cast<QWidget *>(dob) : next);
        if (c.refused) {
            QTest::keyClick(dob, Qt::Key_Escape);
            continue;
        }
        QCOMPARE(ds.fieldByName(QStringLiteral("DOB")).isNull(), c.stored.isNull());
        if (!c.stored.isNull())
            QCOMPARE(ds.value(QStringLiteral("DOB")), c.stored);
    }
    QVERIFY(ds.post());
    QVERIFY(WidgetFixture::scalar(*tdb, "SELECT DOB FROM Medics").isNull());
}

void TestDBEdits::dateEditCalendar()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    auto tdb = WidgetFixture::database(Engine::SQLite, 0);
    QVERIFY(tdb);
    QVERIFY(tdb->exec("INSERT INTO Medics (MedicNum) VALUES ('M1')"));
    DataSet ds(tdb->db());
    ds.setTable(QStringLiteral("Medics"), QStringLiteral("MedicNum"));
    QVERIFY(ds.open());
    ScriptedMessageBoxes boxes;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *hire = new DBDateEdit(boxes);
    layout->addWidget(hire);
    hire->bind(&ds, QStringLiteral("HireDate"));
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    hire->setFocus();
    QTest::keyClick(hire, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(hire->calendar()->isVisible());
    hire->calendar()->setSelectedDate(QDate(2020, 6, 15));
    QTest::keyClick(hire->calendar()->focusWidget() ? hire->calendar()->focusWidget() : hire->calendar(),
                    Qt::Key_Return);
    QVERIFY(!hire->calendar()->isVisible());
    QVERIFY(ds.isEditing());
    QCOMPARE(ds.value(QStringLiteral("HireDate")).toDateTime().date(), QDate(2020, 6, 15));
    QCOMPARE(hire->text(), QStringLiteral("6/15/2020"));
}

void TestDBEdits::checkBoxAndRadioGroup()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    auto tdb = WidgetFixture::database(Engine::SQLite, 1);
    QVERIFY(tdb);
    QVERIFY(tdb->exec("INSERT INTO Medics (MedicNum, Status) VALUES ('M1', 2);\n"
                      "INSERT INTO Medics (MedicNum, Status) VALUES ('M2', 7)"));
    auto certs = WidgetFixture::certs(*tdb);
    DataSet medics(tdb->db());
    medics.setTable(QStringLiteral("Medics"), QStringLiteral("MedicNum"));
    QVERIFY(medics.open());
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *required = new DBCheckBox(QStringLiteral("Required"));
    auto *status = new DBRadioGroup(QStringLiteral("Status"));
    status->setItems({QStringLiteral("&Full Time"), QStringLiteral("&Per Diem")}, {1, 2});
    status->setColumns(2);
    layout->addWidget(required);
    layout->addWidget(status);
    required->bind(certs.get(), QStringLiteral("Required"));
    status->bind(&medics, QStringLiteral("Status"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QVERIFY(!required->isChecked()); // C01 is not required
    required->click();
    QVERIFY(required->isChecked());
    QVERIFY(certs->isEditing());
    QCOMPARE(certs->value(QStringLiteral("Required")), QVariant(true));
    QVERIFY(certs->post());
    QCOMPARE(WidgetFixture::scalar(*tdb, "SELECT Required FROM Certs").toBool(), true);

    QCOMPARE(status->itemIndex(), 1);
    QCOMPARE(status->button(0)->y(), status->button(1)->y()); // two columns
    status->button(0)->click();
    QCOMPARE(medics.value(QStringLiteral("Status")).toInt(), 1);
    QVERIFY(medics.post());
    medics.next();
    QCOMPARE(status->itemIndex(), -1); // 7 is no item
    medics.first();
    QCOMPARE(status->itemIndex(), 0);
    QCOMPARE(status->button(1)->accessibleName(), QStringLiteral("Per Diem"));
}

void TestDBEdits::richEdit()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    auto tdb = WidgetFixture::database(Engine::SQLite, 0);
    QVERIFY(tdb);
    QVERIFY(tdb->exec("INSERT INTO Medics (MedicNum, Notes) VALUES ('M1', '<b>bold</b> note');\n"
                      "INSERT INTO Medics (MedicNum, Notes) VALUES ('M2', 'plain');\n"
                      "INSERT INTO Medics (MedicNum, Notes) VALUES ('M3', '{\\rtf1\\ansi Old \\b note\\b0\\par}')"));
    DataSet ds(tdb->db());
    ds.setTable(QStringLiteral("Medics"), QStringLiteral("MedicNum"));
    QVERIFY(ds.open());
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *notes = new DBRichEdit;
    layout->addWidget(notes);
    notes->bind(&ds, QStringLiteral("Notes"));
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(notes->toPlainText(), QStringLiteral("bold note"));
    QVERIFY(!ds.isEditing()); // showing is no change
    ds.next();
    QCOMPARE(notes->toPlainText(), QStringLiteral("plain"));
    notes->setFocus();
    notes->moveCursor(QTextCursor::End);
    QTest::keyClicks(notes, QStringLiteral(" text"));
    QVERIFY(ds.isEditing());
    QCOMPARE(ds.value(QStringLiteral("Notes")).toString(), QStringLiteral("plain text"));
    notes->selectAll();
    QTest::keyClick(notes, Qt::Key_Delete);
    QVERIFY(ds.fieldByName(QStringLiteral("Notes")).isNull());
    QVERIFY(ds.post());
    // A note an older program stored as RTF shows as its text and is not rewritten by showing it.
    ds.next();
    QCOMPARE(notes->toPlainText(), QStringLiteral("Old note"));
    QVERIFY(!ds.isEditing());
    QVERIFY(ds.value(QStringLiteral("Notes")).toString().startsWith(QStringLiteral("{\\rtf1")));
}

void TestDBEdits::lookupComboNotInList_data()
{
    QTest::addColumn<bool>("add");
    QTest::newRow("added") << true;
    QTest::newRow("refused") << false;
}

void TestDBEdits::lookupComboNotInList()
{
    QFETCH(bool, add);
    auto tdb = WidgetFixture::database(EngineTest::engine(), 3);
    QVERIFY(tdb);
    QVERIFY(tdb->exec("INSERT INTO Medics (MedicNum) VALUES ('M1');\n"
                      "INSERT INTO MedicXCert (MedicNum, CertID) VALUES ('M1', 2)"));
    auto certs = WidgetFixture::certs(*tdb);
    DataSet held(tdb->db());
    held.setTable(QStringLiteral("MedicXCert"), QStringLiteral("CertID"));
    held.addLookupField(
        QStringLiteral("Cert"),
        {{QStringLiteral("CertID")}, certs.get(), {QStringLiteral("CertID")}, QStringLiteral("CertName")});
    QVERIFY(held.open());

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *cert = new DBLookupCombo;
    auto *next = new QLineEdit;
    layout->addWidget(cert);
    layout->addWidget(next);
    cert->setListFromLookup(*held.findField(QStringLiteral("Cert")));
    cert->setStyle(DBLookupCombo::Style::Typed);
    cert->bind(&held, QStringLiteral("Cert"));
    QStringList told;
    cert->setNotInList([&](const QString &text) -> std::optional<QVariant> {
        told << text;
        if (!add)
            return std::nullopt;
        QSqlQuery q(tdb->db());
        q.prepare(QStringLiteral("INSERT INTO Certs (CertName, CertFull, RenewalCycle) VALUES (?, 'New', 1)"));
        q.addBindValue(text);
        if (!q.exec())
            return std::nullopt;
        certs->requery();
        certs->locate(QStringLiteral("CertName"), text);
        return certs->value(QStringLiteral("CertID"));
    });
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(cert->currentText(), QStringLiteral("C02"));

    cert->setFocus();
    cert->lineEdit()->selectAll();
    QTest::keyClicks(cert, QStringLiteral("ZZ9"));
    QTest::keyClick(cert, Qt::Key_Tab);
    QCOMPARE(told, QStringList{QStringLiteral("ZZ9")});
    if (add) {
        QCOMPARE(cert->currentText(), QStringLiteral("ZZ9"));
        QVERIFY(held.isEditing());
        QVERIFY(held.post());
        QCOMPARE(WidgetFixture::scalar(*tdb, "SELECT Certs.CertName FROM MedicXCert JOIN Certs ON "
                                             "Certs.CertID = MedicXCert.CertID")
                     .toString(),
                 QStringLiteral("ZZ9"));
    } else {
        QCOMPARE(cert->currentText(), QStringLiteral("C02"));
        QVERIFY(!held.isModified());
    }
}

void TestDBEdits::lookupComboClearKeyAndSearch()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    auto tdb = WidgetFixture::database(Engine::SQLite, 12);
    QVERIFY(tdb);
    QVERIFY(tdb->exec("UPDATE Certs SET equivalent = 3 WHERE CertID = 1"));
    auto certs = WidgetFixture::certs(*tdb);
    DataSet list(tdb->db());
    list.setTable(QStringLiteral("Certs"), QStringLiteral("CertName"));
    QVERIFY(list.open());
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *equivalent = new DBLookupCombo;
    layout->addWidget(equivalent);
    equivalent->setList(&list, QStringLiteral("CertID"), {{QStringLiteral("CertName"), 10}});
    equivalent->bind(certs.get(), QStringLiteral("equivalent"));
    QVariantList picked;
    connect(equivalent, &DBLookupCombo::picked, this, [&](const QVariant &key) { picked << key; });
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(equivalent->currentText(), QStringLiteral("C03"));
    equivalent->setFocus();

    // Typing jumps to the first match.
    QTest::keyClicks(equivalent, QStringLiteral("C1"));
    QCOMPARE(equivalent->currentText(), QStringLiteral("C10"));
    QCOMPARE(certs->value(QStringLiteral("equivalent")).toLongLong(), 10);

    QTest::keyClick(equivalent, Qt::Key_Delete);
    QCOMPARE(equivalent->currentIndex(), -1);
    QVERIFY(certs->fieldByName(QStringLiteral("equivalent")).isNull());
    QVERIFY(picked.last().isNull());
    QVERIFY(certs->post());
    QVERIFY(WidgetFixture::scalar(*tdb, "SELECT equivalent FROM Certs WHERE CertID = 1").isNull());

    // Read-only data set: no clearing, no drop-down.
    certs->setReadOnly(true);
    certs->next();
    QTest::keyClick(equivalent, Qt::Key_Backspace);
    QVERIFY(!certs->isEditing());
}

void TestDBEdits::lookupComboListReplaced()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    // The medic window gives its drop-downs a new list when their source is re-queried.
    auto tdb = WidgetFixture::database(Engine::SQLite, 4);
    QVERIFY(tdb);
    QVERIFY(tdb->exec("UPDATE Certs SET equivalent = 2 WHERE CertID = 1"));
    auto certs = WidgetFixture::certs(*tdb);
    DataSet byName(tdb->db());
    byName.setTable(QStringLiteral("Certs"), QStringLiteral("CertName"));
    QVERIFY(byName.open());
    DataSet byFull(tdb->db());
    byFull.setSql(QStringLiteral("SELECT CertID, CertFull FROM Certs WHERE CertID > 1 ORDER BY CertFull DESC"));
    QVERIFY(byFull.open());
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *equivalent = new DBLookupCombo;
    layout->addWidget(equivalent);
    equivalent->bind(certs.get(), QStringLiteral("equivalent"));
    equivalent->setList(&byName, QStringLiteral("CertID"),
                        {{QStringLiteral("CertName"), 6}, {QStringLiteral("CertFull"), 20}});
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(equivalent->currentText(), QStringLiteral("C02"));

    equivalent->setList(&byFull, QStringLiteral("CertID"), {{QStringLiteral("CertFull"), 20}});
    QCOMPARE(equivalent->count(), 3);
    QCOMPARE(equivalent->currentText(), QStringLiteral("Certification 2"));
    auto *table = qobject_cast<QTableView *>(equivalent->view());
    QVERIFY(table);
    QVERIFY(!table->isColumnHidden(0));
    QCOMPARE(table->model(), equivalent->model());

    equivalent->setList(&byName, QStringLiteral("CertID"), {{QStringLiteral("CertName"), 6}});
    QCOMPARE(equivalent->count(), 4);
    QCOMPARE(equivalent->currentText(), QStringLiteral("C02"));
    equivalent->setFocus();
    QTest::keyClicks(equivalent, QStringLiteral("C04"));
    QCOMPARE(equivalent->currentText(), QStringLiteral("C04"));
    QCOMPARE(certs->value(QStringLiteral("equivalent")).toLongLong(), 4);
    QVERIFY(certs->post());
    QCOMPARE(WidgetFixture::scalar(*tdb, "SELECT equivalent FROM Certs WHERE CertID = 1").toInt(), 4);
}

void TestDBEdits::editKeepsTheWindowsMaxLength()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    auto tdb = WidgetFixture::database(Engine::SQLite, 3);
    QVERIFY(tdb);
    DataSet certs(tdb->db());
    certs.setTable(QStringLiteral("Certs"), QStringLiteral("CertName"));
    ScriptedMessageBoxes boxes;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *byField = new DBEdit(boxes);
    auto *setAfter = new DBEdit(boxes);
    auto *setBefore = new DBEdit(boxes);
    layout->addWidget(byField);
    layout->addWidget(setAfter);
    layout->addWidget(setBefore);
    setBefore->setMaxLength(3);
    for (DBEdit *edit : {byField, setAfter, setBefore})
        edit->bind(&certs, QStringLiteral("CertName"));
    QVERIFY(certs.open());
    setAfter->setMaxLength(4);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Scrolling, editing, saving and re-querying all show the field again.
    certs.next();
    QVERIFY(certs.edit());
    QVERIFY(certs.fieldByName(QStringLiteral("CertFull")).setValue(QStringLiteral("Changed")));
    QVERIFY(certs.post());
    QVERIFY(certs.requery());
    QCOMPARE(byField->maxLength(), 50);
    QCOMPARE(setAfter->maxLength(), 4);
    QCOMPARE(setBefore->maxLength(), 3);

    setAfter->setFocus();
    setAfter->selectAll();
    QTest::keyClicks(setAfter, QStringLiteral("ABCDEFG"));
    QCOMPARE(setAfter->text(), QStringLiteral("ABCD"));
    QCOMPARE(certs.value(QStringLiteral("CertName")).toString(), QStringLiteral("ABCD"));
}

QTEST_MAIN(TestDBEdits)
#include "tst_dbedits.moc"

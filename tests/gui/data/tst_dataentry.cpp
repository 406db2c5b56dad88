#include "gui/data/DBEdit.h"
#include "gui/data/DBLookupCombo.h"
#include "gui/data/DataEntry.h"

#include "EngineTest.h"
#include "ScriptedMessageBoxes.h"
#include "WidgetFixture.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

using Answer = MessageBoxes::Answer;
Q_DECLARE_METATYPE(MessageBoxes::Answer)

class TestDataEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init() { SKIP_UNAVAILABLE_ENGINE(); }
    void recordCounter();
    void askSaveChanges_data();
    void askSaveChanges();
    void askSaveChangesRefusedSave();
    void confirmEditInsert_data();
    void confirmEditInsert();
    void keepInClientAreaGeometry_data();
    void keepInClientAreaGeometry();
    void keepInClientAreaOnMdiMoves();
    void mandatoryControls();
    void nullIfEmptyEdit();
    void enterAsTab();
    void enterReleasedOnClose();
    void viewKeys();
};

void TestDataEntry::recordCounter()
{
    auto tdb = WidgetFixture::database(EngineTest::engine());
    QVERIFY(tdb);
    auto ds = WidgetFixture::certs(*tdb);
    QStatusBar bar;
    auto *other = new QLabel(QStringLiteral("other"));
    bar.addWidget(other);
    ds->moveTo(3);
    DataEntry::showRecordCounter(&bar, *ds);
    auto *panel = bar.findChild<QLabel *>(QStringLiteral("recordCounter"));
    QVERIFY(panel);
    QCOMPARE(panel->text(), QStringLiteral("Record 3 of 10 "));
    ds->last();
    DataEntry::showRecordCounter(&bar, *ds);
    QCOMPARE(bar.findChildren<QLabel *>(QStringLiteral("recordCounter")).size(), 1);
    QCOMPARE(panel->text(), QStringLiteral("Record 10 of 10 "));
    // The first panel of the bar, left of what was there.
    bar.resize(400, 24);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QVERIFY(panel->x() < other->x());
}

void TestDataEntry::askSaveChanges_data()
{
    QTest::addColumn<bool>("modify");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("stillEditing");
    QTest::newRow("Yes saves") << true << Answer::Yes << true << true << "Changed" << false;
    QTest::newRow("No discards") << true << Answer::No << true << true << "Certification 1" << false;
    QTest::newRow("Cancel keeps the edit") << true << Answer::Cancel << true << false << "Certification 1" << true;
    QTest::newRow("unmodified: no question") << false << Answer::Yes << false << true << "Certification 1" << true;
}

void TestDataEntry::askSaveChanges()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(bool, modify);
    QFETCH(Answer, answer);
    QFETCH(bool, asked);
    QFETCH(bool, result);
    QFETCH(QString, stored);
    QFETCH(bool, stillEditing);
    auto tdb = WidgetFixture::database(Engine::SQLite);
    QVERIFY(tdb);
    auto ds = WidgetFixture::certs(*tdb);
    ScriptedMessageBoxes boxes;
    QVERIFY(DataEntry::askSaveChanges(boxes, *ds, QStringLiteral("Q?")));
    QVERIFY(boxes.shown().isEmpty()); // browsing: nothing to ask
    QVERIFY(ds->edit());
    if (modify)
        QVERIFY(ds->fieldByName(QStringLiteral("CertFull")).setValue(QStringLiteral("Changed")));
    if (asked)
        boxes.answer(answer);
    QCOMPARE(DataEntry::askSaveChanges(boxes, *ds, QStringLiteral("Would you like to save changes?")), result);
    QCOMPARE(boxes.shown().size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(boxes.shown().first().kind, ScriptedMessageBoxes::Kind::Ask);
        QCOMPARE(boxes.lastText(), QStringLiteral("Would you like to save changes?"));
    }
    QCOMPARE(ds->isEditing(), stillEditing);
    QCOMPARE(WidgetFixture::scalar(*tdb, "SELECT CertFull FROM Certs WHERE CertName = 'C01'").toString(), stored);
    if (answer == Answer::Cancel && asked)
        QCOMPARE(ds->value(QStringLiteral("CertFull")).toString(), QStringLiteral("Changed"));
}

void TestDataEntry::askSaveChangesRefusedSave()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    // Yes with a save the data set refuses must not let the caller go on and lose the record.
    auto tdb = WidgetFixture::database(Engine::SQLite);
    QVERIFY(tdb);
    auto ds = WidgetFixture::certs(*tdb);
    ds->setBeforePost([](DataSet &) { return false; });
    QVERIFY(ds->edit());
    QVERIFY(ds->fieldByName(QStringLiteral("CertFull")).setValue(QStringLiteral("Changed")));
    ScriptedMessageBoxes boxes;
    boxes.answerYes();
    QVERIFY(!DataEntry::askSaveChanges(boxes, *ds, QStringLiteral("Q?")));
    QVERIFY(ds->isEditing());
    QCOMPARE(ds->value(QStringLiteral("CertFull")).toString(), QStringLiteral("Changed"));
}

void TestDataEntry::confirmEditInsert_data()
{
    QTest::addColumn<bool>("insert");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("editing");
    const QString edit = QStringLiteral("Would you like to edit this certification?");
    const QString ins = QStringLiteral("Would you like to insert a new certification?");
    QTest::newRow("edit, Yes") << false << false << true << edit << true;
    QTest::newRow("edit, No") << false << false << false << edit << false;
    QTest::newRow("insert, Yes") << true << false << true << ins << true;
    QTest::newRow("insert, No") << true << false << false << ins << false;
    QTest::newRow("edit by navigator") << false << true << false << QString() << true;
    QTest::newRow("insert by navigator") << true << true << false << QString() << true;
}

void TestDataEntry::confirmEditInsert()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(bool, insert);
    QFETCH(bool, flag);
    QFETCH(bool, yes);
    QFETCH(QString, question);
    QFETCH(bool, editing);
    auto tdb = WidgetFixture::database(Engine::SQLite, 3);
    QVERIFY(tdb);
    auto ds = WidgetFixture::certs(*tdb);
    ScriptedMessageBoxes boxes;
    bool navigatorFlag = flag;
    QList<bool> results;
    connect(ds.get(), &DataSet::stateChanged, this, [&](DataSet::State state) {
        if (state != DataSet::State::Browse)
            results << DataEntry::confirmEditInsert(boxes, *ds, navigatorFlag, QStringLiteral("certification"));
    });
    if (!question.isEmpty())
        boxes.answer(yes ? Answer::Yes : Answer::No);
    const bool started = insert ? ds->insert() : ds->edit();
    QCOMPARE(started, editing);
    QCOMPARE(ds->isEditing(), editing);
    QCOMPARE(ds->recordCount(), insert && editing ? 4 : 3);
    QVERIFY(!navigatorFlag); // consumed, or never set
    if (question.isEmpty()) {
        QVERIFY(boxes.shown().isEmpty());
    } else {
        QCOMPARE(boxes.texts(), QStringList{question});
        QCOMPARE(boxes.shown().first().kind, ScriptedMessageBoxes::Kind::Confirm);
    }
    QCOMPARE(results.value(0), editing);
    // The flag is good for one state change only: the next edit asks again.
    if (flag) {
        ds->cancel();
        boxes.answerNo();
        QVERIFY(!ds->edit());
        QCOMPARE(boxes.shown().size(), 1);
    }
}

void TestDataEntry::keepInClientAreaGeometry_data()
{
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QPoint>("placed");
    QTest::newRow("inside: unchanged") << QRect(100, 50, 300, 200) << QPoint(100, 50);
    QTest::newRow("past the right edge") << QRect(650, 50, 300, 200) << QPoint(500, 50);
    QTest::newRow("past the bottom edge") << QRect(10, 500, 300, 200) << QPoint(10, 400);
    QTest::newRow("negative left and top") << QRect(-40, -5, 300, 200) << QPoint(0, 0);
    QTest::newRow("wider than the client") << QRect(0, 0, 900, 200) << QPoint(-100, 0);
    QTest::newRow("wider and dragged left") << QRect(-300, 10, 900, 200) << QPoint(-100, 10);
    QTest::newRow("taller than the client") << QRect(20, 30, 300, 700) << QPoint(20, -100);
    QTest::newRow("on the edges exactly") << QRect(500, 400, 300, 200) << QPoint(500, 400);
}

void TestDataEntry::keepInClientAreaGeometry()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::noDatabase);
    QFETCH(QRect, geometry);
    QFETCH(QPoint, placed);
    const QRect result = DataEntry::keepInClientArea(geometry, QSize(800, 600));
    QCOMPARE(result.topLeft(), placed);
    QCOMPARE(result.size(), geometry.size());
}

void TestDataEntry::keepInClientAreaOnMdiMoves()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::noDatabase);
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    auto *child = area.addSubWindow(new QWidget);
    child->resize(300, 200);
    DataEntry::keepInClientArea(child);
    child->show();
    const QSize client = area.viewport()->size();

    child->move(client.width() - 100, 10);
    QCOMPARE(child->pos(), QPoint(client.width() - 300, 10));
    child->move(-50, -50);
    QCOMPARE(child->pos(), QPoint(0, 0));
    // A resize alone is no move: the window may then reach past the edge.
    child->move(client.width() - 300, 0);
    child->resize(400, 200);
    QCOMPARE(child->pos(), QPoint(client.width() - 300, 0));
    QCOMPARE(child->geometry().right(), client.width() + 99);
}

void TestDataEntry::mandatoryControls()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    auto tdb = WidgetFixture::database(Engine::SQLite, 2);
    QVERIFY(tdb);
    auto ds = WidgetFixture::certs(*tdb);
    ds->fieldByName(QStringLiteral("CertName")).setLabel(QStringLiteral("Cert Name"));
    ds->fieldByName(QStringLiteral("CertFull")).setLabel(QStringLiteral("Full Description"));
    ScriptedMessageBoxes boxes;
    QWidget window;
    DBEdit name(boxes, &window), full(boxes, &window), cycle(boxes, &window);
    name.bind(ds.get(), QStringLiteral("CertName"));
    full.bind(ds.get(), QStringLiteral("CertFull"));
    cycle.bind(ds.get(), QStringLiteral("RenewalCycle"));
    QLineEdit plain(&window);
    plain.setAccessibleName(QStringLiteral("Plain"));
    plain.setText(QStringLiteral("   "));
    name.setText(QString());
    full.setText(QString());

    bool missing = false;
    QString labels;
    QWidget *first = nullptr;
    DataEntry::checkMandatory(&cycle, missing, labels, first);
    QVERIFY(!missing);
    DataEntry::checkMandatory(&plain, missing, labels, first); // blanks are text
    QVERIFY(!missing);
    DataEntry::checkMandatory(&full, missing, labels, first);
    DataEntry::checkMandatory(&name, missing, labels, first);
    QVERIFY(missing);
    QCOMPARE(first, &full);
    QCOMPARE(labels, QStringLiteral("Full Description, Cert Name"));
    QCOMPARE(DataEntry::mandatoryMessage(labels),
             QStringLiteral("Field(s): Full Description, Cert Name are mandatory!"));
}

void TestDataEntry::nullIfEmptyEdit()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    auto tdb = WidgetFixture::database(Engine::SQLite, 2);
    QVERIFY(tdb);
    auto ds = WidgetFixture::certs(*tdb);
    ScriptedMessageBoxes boxes;
    QWidget window;
    DBEdit full(boxes, &window);
    full.bind(ds.get(), QStringLiteral("CertFull"));
    window.show();
    full.setFocus();
    full.selectAll();
    QTest::keyClick(&full, Qt::Key_Delete);
    QVERIFY(ds->isEditing());
    QCOMPARE(ds->value(QStringLiteral("CertFull")), QVariant(QString()));
    QVERIFY(!ds->fieldByName(QStringLiteral("CertFull")).isNull());
    DataEntry::nullIfEmpty(full);
    QVERIFY(ds->fieldByName(QStringLiteral("CertFull")).isNull());
}

void TestDataEntry::enterAsTab()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    auto tdb = WidgetFixture::database(Engine::SQLite, 2);
    QVERIFY(tdb);
    auto ds = WidgetFixture::certs(*tdb);
    ScriptedMessageBoxes boxes;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *name = new DBEdit(boxes);
    auto *full = new DBEdit(boxes);
    layout->addWidget(name);
    layout->addWidget(full);
    name->bind(ds.get(), QStringLiteral("CertName"));
    full->bind(ds.get(), QStringLiteral("CertFull"));
    DataEntry::EnterAsTab enter(*ds);
    enter.install({name, full});
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), name); // browsing: Enter is left alone
    QTest::keyClick(name, Qt::Key_X);
    QVERIFY(ds->isEditing());
    QTest::keyClick(name, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), full);
    QCOMPARE(ds->value(QStringLiteral("CertName")).toString(), QStringLiteral("C01x"));
}

void TestDataEntry::enterReleasedOnClose()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    auto tdb = WidgetFixture::database(Engine::SQLite, 2);
    QVERIFY(tdb);
    auto ds = WidgetFixture::certs(*tdb);
    ScriptedMessageBoxes boxes;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *first = new DBEdit(boxes);
    auto *close = new QPushButton(QStringLiteral("&Close"));
    layout->addWidget(first);
    layout->addWidget(close);
    first->bind(ds.get(), QStringLiteral("CertFull"));
    int focused = 0;
    new DataEntry::EnterReleasedOnClose(close, *ds, boxes, [&] {
        ++focused;
        first->setFocus();
    });
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    close->setFocus();
    QTest::keyClick(close, Qt::Key_Return); // browsing: nothing
    QCOMPARE(focused, 0);
    QVERIFY(ds->edit());
    QVERIFY(ds->fieldByName(QStringLiteral("CertFull")).setValue(QStringLiteral("New text")));
    boxes.answerYes();
    QTest::keyClick(close, Qt::Key_Return);
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Would you like to save changes?")});
    QCOMPARE(focused, 1);
    QVERIFY(!ds->isEditing());
    QCOMPARE(WidgetFixture::scalar(*tdb, "SELECT CertFull FROM Certs WHERE CertName = 'C01'").toString(),
             QStringLiteral("New text"));
    QCOMPARE(QApplication::focusWidget(), first);
}

void TestDataEntry::viewKeys()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::noDatabase);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *pages = new QTabWidget;
    auto *edit = new QLineEdit;
    pages->addTab(edit, QStringLiteral("Form View"));
    pages->addTab(new QLineEdit, QStringLiteral("Datasheet View"));
    layout->addWidget(pages);
    DataEntry::installViewKeys(&window, pages);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F2, Qt::AltModifier);
    QCOMPARE(pages->currentIndex(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1, Qt::AltModifier);
    QCOMPARE(pages->currentIndex(), 0);
}

QTEST_MAIN(TestDataEntry)
#include "tst_dataentry.moc"

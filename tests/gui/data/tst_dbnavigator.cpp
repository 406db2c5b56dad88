#include "gui/data/DBEdit.h"
#include "gui/data/DBNavigator.h"
#include "gui/data/DataEntry.h"

#include "EngineTest.h"
#include "ScriptedMessageBoxes.h"
#include "WidgetFixture.h"

#include <QToolButton>
#include <QVBoxLayout>

using Button = DBNavigator::Button;
Q_DECLARE_METATYPE(DBNavigator::Button)

class TestDBNavigator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init() { SKIP_UNAVAILABLE_ENGINE(); }
    void setupGivesCaptionsHintsAndSizes_data();
    void setupGivesCaptionsHintsAndSizes();
    void captionsFitTheirButtons_data();
    void captionsFitTheirButtons();
    void hiddenButtons();
    void enabledStatesFollowTheDataSet();
    void deleteAsks_data();
    void deleteAsks();
    void hookRunsFirstAndMayStop();
    void saveCommitsTheFocusedEntry();
};

void TestDBNavigator::setupGivesCaptionsHintsAndSizes_data()
{
    QTest::addColumn<Button>("button");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("keys");
    QTest::newRow("First") << Button::First << "First"
                           << "Move to first record"
                           << "Ctrl+Home";
    QTest::newRow("Prior") << Button::Prior << "Prior"
                           << "Move to prior record"
                           << "Ctrl+PgUp";
    QTest::newRow("Next") << Button::Next << "Next"
                          << "Move to next record"
                          << "Ctrl+PgDown";
    QTest::newRow("Last") << Button::Last << "Last"
                          << "Move to last record"
                          << "Ctrl+End";
    QTest::newRow("Insert") << Button::Insert << "Insert"
                            << "Insert new record"
                            << "Ins, Ctrl+Return";
    QTest::newRow("Delete") << Button::Delete << "Delete"
                            << "Delete current record"
                            << "Ctrl+Del";
    QTest::newRow("Edit") << Button::Edit << "Edit"
                          << "Edit current record"
                          << "F2";
    QTest::newRow("Save") << Button::Save << "Save"
                          << "Post changes of current record"
                          << "Ctrl+S";
    QTest::newRow("Cancel") << Button::Cancel << "Cancel"
                            << "Cancel changes made to current record"
                            << "Esc";
}

void TestDBNavigator::setupGivesCaptionsHintsAndSizes()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::noDatabase);
    QFETCH(Button, button);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    QFETCH(QString, keys);
    ScriptedMessageBoxes boxes;
    QWidget window;
    auto *nav = new DBNavigator(boxes, &window);
    nav->setVisibleButtons({Button::Insert});
    nav->hide();
    DataEntry::setupNavigator(nav);
    window.show();
    QVERIFY(nav->isVisible());
    QToolButton *b = nav->button(button);
    QVERIFY(b->isVisible());
    QCOMPARE(b->text(), caption);
    QCOMPARE(b->toolTip(), hint + " (" + keys + ")");
    QCOMPARE(b->accessibleDescription(), hint);
    QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextOnly);
    QCOMPARE(b->size(), QSize(36, 30));
    QCOMPARE(nav->width(), 400);
    QCOMPARE(b->focusPolicy(), Qt::TabFocus);
    // Buttons stand in the table's order.
    if (button != Button::First)
        QVERIFY(nav->button(Button(int(button) - 1))->x() < b->x());
}

void TestDBNavigator::captionsFitTheirButtons_data()
{
    QTest::addColumn<qreal>("points");
    QTest::addColumn<bool>("shrinks");
    QTest::newRow("large font") << 20.0 << true;
    QTest::newRow("default font") << QApplication::font().pointSizeF() << true;
    QTest::newRow("small font") << 5.0 << false;
}

void TestDBNavigator::captionsFitTheirButtons()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::noDatabase);
    QFETCH(qreal, points);
    QFETCH(bool, shrinks);
    ScriptedMessageBoxes boxes;
    QWidget window;
    auto *nav = new DBNavigator(boxes, &window);
    DataEntry::setupNavigator(nav);
    QFont font = nav->font();
    font.setPointSizeF(points);
    nav->setFont(font); // a window's own font comes after the setup
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const qreal used = nav->button(Button::First)->font().pointSizeF();
    for (int i = 0; i < DBNavigator::ButtonCount; ++i) {
        const QToolButton *b = nav->button(Button(i));
        QCOMPARE(b->size(), QSize(36, 30));
        QCOMPARE(b->font().pointSizeF(), used); // one font for the row
        QVERIFY2(QFontMetrics(b->font()).horizontalAdvance(b->text()) < b->width(), qPrintable(b->text()));
    }
    QCOMPARE(used < points, shrinks);

    // Symbols instead of captions need no smaller font.
    nav->setCaptionsShown(false);
    QCOMPARE(nav->button(Button::Cancel)->font().pointSizeF(), points);
}

void TestDBNavigator::hiddenButtons()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::noDatabase);
    ScriptedMessageBoxes boxes;
    QWidget window;
    auto *nav = new DBNavigator(boxes, &window);
    DataEntry::setupNavigator(nav);
    nav->setVisibleButtons({Button::Insert, Button::Delete, Button::Cancel});
    window.show();
    for (int i = 0; i < DBNavigator::ButtonCount; ++i) {
        const auto b = Button(i);
        const bool shown = b == Button::Insert || b == Button::Delete || b == Button::Cancel;
        QCOMPARE(nav->isButtonVisible(b), shown);
        QCOMPARE(nav->button(b)->isVisible(), shown);
    }
    // The remaining buttons close up from the left.
    QCOMPARE(nav->button(Button::Insert)->x(), 0);
    QCOMPARE(nav->button(Button::Delete)->x(), 36);
}

void TestDBNavigator::enabledStatesFollowTheDataSet()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    auto tdb = WidgetFixture::database(Engine::SQLite, 3);
    QVERIFY(tdb);
    DataSet ds(tdb->db());
    ds.setTable(QStringLiteral("Certs"), QStringLiteral("CertName"));
    ScriptedMessageBoxes boxes;
    DBNavigator nav(boxes);
    nav.setDataSet(&ds);
    auto enabled = [&] {
        QString s;
        for (int i = 0; i < DBNavigator::ButtonCount; ++i)
            s += nav.button(Button(i))->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    };
    QCOMPARE(enabled(), QStringLiteral("000000000")); // closed
    QVERIFY(ds.open());
    QCOMPARE(enabled(), QStringLiteral("001111100")); // on the first row
    ds.next();
    QCOMPARE(enabled(), QStringLiteral("111111100"));
    ds.last();
    QCOMPARE(enabled(), QStringLiteral("110011100"));
    QVERIFY(ds.edit());
    QCOMPARE(enabled(), QStringLiteral("110011011")); // Save and Cancel only while editing
    ds.cancel();
    ds.setReadOnly(true);
    ds.first();
    QCOMPARE(enabled(), QStringLiteral("001100000"));
}

void TestDBNavigator::deleteAsks_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("remaining");
    QTest::newRow("OK deletes") << true << 2;
    QTest::newRow("Cancel keeps") << false << 3;
}

void TestDBNavigator::deleteAsks()
{
    QFETCH(bool, ok);
    QFETCH(int, remaining);
    auto tdb = WidgetFixture::database(EngineTest::engine(), 3);
    QVERIFY(tdb);
    auto ds = WidgetFixture::certs(*tdb);
    ScriptedMessageBoxes boxes;
    DBNavigator nav(boxes);
    nav.setDataSet(ds.get());
    boxes.answer(ok ? MessageBoxes::Answer::Ok : MessageBoxes::Answer::Cancel);
    QTest::mouseClick(nav.button(Button::Delete), Qt::LeftButton);
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().kind, ScriptedMessageBoxes::Kind::OkCancel);
    QCOMPARE(boxes.lastText(), QStringLiteral("Delete record?"));
    QCOMPARE(ds->recordCount(), remaining);
    QCOMPARE(WidgetFixture::scalar(*tdb, "SELECT COUNT(*) FROM Certs").toInt(), remaining);
}

void TestDBNavigator::hookRunsFirstAndMayStop()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    auto tdb = WidgetFixture::database(Engine::SQLite, 3);
    QVERIFY(tdb);
    auto ds = WidgetFixture::certs(*tdb);
    ScriptedMessageBoxes boxes;
    DBNavigator nav(boxes);
    nav.setDataSet(ds.get());
    bool navigatorFlag = false;
    bool flagSeenByStateChange = false;
    connect(ds.get(), &DataSet::stateChanged, this, [&] { flagSeenByStateChange = navigatorFlag; });
    nav.setBeforeAction(Button::Edit, [&] {
        navigatorFlag = true;
        return true;
    });
    QVERIFY(nav.press(Button::Edit));
    QVERIFY(ds->isEditing());
    QVERIFY(flagSeenByStateChange);
    QVERIFY(nav.press(Button::Cancel));

    int asked = 0;
    nav.setBeforeAction(Button::Next, [&] {
        ++asked;
        return false;
    });
    QTest::mouseClick(nav.button(Button::Next), Qt::LeftButton);
    QCOMPARE(asked, 1);
    QCOMPARE(ds->recNo(), 1);
    QTest::mouseClick(nav.button(Button::Last), Qt::LeftButton);
    QCOMPARE(ds->recNo(), 3);
}

void TestDBNavigator::saveCommitsTheFocusedEntry()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    // The date typed into a field that still has the focus is saved with the record.
    auto tdb = WidgetFixture::database(Engine::SQLite, 0);
    QVERIFY(tdb);
    QVERIFY(tdb->exec("INSERT INTO Medics (MedicNum, LASTNAME) VALUES ('M1', 'Smith')"));
    DataSet ds(tdb->db());
    ds.setTable(QStringLiteral("Medics"), QStringLiteral("MedicNum"));
    QVERIFY(ds.open());
    ScriptedMessageBoxes boxes;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *dob = new DBEdit(boxes);
    dob->setMask(EditMasks::MaskKind::Date);
    dob->bind(&ds, QStringLiteral("DOB"));
    auto *nav = new DBNavigator(boxes);
    nav->setDataSet(&ds);
    layout->addWidget(dob);
    layout->addWidget(nav);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    dob->setFocus();
    QTest::keyClicks(dob, QStringLiteral("2/4/1970"));
    QVERIFY(ds.isEditing());
    QTest::mouseClick(nav->button(Button::Save), Qt::LeftButton);
    QVERIFY(!ds.isEditing());
    QCOMPARE(ds.value(QStringLiteral("DOB")).toDateTime(), QDateTime(QDate(1970, 2, 4), QTime(0, 0)));
    QCOMPARE(QApplication::focusWidget(), dob);
}

QTEST_MAIN(TestDBNavigator)
#include "tst_dbnavigator.moc"

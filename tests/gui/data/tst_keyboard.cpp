#include "gui/data/DBEdit.h"
#include "gui/data/DBGrid.h"
#include "gui/data/DBNavigator.h"
#include "gui/data/DataEntry.h"

#include "ScriptedMessageBoxes.h"
#include "WidgetFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Two sites in an edit, a grid and a navigator, with a plain field after the grid.
struct SiteKeys
{
    std::unique_ptr<TestDatabase> tdb;
    std::unique_ptr<DataSet> sites;
    ScriptedMessageBoxes boxes;
    QWidget window;
    DBEdit *name = nullptr;
    DBGrid *grid = nullptr;
    QLineEdit *after = nullptr;
    DBNavigator *navigator = nullptr;

    bool open()
    {
        tdb = WidgetFixture::database(Engine::SQLite, 0);
        if (!tdb || !tdb->exec("INSERT INTO Sites (Site, SiteName) VALUES ('S1', 'North')")
            || !tdb->exec("INSERT INTO Sites (Site, SiteName) VALUES ('S2', 'South')"))
            return false;
        sites = std::make_unique<DataSet>(tdb->db());
        sites->setTable(QStringLiteral("Sites"), QStringLiteral("Site"));
        if (!sites->open())
            return false;
        auto *layout = new QVBoxLayout(&window);
        name = new DBEdit(boxes);
        grid = new DBGrid(boxes);
        after = new QLineEdit;
        navigator = new DBNavigator(boxes, &window);
        layout->addWidget(name);
        layout->addWidget(grid);
        layout->addWidget(after);
        layout->addWidget(navigator);
        name->bind(sites.get(), QStringLiteral("SiteName"));
        grid->setDataSet(sites.get(), {{QStringLiteral("Site"), QStringLiteral("Site"), 6},
                                       {QStringLiteral("SiteName"), QStringLiteral("Name"), 12}});
        navigator->setDataSet(sites.get());
        DataEntry::setupNavigator(navigator);
        window.resize(500, 400);
        window.show();
        return QTest::qWaitForWindowActive(&window);
    }

    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    }
};

} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void navigatorKeys();
    void keyAFieldWantsStaysInTheField();
    void clickKeepsTheFocusInTheField();
    void tabWalksTheNavigator();
    void tabLeavesTheGrid_data();
    void tabLeavesTheGrid();
};

// Typed, saved, moved and inserted without the mouse.
void TestKeyboard::navigatorKeys()
{
    SiteKeys fx;
    QVERIFY(fx.open());
    QTest::mouseClick(fx.name, Qt::LeftButton);
    fx.name->selectAll();
    QTest::keyClicks(fx.name, QStringLiteral("Northwest"));
    QVERIFY(fx.sites->isEditing());
    fx.key(Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!fx.sites->isEditing());
    QCOMPARE(WidgetFixture::scalar(*fx.tdb, "SELECT SiteName FROM Sites WHERE Site = 'S1'").toString(),
             QString("Northwest"));
    QCOMPARE(QApplication::focusWidget(), fx.name);

    fx.key(Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(fx.sites->value(QStringLiteral("Site")).toString(), QString("S2"));
    fx.key(Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(fx.sites->value(QStringLiteral("Site")).toString(), QString("S1"));
    fx.key(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(fx.sites->value(QStringLiteral("Site")).toString(), QString("S2"));

    fx.key(Qt::Key_Insert);
    QCOMPARE(fx.sites->state(), DataSet::State::Insert);
    QTest::keyClicks(fx.name, QStringLiteral("East"));
    fx.key(Qt::Key_Escape); // the field's own Esc first: its entry goes
    fx.key(Qt::Key_Escape); // then the record's
    QVERIFY(!fx.sites->isEditing());
    QCOMPARE(fx.sites->recordCount(), 2);
    fx.key(Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(fx.sites->state(), DataSet::State::Insert);
}

// Keys of the navigator that a field or a grid uses itself stay there.
void TestKeyboard::keyAFieldWantsStaysInTheField()
{
    SiteKeys fx;
    QVERIFY(fx.open());
    fx.grid->setFocus();
    fx.grid->setCurrentIndex(fx.grid->model()->index(0, 1));
    fx.key(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(fx.grid->currentIndex().row(), 1);
    fx.boxes.answerCancel();
    fx.key(Qt::Key_Delete, Qt::ControlModifier); // the grid asks once, not the navigator too
    QCOMPARE(fx.boxes.texts(), QStringList{"Delete record?"});
    QCOMPARE(fx.sites->recordCount(), 2);
}

// A click keeps the focus where the typing is.
void TestKeyboard::clickKeepsTheFocusInTheField()
{
    SiteKeys fx;
    QVERIFY(fx.open());
    QTest::mouseClick(fx.name, Qt::LeftButton);
    QTest::mouseClick(fx.navigator->button(DBNavigator::Button::Next), Qt::LeftButton);
    QCOMPARE(fx.sites->value(QStringLiteral("Site")).toString(), QString("S2"));
    QCOMPARE(QApplication::focusWidget(), fx.name);
}

// Tab goes from button to button and on past the navigator; Space presses the one focused.
void TestKeyboard::tabWalksTheNavigator()
{
    SiteKeys fx;
    QVERIFY(fx.open());
    fx.after->setFocus(Qt::TabFocusReason);
    QStringList reached;
    for (int i = 0; i < 6; ++i) {
        fx.key(Qt::Key_Tab);
        QWidget *focused = QApplication::focusWidget();
        reached << (focused->parentWidget() == fx.navigator ? focused->objectName()
                                                            : focused->metaObject()->className());
    }
    // Browsing the first row: First, Prior, Save and Cancel are disabled and skipped.
    QCOMPARE(reached, QStringList({"nbNext", "nbLast", "nbInsert", "nbDelete", "nbEdit", "DBEdit"}));
    fx.navigator->button(DBNavigator::Button::Next)->setFocus(Qt::TabFocusReason);
    fx.key(Qt::Key_Space);
    QCOMPARE(fx.sites->value(QStringLiteral("Site")).toString(), QString("S2"));
    // The shown keys are there still.
    QVERIFY(fx.navigator->button(DBNavigator::Button::Save)
                ->toolTip()
                .contains(QKeySequence(Qt::CTRL | Qt::Key_S).toString(QKeySequence::NativeText)));
}

void TestKeyboard::tabLeavesTheGrid_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<bool>("forward");
    QTest::newRow("Ctrl+Tab from the first cell")
        << 0 << 0 << int(Qt::Key_Tab) << int(Qt::ControlModifier) << false << true;
    QTest::newRow("Ctrl+Shift+Tab") << 1 << 0 << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                    << false << false;
    QTest::newRow("Tab in the last cell") << 1 << 1 << int(Qt::Key_Tab) << 0 << false << true;
    QTest::newRow("Tab in the last cell's editor") << 1 << 1 << int(Qt::Key_Tab) << 0 << true << true;
    QTest::newRow("Ctrl+Tab in an editor") << 0 << 0 << int(Qt::Key_Tab) << int(Qt::ControlModifier) << true << true;
}

void TestKeyboard::tabLeavesTheGrid()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, editing);
    QFETCH(bool, forward);
    SiteKeys fx;
    QVERIFY(fx.open());
    fx.grid->setFocus();
    fx.grid->setCurrentIndex(fx.grid->model()->index(row, column));
    if (editing) {
        fx.key(Qt::Key_F2);
        QVERIFY(fx.grid->isEditorOpen());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("X"));
    }
    fx.key(key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(QApplication::focusWidget(), forward ? static_cast<QWidget *>(fx.after) : fx.name);
    QVERIFY(!fx.grid->isEditorOpen());
    if (editing)
        QCOMPARE(fx.grid->model()->index(row, column).data().toString().right(1), QString("X"));
    // Tab in a middle cell still walks the cells.
    fx.grid->setFocus();
    fx.grid->setCurrentIndex(fx.grid->model()->index(0, 0));
    fx.key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), fx.grid);
    QCOMPARE(fx.grid->currentIndex(), fx.grid->model()->index(0, 1));
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"

#include "../../core/records/MedicFixture.h"
#include "EngineTest.h"
#include "Recorders.h"
#include "ScriptedMessageBoxes.h"
#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/common/Switchboard.h"
#include "core/records/CEUCategoriesData.h"
#include "core/records/ManageCEUsData.h"
#include "gui/data/DBGrid.h"
#include "gui/data/DBLookupCombo.h"
#include "gui/data/DBNavigator.h"
#include "gui/records/TFormCEUCategories.h"
#include "gui/records/TfrmMedic.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <memory>

using Button = DBNavigator::Button;
using Engine = MedicFixture::Engine;

namespace {

// The main window as the CEU windows see it: the medic window open or not.
class StubSwitchboard final : public Switchboard
{
public:
    void press(Window) override {}
    QObject *instance(Window kind) const override { return kind == Window::Medic ? medic : nullptr; }
    QObject *medic = nullptr;
};

// The classes and categories window on a real database: three categories and
// four classes, entered out of alphabetical order.
class CategoriesFixture
{
public:
    explicit CategoriesFixture(Engine engine) : db(engine)
    {
        context.setDm(db.dm());
        context.setBoxes(boxes);
        context.setClock(clock);
        context.setSwitchboard(switchboard);
        trauma = db.addCategory("Trauma");
        airway = db.addCategory("Airway");
        cardiac = db.addCategory("Cardiac");
        db.run("UPDATE Categories SET CatReq = ? WHERE CategoryID = ?", {db.yes(true), trauma});
        db.run("UPDATE Categories SET CatReq = ? WHERE CategoryID <> ?", {db.yes(false), trauma});
        db.addClass("Splints", trauma);
        db.addClass("CPR update", airway);
        db.addClass("Burns", trauma);
        db.run("INSERT INTO Classes (ClassTitle, ClassHours) VALUES ('Unfiled', 4)");
    }
    ~CategoriesFixture() { window.reset(); }

    bool open()
    {
        window = std::make_unique<TFormCEUCategories>(context);
        window->show();
        QApplication::setActiveWindow(window.get());
        return QTest::qWaitForWindowActive(window.get());
    }

    template<class T = QWidget> T *find(const char *name) const
    {
        T *w = window->findChild<T *>(QString::fromLatin1(name));
        if (!w)
            QTest::qFail(qPrintable(QStringLiteral("no control %1").arg(QString::fromLatin1(name))), __FILE__,
                         __LINE__);
        return w;
    }
    DBGrid *classGrid() const { return find<DBGrid>("wwDBGridClasses"); }
    DBGrid *categoryGrid() const { return find<DBGrid>("wwDBGrid1"); }
    DataSet *classes() const { return window->data().ADOTableClasses; }
    DataSet *categories() const { return window->data().ADOTableCategories; }

    static QStringList column(const DBGrid *grid, int column)
    {
        QStringList out;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            out << grid->model()->index(row, column).data().toString();
        return out;
    }
    static QStringList titles(const DBGrid *grid)
    {
        QStringList out;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            out << grid->model()->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    static void clickTitle(DBGrid *grid, int column)
    {
        QHeaderView *header = grid->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    // Opens the cell's editor with F2, as a user would.
    static QWidget *openCell(DBGrid *grid, int row, int column)
    {
        grid->setFocus(Qt::OtherFocusReason);
        grid->setCurrentIndex(grid->model()->index(row, column));
        QTest::keyClick(grid, Qt::Key_F2);
        return QApplication::focusWidget();
    }
    QString counter() const { return find<QStatusBar>("StatusBar1")->findChild<QLabel *>("recordCounter")->text(); }

    MedicFixture db;
    ScriptedMessageBoxes boxes;
    FixedClock clock;
    StubSwitchboard switchboard;
    AppContext context;
    std::unique_ptr<TFormCEUCategories> window;
    int trauma = 0, airway = 0, cardiac = 0;
};

} // namespace

class TestCEUCategories : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init() { SKIP_UNAVAILABLE_ENGINE(); }
    void opensBothLists();
    void titleClicksSort();
    void categoryChosenFromTheDropDown();
    void renamedCategoryShowsOnEveryClass();
    void classGridKeepsItsPlace();
    void requiredTogglesWithOneClick();
    void closeQuestions_data();
    void closeQuestions();
    void refusedSaveIsShownAndKept();
    void classHoursRange_data();
    void deletingACategoryInUse_data();
    void deletingACategoryInUse();
    void classHoursRange();
    void closingRefreshesTheMedicWindow();
};

void TestCEUCategories::opensBothLists()
{
    CategoriesFixture fx(EngineTest::engine());
    QVERIFY(fx.open());
    QCOMPARE(fx.window->windowTitle(), QString("CEU Classes / Categories"));
    QVERIFY(fx.window->isModal());
    QVERIFY(fx.window->width() >= 828 && fx.window->height() >= 537);
    QCOMPARE(fx.find<QGroupBox>("GroupBoxClasses")->title(), QString("Class List"));
    QCOMPARE(fx.find<QGroupBox>("GroupBoxCategories")->title(), QString("Category List"));
    QCOMPARE(CategoriesFixture::titles(fx.classGrid()), QStringList({"Class Title", "Category", "Hours"}));
    QCOMPARE(CategoriesFixture::titles(fx.categoryGrid()), QStringList({"Category", "Required"}));
    QCOMPARE(CategoriesFixture::column(fx.classGrid(), 0), QStringList({"Splints", "CPR update", "Burns", "Unfiled"}));
    QCOMPARE(CategoriesFixture::column(fx.classGrid(), 1), QStringList({"Trauma", "Airway", "Trauma", ""}));
    QCOMPARE(CategoriesFixture::column(fx.categoryGrid(), 0), QStringList({"Airway", "Cardiac", "Trauma"}));
    QCOMPARE(fx.categoryGrid()->model()->index(2, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // Every column is in sight.
    for (DBGrid *grid : {fx.classGrid(), fx.categoryGrid()})
        QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
    for (const char *name : {"wwDBNavigator1", "wwDBNavigator2"}) {
        QStringList shown;
        for (QToolButton *b : fx.find<DBNavigator>(name)->findChildren<QToolButton *>())
            if (b->isVisibleTo(b->parentWidget()))
                shown << b->text();
        QCOMPARE(shown, QStringList({"First", "Prior", "Next", "Last", "Insert", "Delete", "Edit", "Save", "Cancel"}));
    }
    QCOMPARE(fx.find<QPushButton>("ButtonClose")->text(), QString("&Close"));
    QCOMPARE(fx.counter(), QString("Record 1 of 3 "));
    fx.categories()->last();
    QCOMPARE(fx.counter(), QString("Record 3 of 3 "));
    QVERIFY(fx.boxes.shown().isEmpty());
}

void TestCEUCategories::titleClicksSort()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    CategoriesFixture fx(Engine::SQLite);
    QVERIFY(fx.open());
    DBGrid *categories = fx.categoryGrid();
    CategoriesFixture::clickTitle(categories, 0);
    QCOMPARE(CategoriesFixture::column(categories, 0), QStringList({"Trauma", "Cardiac", "Airway"}));
    CategoriesFixture::clickTitle(categories, 0);
    QCOMPARE(CategoriesFixture::column(categories, 0), QStringList({"Airway", "Cardiac", "Trauma"}));
    // Required: the one required category last, then first.
    CategoriesFixture::clickTitle(categories, 1);
    QCOMPARE(CategoriesFixture::column(categories, 0).last(), QString("Trauma"));
    CategoriesFixture::clickTitle(categories, 1);
    QCOMPARE(CategoriesFixture::column(categories, 0).first(), QString("Trauma"));

    DBGrid *classes = fx.classGrid();
    CategoriesFixture::clickTitle(classes, 1);
    QCOMPARE(CategoriesFixture::column(classes, 0), QStringList({"Splints", "CPR update", "Burns", "Unfiled"}));
    CategoriesFixture::clickTitle(classes, 0);
    QCOMPARE(CategoriesFixture::column(classes, 0), QStringList({"Burns", "CPR update", "Splints", "Unfiled"}));
    CategoriesFixture::clickTitle(classes, 0);
    QCOMPARE(CategoriesFixture::column(classes, 0), QStringList({"Unfiled", "Splints", "CPR update", "Burns"}));
    CategoriesFixture::clickTitle(classes, 1);
    QCOMPARE(CategoriesFixture::column(classes, 0), QStringList({"Unfiled", "Splints", "CPR update", "Burns"}));
    CategoriesFixture::clickTitle(classes, 2);
    QCOMPARE(CategoriesFixture::column(classes, 2), QStringList({"1", "1", "1", "4"}));
    QVERIFY(fx.boxes.shown().isEmpty());
}

void TestCEUCategories::categoryChosenFromTheDropDown()
{
    CategoriesFixture fx(EngineTest::engine());
    QVERIFY(fx.open());
    auto *combo = qobject_cast<DBLookupCombo *>(CategoriesFixture::openCell(fx.classGrid(), 3, 1));
    QVERIFY(combo);
    QCOMPARE(combo->objectName(), QString("wwDBLookupComboCategory"));
    QVERIFY(!combo->isEditable());
    QStringList offered;
    for (int i = 0; i < combo->count(); ++i)
        offered << combo->itemText(i);
    QCOMPARE(offered, QStringList({"Airway", "Cardiac", "Trauma"}));
    QTest::keyClick(combo, Qt::Key_C);
    QCOMPARE(combo->currentText(), QString("Cardiac"));
    QVERIFY(fx.classGrid()->commitPendingEdit());
    fx.find<DBNavigator>("wwDBNavigator2")->button(Button::Save)->click();
    QCOMPARE(fx.db.value("SELECT CategoryID FROM Classes WHERE ClassTitle = 'Unfiled'").toInt(), fx.cardiac);
    QCOMPARE(fx.classGrid()->model()->index(3, 1).data().toString(), QString("Cardiac"));
    QVERIFY(fx.boxes.shown().isEmpty());
}

void TestCEUCategories::renamedCategoryShowsOnEveryClass()
{
    CategoriesFixture fx(EngineTest::engine());
    QVERIFY(fx.open());
    DBGrid *classes = fx.classGrid();
    classes->setCurrentIndex(classes->model()->index(2, 0));
    QCOMPARE(fx.classes()->value("ClassTitle").toString(), QString("Burns"));

    auto *editor = qobject_cast<QLineEdit *>(CategoriesFixture::openCell(fx.categoryGrid(), 2, 0));
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "Injuries");
    fx.find<DBNavigator>("wwDBNavigator1")->button(Button::Save)->click();
    QCOMPARE(fx.db.value("SELECT CatName FROM Categories WHERE CategoryID = ?", {fx.trauma}).toString(),
             QString("Injuries"));
    QCOMPARE(CategoriesFixture::column(classes, 1), QStringList({"Injuries", "Airway", "Injuries", ""}));
    QCOMPARE(fx.classes()->value("ClassTitle").toString(), QString("Burns"));
    QCOMPARE(classes->currentIndex().row(), 2);
    QVERIFY(classes->updatesEnabled());
    // The drop-down offers the new name.
    auto *combo = qobject_cast<DBLookupCombo *>(CategoriesFixture::openCell(classes, 3, 1));
    QVERIFY(combo);
    QCOMPARE(combo->itemText(combo->count() - 1), QString("Injuries"));
    QVERIFY(fx.boxes.shown().isEmpty());
}

void TestCEUCategories::classGridKeepsItsPlace()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    CategoriesFixture fx(Engine::SQLite);
    for (int i = 1; i <= 60; ++i)
        fx.db.addClass(QStringLiteral("Class %1").arg(i, 2, 10, QLatin1Char('0')), fx.trauma);
    QVERIFY(fx.open());
    DBGrid *classes = fx.classGrid();
    classes->setCurrentIndex(classes->model()->index(40, 0));
    QScrollBar *scroll = classes->verticalScrollBar();
    scroll->setValue(scroll->value() - 3);
    const int top = scroll->value();
    QVERIFY(top > 0);
    QVERIFY(fx.categories()->locate("CatName", "Trauma"));
    QVERIFY(fx.categories()->fieldByName("CatName").setValue("Injuries"));
    fx.find<DBNavigator>("wwDBNavigator1")->button(Button::Save)->click();
    QCOMPARE(classes->model()->index(40, 1).data().toString(), QString("Injuries"));
    QCOMPARE(classes->currentIndex().row(), 40);
    QCOMPARE(scroll->value(), top);
}

void TestCEUCategories::requiredTogglesWithOneClick()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    CategoriesFixture fx(Engine::SQLite);
    QVERIFY(fx.open());
    DBGrid *grid = fx.categoryGrid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 1)).center());
    QCOMPARE(fx.categories()->value("CatName").toString(), QString("Cardiac"));
    QCOMPARE(grid->model()->index(1, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    fx.find<DBNavigator>("wwDBNavigator1")->button(Button::Save)->click();
    QCOMPARE(fx.db.value("SELECT CatReq FROM Categories WHERE CategoryID = ?", {fx.cardiac}).toBool(), true);
    QCOMPARE(fx.counter(), QString("Record 2 of 3 "));
}

void TestCEUCategories::closeQuestions_data()
{
    QTest::addColumn<QString>("how");        // "button", "close box" or "Esc"
    QTest::addColumn<bool>("editCategory");  // a category edited as well as a class
    QTest::addColumn<QList<int>>("answers"); // to the questions, in order
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("storedClass"); // the class title in the database afterwards
    QTest::addColumn<QString>("storedCategory");

    using A = MessageBoxes::Answer;
    QTest::newRow("Close, Cancel") << "button" << true << QList<int>{int(A::Cancel)} << false << "Splints"
                                   << "Airway";
    QTest::newRow("close box, Cancel") << "close box" << false << QList<int>{int(A::Cancel)} << false << "Splints"
                                       << "Airway";
    QTest::newRow("Close, No") << "button" << false << QList<int>{int(A::No)} << true << "Splints"
                               << "Airway";
    QTest::newRow("Esc, Yes") << "Esc" << false << QList<int>{int(A::Yes)} << true << "Splint care"
                              << "Airway";
    QTest::newRow("both, No then Yes") << "button" << true << QList<int>{int(A::No), int(A::Yes)} << true << "Splints"
                                       << "Airways";
    QTest::newRow("both, Yes then Cancel")
        << "close box" << true << QList<int>{int(A::Yes), int(A::Cancel)} << false << "Splint care"
        << "Airway";
}

void TestCEUCategories::closeQuestions()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(QString, how);
    QFETCH(bool, editCategory);
    QFETCH(QList<int>, answers);
    QFETCH(bool, closed);
    QFETCH(QString, storedClass);
    QFETCH(QString, storedCategory);
    CategoriesFixture fx(Engine::SQLite);
    QVERIFY(fx.open());
    auto *title = qobject_cast<QLineEdit *>(CategoriesFixture::openCell(fx.classGrid(), 0, 0));
    QVERIFY(title);
    title->selectAll();
    QTest::keyClicks(title, "Splint care");
    QVERIFY(fx.classGrid()->commitPendingEdit());
    if (editCategory)
        QVERIFY(fx.categories()->fieldByName("CatName").setValue("Airways"));
    for (int answer : answers)
        fx.boxes.answer(MessageBoxes::Answer(answer));

    if (how == "button")
        fx.find<QPushButton>("ButtonClose")->click();
    else if (how == "close box")
        fx.window->close();
    else {
        // Esc in the grid drops the row's changes; anywhere else it is the dialog's.
        QWidget *close = fx.find("ButtonClose");
        close->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(close, Qt::Key_Escape);
    }

    QStringList asked(answers.size(), "Would you like to save changes to Class record you have just edited?");
    QCOMPARE(fx.boxes.texts(), asked);
    QCOMPARE(fx.window->isVisible(), !closed);
    QCOMPARE(
        fx.db.value("SELECT ClassTitle FROM Classes WHERE ClassID = (SELECT MIN(ClassID) FROM Classes)").toString(),
        storedClass);
    QCOMPARE(fx.db.value("SELECT CatName FROM Categories WHERE CategoryID = ?", {fx.airway}).toString(),
             storedCategory);
    if (!closed) {
        // Cancel keeps whatever is still unsaved.
        QVERIFY(fx.classes()->isEditing() || fx.categories()->isEditing());
        if (storedClass != "Splint care")
            QCOMPARE(fx.classes()->value("ClassTitle").toString(), QString("Splint care"));
    }
}

void TestCEUCategories::refusedSaveIsShownAndKept()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    CategoriesFixture fx(Engine::SQLite);
    QSqlQuery lock(fx.db.db());
    QVERIFY(lock.exec("CREATE TRIGGER lock_categories BEFORE UPDATE ON Categories BEGIN SELECT RAISE(ABORT, "
                      "'categories are locked'); END"));
    QVERIFY(fx.open());
    QVERIFY(fx.categories()->fieldByName("CatName").setValue("Airways"));
    fx.find<DBNavigator>("wwDBNavigator1")->button(Button::Save)->click();
    QCOMPARE(fx.boxes.shown().size(), 1);
    QCOMPARE(fx.boxes.shown().first().kind, ScriptedMessageBoxes::Kind::Error);
    QVERIFY2(fx.boxes.lastText().contains("categories are locked"), qPrintable(fx.boxes.lastText()));
    QCOMPARE(fx.categories()->state(), DataSet::State::Edit);
    QCOMPARE(fx.categories()->value("CatName").toString(), QString("Airways"));
}

void TestCEUCategories::classHoursRange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("65535") << "65535" << true;
    QTest::newRow("70000") << "70000" << false;
    QTest::newRow("-5") << "-5" << false;
}

void TestCEUCategories::classHoursRange()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    CategoriesFixture fx(Engine::SQLite);
    QVERIFY(fx.open());
    QWidget *editor = fx.openCell(fx.classGrid(), 0, 2);
    QVERIFY(qobject_cast<QLineEdit *>(editor));
    qobject_cast<QLineEdit *>(editor)->selectAll();
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key_Tab);
    if (accepted) {
        QVERIFY(fx.boxes.shown().isEmpty());
        // Tab on the last column moved on to the next class, saving this one.
        if (fx.classes()->isEditing())
            QVERIFY(fx.classes()->post());
        QCOMPARE(fx.db.value("SELECT ClassHours FROM Classes WHERE ClassTitle = 'Splints'").toString(), typed);
        return;
    }
    QCOMPARE(fx.boxes.texts(), QStringList{ManageCEUsData::hoursMessage()});
    QVERIFY(fx.classGrid()->isEditorOpen());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    fx.classes()->cancel();
    QCOMPARE(fx.db.value("SELECT COUNT(*) FROM Classes WHERE ClassHours < 0 OR ClassHours > 65535").toInt(), 0);
}

void TestCEUCategories::deletingACategoryInUse_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void TestCEUCategories::deletingACategoryInUse()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(bool, yes);
    CategoriesFixture fx(Engine::SQLite);
    fx.db.addMedic("M1", "Ann", "Adams");
    fx.db.run("INSERT INTO MedicCEUs (MedicNum, CategoryID, Hours, DateCompleted) VALUES ('M1', ?, 3, ?)",
              {fx.trauma, fx.db.date(QDate(2025, 5, 1))});
    QVERIFY(fx.open());
    QVERIFY(fx.categories()->locate("CategoryID", fx.trauma));
    fx.boxes.answerOk(); // "Delete record?"
    fx.boxes.answer(yes ? MessageBoxes::Answer::Yes : MessageBoxes::Answer::No);
    fx.find<DBNavigator>("wwDBNavigator1")->button(Button::Delete)->click();
    QCOMPARE(fx.boxes.texts(), (QStringList{"Delete record?", "2 classes and 1 CEU records use this category. "
                                                              "Delete it anyway?"}));
    QCOMPARE(fx.db.value("SELECT COUNT(*) FROM Categories WHERE CategoryID = ?", {fx.trauma}).toInt(), yes ? 0 : 1);
    // The class list no longer shows the name it had.
    QCOMPARE(CategoriesFixture::column(fx.classGrid(), 1).contains("Trauma"), !yes);

    // A category nothing uses goes after "Delete record?" alone.
    fx.boxes.clear();
    QVERIFY(fx.categories()->locate("CategoryID", fx.cardiac));
    fx.boxes.answerOk();
    fx.find<DBNavigator>("wwDBNavigator1")->button(Button::Delete)->click();
    QCOMPARE(fx.boxes.texts(), QStringList{"Delete record?"});
    QCOMPARE(fx.db.value("SELECT COUNT(*) FROM Categories WHERE CategoryID = ?", {fx.cardiac}).toInt(), 0);
}

void TestCEUCategories::closingRefreshesTheMedicWindow()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    CategoriesFixture fx(Engine::SQLite);
    const QDate recert(2025, 6, 1);
    fx.db.addMedic("M1", "Ann", "Adams", QVariant(), recert);
    fx.db.link("M1", fx.db.addSite("A"), true);
    fx.db.addCeu("M1", fx.db.value("SELECT ClassID FROM Classes WHERE ClassTitle = 'Burns'").toInt(), fx.trauma, 3,
                 recert.addDays(5));
    RecordingDesktop desktop;
    fx.context.setDesktop(desktop);
    TfrmMedic medic(fx.context);
    medic.show();
    fx.switchboard.medic = &medic;
    auto *summary = medic.findChild<DBGrid *>("DBCEUGrid");
    QCOMPARE(summary->model()->index(0, 0).data().toString(), QString("Trauma"));

    QVERIFY(fx.open());
    QVERIFY(fx.categories()->locate("CatName", "Trauma"));
    QVERIFY(fx.categories()->fieldByName("CatName").setValue("Injuries"));
    fx.find<DBNavigator>("wwDBNavigator1")->button(Button::Save)->click();
    QCOMPARE(summary->model()->index(0, 0).data().toString(), QString("Trauma"));
    fx.find<QPushButton>("ButtonClose")->click();
    QVERIFY(!fx.window->isVisible());
    QCOMPARE(summary->model()->index(0, 0).data().toString(), QString("Injuries"));
    fx.window.reset();
    QVERIFY(fx.boxes.shown().isEmpty());
}

QTEST_MAIN(TestCEUCategories)
#include "tst_ceucategories.moc"

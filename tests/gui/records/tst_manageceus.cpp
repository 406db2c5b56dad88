#include "EngineTest.h"
#include "MedicWindowFixture.h"
#include "ModalSteps.h"
#include "core/common/Dates.h"
#include "core/records/ManageCEUsData.h"
#include "gui/data/DBLookupCombo.h"
#include "gui/records/TFormManageCEUs.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabWidget>

using Button = DBNavigator::Button;
using Engine = MedicFixture::Engine;

namespace {

const QDate recert(2025, 6, 1);
const QString closeQuestion = QStringLiteral("Would you like to save changes to Class record you have just edited?");

// The medic window on M1 (recertified on `recert`, two CEU rows: 2 hours
// after the recertification, 3 before it) put into edit as its "Manage CEUs"
// would, and the CEU records window over it.
class CEUsFixture
{
public:
    explicit CEUsFixture(Engine engine) : medic(engine)
    {
        MedicFixture &db = medic.db;
        db.addMedic("M1", "Ann", "Adams", QVariant(), recert);
        db.link("M1", db.addSite("A"), true);
        airway = db.addCategory("Airway");
        trauma = db.addCategory("Trauma");
        cpr = db.addClass("CPR update", airway);
        burns = db.addClass("Burns", trauma);
        db.addCeu("M1", cpr, airway, 2, recert.addDays(90));
        db.addCeu("M1", burns, trauma, 3, recert.addDays(-200));
    }
    ~CEUsFixture() { form.reset(); }

    bool open()
    {
        if (!medic.open())
            return false;
        medic.boxes.answerYes(); // "Would you like to edit this medic?"
        if (!medic.medic()->edit())
            return false;
        medic.boxes.clear();
        return reopen();
    }
    // A new window, as each "Manage CEUs" makes one.
    bool reopen()
    {
        form = std::make_unique<TFormManageCEUs>(medic.context, *medic.window);
        form->show();
        QApplication::setActiveWindow(form.get());
        return QTest::qWaitForWindowActive(form.get());
    }

    template<class T = QWidget> T *find(const char *name) const
    {
        T *w = form->findChild<T *>(QString::fromLatin1(name));
        if (!w)
            QTest::qFail(qPrintable(QStringLiteral("no control %1").arg(QString::fromLatin1(name))), __FILE__,
                         __LINE__);
        return w;
    }
    DBGrid *grid() const { return find<DBGrid>("wwDBGrid1"); }
    DataSet *ceus() const { return form->data().ADOTableMedicCEUs; }
    QString cell(int row, int column) const { return grid()->model()->index(row, column).data().toString(); }
    // Opens the cell's editor with F2, as a user would.
    QWidget *openCell(int row, int column) const
    {
        grid()->setFocus(Qt::OtherFocusReason);
        grid()->setCurrentIndex(grid()->model()->index(row, column));
        QTest::keyClick(grid(), Qt::Key_F2);
        return QApplication::focusWidget();
    }
    // Types the hours into the row's cell and leaves it with Tab.
    void typeHours(int row, const QString &text) const
    {
        auto *editor = qobject_cast<QLineEdit *>(openCell(row, 1));
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Tab);
    }
    // Picks the row of the drop-down whose text starts with `text`.
    void choose(int row, int column, const QString &text, const char *comboName) const
    {
        auto *combo = qobject_cast<DBLookupCombo *>(openCell(row, column));
        QVERIFY(combo);
        QCOMPARE(combo->objectName(), QString::fromLatin1(comboName));
        QVERIFY(!combo->isEditable());
        QTest::keyClicks(combo, text);
        QVERIFY(combo->currentText().startsWith(text));
        QVERIFY(grid()->commitPendingEdit());
    }
    QString total() const { return medic.find<QLabel>("lblTotalCEUs")->text(); }
    int medicClasses() const { return medic.find<DBGrid>("DBCEUGridDetail")->model()->rowCount(); }

    MedicWindowFixture medic;
    std::unique_ptr<TFormManageCEUs> form;
    int airway = 0, trauma = 0, cpr = 0, burns = 0;
};

} // namespace

class TestManageCEUs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init() { SKIP_UNAVAILABLE_ENGINE(); }
    void showsTheMedicsRows();
    void newRowShowsToday();
    void hoursRange_data();
    void hoursRange();
    void rowsWithoutCategoryOrClass();
    void closeSavesAndRefreshesTheMedicWindow();
    void closeBoxAsksAndLeavesTheMedicWindow_data();
    void closeBoxAsksAndLeavesTheMedicWindow();
    void refusedSaveKeepsTheWindowOpen();
    void escapeAsksBeforeDroppingTheRow_data();
    void escapeAsksBeforeDroppingTheRow();
    void opensModallyFromTheMedicWindow();
};

void TestManageCEUs::showsTheMedicsRows()
{
    CEUsFixture fx(EngineTest::engine());
    QVERIFY(fx.open());
    QCOMPARE(fx.form->windowTitle(), QString("Manage CEUs"));
    QVERIFY(fx.form->isModal());
    QVERIFY(fx.form->width() >= 569 && fx.form->height() >= 535);
    QCOMPARE(fx.find<QGroupBox>("GroupBox1")->title(), QString("All Classes for Medic"));
    for (auto [name, text] : {std::pair{"lblMedicName", "Adams, Ann"}, std::pair{"lblMedicNumCaption", "Medic #:"},
                              std::pair{"lblMedicNum", "M1"}}) {
        auto *label = fx.find<QLabel>(name);
        QCOMPARE(label->text(), QString::fromLatin1(text));
        QCOMPARE(label->accessibleName(), QString::fromLatin1(text));
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::blue));
    }
    QStringList titles;
    for (int c = 0; c < fx.grid()->model()->columnCount(); ++c)
        titles << fx.grid()->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, QStringList({"Class Title", "Hours", "Date Completed", "Refresh", "Category Name"}));
    QVERIFY(!fx.grid()->horizontalHeader()->sectionsClickable());
    QCOMPARE(fx.grid()->horizontalScrollBar()->maximum(), 0);
    // Oldest first, also the one before the last recertification.
    QCOMPARE(fx.grid()->model()->rowCount(), 2);
    QCOMPARE(fx.cell(0, 0), QString("Burns"));
    QCOMPARE(fx.cell(0, 1), QString("3"));
    QCOMPARE(fx.cell(0, 4), QString("Trauma"));
    QCOMPARE(fx.cell(1, 0), QString("CPR update"));
    QCOMPARE(fx.cell(1, 2), Dates::shortDate(recert.addDays(90)));
    QCOMPARE(fx.grid()->model()->index(1, 2).data(Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignRight | Qt::AlignVCenter));
    QCOMPARE(fx.grid()->model()->index(1, 0).data(Qt::TextAlignmentRole).toInt(), 0);

    QStringList shown;
    for (QToolButton *b : fx.find<DBNavigator>("wwDBNavigator1")->findChildren<QToolButton *>())
        if (b->isVisibleTo(b->parentWidget()))
            shown << b->text() + "|" + b->toolTip();
    QCOMPARE(shown,
             QStringList({"Insert|Insert new record (Ins, Ctrl+Return)", "Delete|Delete current record (Ctrl+Del)",
                          "Cancel|Cancel changes made to current record (Esc)"}));
    QCOMPARE(fx.find<QPushButton>("ButtonClose")->text(), QString("Close"));
    QCOMPARE(fx.find<QStatusBar>("StatusBar1")->findChild<QLabel *>("recordCounter")->text(),
             QString("Record 1 of 2 "));
    fx.ceus()->next();
    QCOMPARE(fx.find<QStatusBar>("StatusBar1")->findChild<QLabel *>("recordCounter")->text(),
             QString("Record 2 of 2 "));
    QVERIFY(fx.medic.boxes.shown().isEmpty());
}

void TestManageCEUs::newRowShowsToday()
{
    CEUsFixture fx(EngineTest::engine());
    QVERIFY(fx.open());
    fx.find<DBNavigator>("wwDBNavigator1")->button(Button::Insert)->click();
    QCOMPARE(fx.ceus()->state(), DataSet::State::Insert);
    const int row = fx.ceus()->recNo() - 1;
    QCOMPARE(fx.cell(row, 2), Dates::shortDate(MedicWindowFixture::today));
    for (int column : {0, 1, 4})
        QCOMPARE(fx.cell(row, column), QString());
    QCOMPARE(fx.grid()->model()->index(row, 3).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // Nothing typed yet: Cancel leaves nothing behind and asks nothing.
    fx.find<DBNavigator>("wwDBNavigator1")->button(Button::Cancel)->click();
    QCOMPARE(fx.grid()->model()->rowCount(), 2);
    QVERIFY(fx.medic.boxes.shown().isEmpty());
}

void TestManageCEUs::hoursRange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("0") << "0" << true;
    QTest::newRow("65535") << "65535" << true;
    QTest::newRow("65536") << "65536" << false;
    QTest::newRow("70000") << "70000" << false;
    QTest::newRow("-1") << "-1" << false;
    QTest::newRow("1.5") << "1.5" << false;
}

void TestManageCEUs::hoursRange()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    CEUsFixture fx(Engine::SQLite);
    QVERIFY(fx.open());
    fx.typeHours(1, typed);
    if (accepted) {
        QVERIFY(fx.medic.boxes.shown().isEmpty());
        // On to the next cell, the hours in the record.
        QCOMPARE(fx.grid()->currentIndex().column(), 2);
        QCOMPARE(fx.ceus()->value("Hours").toString(), typed);
        fx.find<QPushButton>("ButtonClose")->click();
        QCOMPARE(fx.medic.db.value("SELECT Hours FROM MedicCEUs WHERE ClassID = ?", {fx.cpr}).toString(), typed);
        return;
    }
    QCOMPARE(fx.medic.boxes.texts(), QStringList{ManageCEUsData::hoursMessage()});
    QCOMPARE(fx.medic.boxes.shown().first().kind, ScriptedMessageBoxes::Kind::Error);
    // The entry stays as typed, in its cell.
    QVERIFY(fx.grid()->isEditorOpen());
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->text(), typed);
    QCOMPARE(fx.medic.db.value("SELECT Hours FROM MedicCEUs WHERE ClassID = ?", {fx.cpr}).toInt(), 2);
    // "Close" cannot store it either.
    fx.find<QPushButton>("ButtonClose")->click();
    QVERIFY(fx.form->isVisible());
    QCOMPARE(fx.medic.db.value("SELECT Hours FROM MedicCEUs WHERE ClassID = ?", {fx.cpr}).toInt(), 2);
}

void TestManageCEUs::rowsWithoutCategoryOrClass()
{
    CEUsFixture fx(EngineTest::engine());
    QVERIFY(fx.open());
    QCOMPARE(fx.total(), QString("Total CEUs Since last Recert: 2.0"));
    auto *navigator = fx.find<DBNavigator>("wwDBNavigator1");

    // A class but no category: stored, neither counted nor listed.
    navigator->button(Button::Insert)->click();
    int row = fx.ceus()->recNo() - 1;
    fx.choose(row, 0, "Bu", "wwDBLookupComboClassTitle");
    fx.typeHours(row, "5");
    // Choosing a class fills neither the category nor the hours of a class.
    QCOMPARE(fx.cell(row, 4), QString());
    fx.find<QPushButton>("ButtonClose")->click();
    QVERIFY(!fx.form->isVisible());
    QCOMPARE(fx.medic.count("SELECT COUNT(*) FROM MedicCEUs WHERE MedicNum = 'M1' AND Hours = 5 AND ClassID = ? "
                            "AND CategoryID IS NULL",
                            {fx.burns}),
             1);
    QCOMPARE(fx.total(), QString("Total CEUs Since last Recert: 2.0"));
    QCOMPARE(fx.medicClasses(), 1);

    // A category but no class: counted, not listed.
    QVERIFY(fx.reopen());
    navigator = fx.find<DBNavigator>("wwDBNavigator1");
    navigator->button(Button::Insert)->click();
    row = fx.ceus()->recNo() - 1;
    fx.choose(row, 4, "Tr", "wwDBLookupCombo1");
    fx.typeHours(row, "4");
    QCOMPARE(fx.cell(row, 0), QString());
    fx.find<QPushButton>("ButtonClose")->click();
    QCOMPARE(fx.medic.count("SELECT COUNT(*) FROM MedicCEUs WHERE MedicNum = 'M1' AND Hours = 4 AND ClassID IS NULL "
                            "AND CategoryID = ?",
                            {fx.trauma}),
             1);
    QCOMPARE(fx.total(), QString("Total CEUs Since last Recert: 6.0"));
    QCOMPARE(fx.medicClasses(), 1);
    QVERIFY2(fx.medic.boxes.shown().isEmpty(), qPrintable(fx.medic.boxes.texts().join('|')));
}

void TestManageCEUs::closeSavesAndRefreshesTheMedicWindow()
{
    CEUsFixture fx(EngineTest::engine());
    QVERIFY(fx.open());
    fx.typeHours(1, "6");
    // The Refresh box takes one click.
    QTest::mouseClick(fx.grid()->viewport(), Qt::LeftButton, {},
                      fx.grid()->visualRect(fx.grid()->model()->index(1, 3)).center());
    fx.find<QPushButton>("ButtonClose")->click();
    QVERIFY(fx.medic.boxes.shown().isEmpty());
    QVERIFY(!fx.form->isVisible());
    QCOMPARE(fx.form->result(), int(QDialog::Accepted));
    QCOMPARE(fx.medic.db.value("SELECT Hours FROM MedicCEUs WHERE ClassID = ?", {fx.cpr}).toInt(), 6);
    QCOMPARE(fx.medic.db.value("SELECT Refresh FROM MedicCEUs WHERE ClassID = ?", {fx.cpr}).toBool(), true);
    QCOMPARE(fx.total(), QString("Total CEUs Since last Recert: 6.0"));
    QCOMPARE(fx.medic.find<DBGrid>("DBCEUGridDetail")->model()->index(0, 1).data().toString(), QString("6"));
    // The medic window stays as the opening rule left it.
    QCOMPARE(fx.medic.medic()->state(), DataSet::State::Edit);
}

void TestManageCEUs::closeBoxAsksAndLeavesTheMedicWindow_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("stored");
    QTest::newRow("Yes saves") << int(MessageBoxes::Answer::Yes) << true << 9;
    QTest::newRow("No discards") << int(MessageBoxes::Answer::No) << true << 2;
    QTest::newRow("Cancel stays") << int(MessageBoxes::Answer::Cancel) << false << 2;
}

void TestManageCEUs::closeBoxAsksAndLeavesTheMedicWindow()
{
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(int, stored);
    CEUsFixture fx(EngineTest::engine());
    QVERIFY(fx.open());
    fx.typeHours(1, "9");
    fx.medic.boxes.answer(MessageBoxes::Answer(answer));
    fx.form->close();
    QCOMPARE(fx.medic.boxes.texts(), QStringList{closeQuestion});
    QCOMPARE(fx.form->isVisible(), !closed);
    QCOMPARE(fx.medic.db.value("SELECT Hours FROM MedicCEUs WHERE ClassID = ?", {fx.cpr}).toInt(), stored);
    // The medic window's lists keep what they showed.
    QCOMPARE(fx.total(), QString("Total CEUs Since last Recert: 2.0"));
    if (!closed) {
        QCOMPARE(fx.ceus()->state(), DataSet::State::Edit);
        QCOMPARE(fx.cell(1, 1), QString("9"));
        return;
    }
    fx.medic.window->requeryCEUs();
    QCOMPARE(fx.total(), QStringLiteral("Total CEUs Since last Recert: %1.0").arg(stored));
}

void TestManageCEUs::escapeAsksBeforeDroppingTheRow_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("editing");
    QTest::newRow("Yes saves") << int(MessageBoxes::Answer::Yes) << 9 << false;
    QTest::newRow("No discards") << int(MessageBoxes::Answer::No) << 2 << false;
    QTest::newRow("Cancel keeps the change") << int(MessageBoxes::Answer::Cancel) << 2 << true;
}

void TestManageCEUs::escapeAsksBeforeDroppingTheRow()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(int, answer);
    QFETCH(int, stored);
    QFETCH(bool, editing);
    CEUsFixture fx(Engine::SQLite);
    QVERIFY(fx.open());
    fx.typeHours(1, "9");
    // An entry still open in its cell goes with Esc alone.
    auto *editor = qobject_cast<QLineEdit *>(fx.openCell(1, 1));
    QVERIFY(editor);
    QTest::keyClicks(editor, "7");
    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(!fx.grid()->isEditorOpen());
    QVERIFY(fx.medic.boxes.shown().isEmpty());
    QCOMPARE(fx.cell(1, 1), QString("9"));
    // Esc on the changed row asks first.
    fx.medic.boxes.answer(MessageBoxes::Answer(answer));
    QTest::keyClick(fx.grid(), Qt::Key_Escape);
    QCOMPARE(fx.medic.boxes.texts(), QStringList{closeQuestion});
    QCOMPARE(fx.ceus()->isEditing(), editing);
    QCOMPARE(fx.medic.db.value("SELECT Hours FROM MedicCEUs WHERE ClassID = ?", {fx.cpr}).toInt(), stored);
    if (editing)
        QCOMPARE(fx.cell(1, 1), QString("9"));
    else
        fx.form->close();
}

void TestManageCEUs::refusedSaveKeepsTheWindowOpen()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    CEUsFixture fx(Engine::SQLite);
    QSqlQuery lock(fx.medic.db.db());
    QVERIFY(lock.exec("CREATE TRIGGER lock_ceus BEFORE UPDATE ON MedicCEUs BEGIN SELECT RAISE(ABORT, 'CEU records "
                      "are locked'); END"));
    QVERIFY(fx.open());
    fx.typeHours(1, "8");
    fx.find<QPushButton>("ButtonClose")->click();
    QCOMPARE(fx.medic.boxes.shown().size(), 1);
    QCOMPARE(fx.medic.boxes.shown().first().kind, ScriptedMessageBoxes::Kind::Error);
    QVERIFY2(fx.medic.boxes.lastText().contains("CEU records are locked"), qPrintable(fx.medic.boxes.lastText()));
    QVERIFY(fx.form->isVisible());
    QCOMPARE(fx.ceus()->state(), DataSet::State::Edit);
    QCOMPARE(fx.cell(1, 1), QString("8"));
    QCOMPARE(fx.total(), QString("Total CEUs Since last Recert: 2.0"));
}

void TestManageCEUs::opensModallyFromTheMedicWindow()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    CEUsFixture fx(Engine::SQLite);
    QVERIFY(fx.medic.open());
    auto *pages = fx.medic.find<QTabWidget>("PageControl1");
    pages->setCurrentIndex(1);
    ModalSteps modal(fx.medic.boxes);
    QString shownFor;
    modal.onNextModal([&](QWidget *w) {
        auto *form = qobject_cast<TFormManageCEUs *>(w);
        QVERIFY(form);
        QVERIFY(form->isModal());
        shownFor = form->findChild<QLabel *>("lblMedicNum")->text();
        form->findChild<QPushButton *>("ButtonClose")->click();
    });
    fx.medic.boxes.answerYes(); // "Would you like to edit this medic?"
    fx.medic.find<QPushButton>("ButtonManageCEU")->click();
    QCOMPARE(shownFor, QString("M1"));
    QCOMPARE(fx.medic.boxes.texts(), QStringList{"Would you like to edit this medic?"});
    QCOMPARE(fx.medic.medic()->state(), DataSet::State::Edit);
}

QTEST_MAIN(TestManageCEUs)
#include "tst_manageceus.moc"

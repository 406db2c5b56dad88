#include "../../core/records/MedicFixture.h"
#include "Recorders.h"
#include "ScriptedMessageBoxes.h"
#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/data/DataSet.h"
#include "core/records/MedicData.h"
#include "gui/common/QtMessageBoxes.h"
#include "gui/data/DBEdit.h"
#include "gui/data/DBGrid.h"
#include "gui/data/DBNavigator.h"
#include "gui/records/TfrmMedic.h"

#include <QAccessible>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using Engine = MedicFixture::Engine;

namespace {

QList<QPointer<QObject>> *focusEvents = nullptr;

void recordFocus(QAccessibleEvent *event)
{
    if (focusEvents && event->type() == QAccessible::Focus)
        focusEvents->append(event->object());
}

// Clicks Yes in the next question box that opens, as the user would.
void answerNextBoxYes(QStringList *asked)
{
    QTimer::singleShot(10, qApp, [asked] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            answerNextBoxYes(asked);
            return;
        }
        asked->append(box->text());
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    });
}

bool activate(QWidget &window)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitFor([&window] { return window.isActiveWindow(); });
}

} // namespace

// The medic window inside a main window as the program shows it, with the
// program's own question boxes, typed into key by key through the focus path.
class TestMedicKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void typingIntoABrowsedMedic_data();
    void typingIntoABrowsedMedic();
    void wholeMedicByKeyboard();
    void tabLeavesTheSitesGrid_data();
    void tabLeavesTheSitesGrid();
    void insertFocusesTheFirstField_data();
    void insertFocusesTheFirstField();

private:
    QList<QPointer<QObject>> m_focusEvents;
};

void TestMedicKeys::initTestCase()
{
    focusEvents = &m_focusEvents;
    QAccessible::installUpdateHandler(recordFocus);
    // With an accessibility backend (xcb and the AT-SPI bus) the focus events are checked too; it starts a moment late.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")
        && !QTest::qWaitFor([] { return QAccessible::isActive(); }, 2000))
        qInfo("No accessibility backend: the focus events are not checked");
}

void TestMedicKeys::cleanupTestCase()
{
    QAccessible::installUpdateHandler(nullptr);
    focusEvents = nullptr;
}

void TestMedicKeys::typingIntoABrowsedMedic_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("shown");
    QTest::newRow("City") << "wwDBEditCity"
                          << "Trenton";
    QTest::newRow("Address") << "eADDRESS"
                             << "1 Elm St";
    QTest::newRow("Last Name") << "eLastName"
                               << "Adams";
}

void TestMedicKeys::typingIntoABrowsedMedic()
{
    QFETCH(QString, field);
    QFETCH(QString, shown);
    MedicFixture db(Engine::SQLite);
    const int site = db.addSite("NOR");
    db.addMedic("M1", "Ann", "Adams", "ann@example.org");
    db.addMedic("M2", "Bob", "Brown");
    db.link("M1", site, true);
    db.link("M2", site, true);

    QWidget main;
    auto *layout = new QVBoxLayout(&main);
    auto *area = new QMdiArea(&main);
    layout->addWidget(area);
    QtMessageBoxes boxes(&main);
    FixedClock clock(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
    RecordingDesktop desktop;
    AppContext context;
    context.setDm(db.dm());
    context.setClock(clock);
    context.setBoxes(boxes);
    context.setDesktop(desktop);
    main.resize(1000, 700);
    QVERIFY(activate(main));
    auto *window = new TfrmMedic(context);
    QMdiSubWindow *frame = area->addSubWindow(window);
    frame->show();
    area->setActiveSubWindow(frame);
    QTRY_VERIFY(window->currentMedic()->isActive());

    auto *edit = window->findChild<DBEdit *>(field);
    QVERIFY(edit);
    QCOMPARE(edit->text(), shown);
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
    QCOMPARE(QApplication::focusWidget(), edit);
    edit->end(false);

    QStringList asked;
    answerNextBoxYes(&asked);
    m_focusEvents.clear();
    const QString typed = QStringLiteral("xyz");
    for (qsizetype i = 0; i < typed.size(); ++i) {
        QWidget *focused = QApplication::focusWidget();
        QVERIFY2(focused, qPrintable(QStringLiteral("no focus before key %1").arg(i + 1)));
        QTest::keyClick(focused, typed.at(i).toLatin1());
        QCOMPARE(asked, QStringList{"Would you like to edit this medic?"});
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(edit->text(), shown + typed.left(i + 1));
    }
    QCOMPARE(window->currentMedic()->state(), DataSet::State::Edit);
    QVERIFY(window->findChild<DBNavigator *>("wwDBNavigator1")->button(DBNavigator::Button::Save)->isEnabled());
    // A screen reader is not sent into the sites grid, which the edit re-reads.
    for (const QPointer<QObject> &object : std::as_const(m_focusEvents))
        QVERIFY2(!qobject_cast<DBGrid *>(object.data()), qPrintable(object ? object->objectName() : QString()));

    // Another field and back: the record is in edit already, so nothing is asked again.
    QTest::mouseClick(window->findChild<DBEdit *>("wwDBEditFirstName"), Qt::LeftButton);
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
    QCOMPARE(QApplication::focusWidget(), edit);
    QTest::keyClick(QApplication::focusWidget(), 'w');
    QCOMPARE(asked.size(), 1);
    QCOMPARE(edit->text(), shown + typed + QStringLiteral("w"));
}

namespace {

// The medic window in a main window's work area, with scripted question boxes.
struct KeyedMedicWindow
{
    MedicFixture db{Engine::SQLite};
    QWidget main;
    QMdiArea *area = nullptr;
    ScriptedMessageBoxes boxes;
    FixedClock clock{QDateTime(QDate(2026, 3, 10), QTime(10, 0))};
    RecordingDesktop desktop;
    AppContext context;
    TfrmMedic *window = nullptr;

    bool open()
    {
        auto *layout = new QVBoxLayout(&main);
        area = new QMdiArea(&main);
        layout->addWidget(area);
        context.setDm(db.dm());
        context.setClock(clock);
        context.setBoxes(boxes);
        context.setDesktop(desktop);
        main.resize(1000, 700);
        if (!activate(main))
            return false;
        window = new TfrmMedic(context);
        QMdiSubWindow *frame = area->addSubWindow(window);
        frame->show();
        area->setActiveSubWindow(frame);
        return QTest::qWaitFor([this] { return window->currentMedic()->isActive(); });
    }
    template<class T = QWidget> T *find(const char *name) const
    {
        return window->findChild<T *>(QString::fromLatin1(name));
    }
    static QWidget *focused() { return QApplication::focusWidget(); }
    // The focused control's name; a navigator's button as "navigator/button".
    static QString focusedName()
    {
        QWidget *w = focused();
        if (!w)
            return QStringLiteral("(none)");
        if (qobject_cast<DBNavigator *>(w->parentWidget()))
            return w->parentWidget()->objectName() + QLatin1Char('/') + w->objectName();
        return w->objectName();
    }
    static void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(focused(), Qt::Key(key), modifiers);
    }
    int count(const QString &sql) const { return db.value(sql).toInt(); }
};

} // namespace

// A medic typed, given a site and saved, and a second one begun, with nothing but the keyboard after one click.
void TestMedicKeys::wholeMedicByKeyboard()
{
    KeyedMedicWindow fx;
    const int site = fx.db.addSite("A");
    fx.db.addMedic("M1", "Ann", "Adams");
    fx.db.link("M1", site, true);
    QVERIFY(fx.open());
    auto *lastName = fx.find("eLastName");
    QTest::mouseClick(lastName, Qt::LeftButton);
    QCOMPARE(fx.focused(), lastName);

    fx.key(Qt::Key_Insert);
    QCOMPARE(fx.window->currentMedic()->state(), DataSet::State::Insert);
    QCOMPARE(KeyedMedicWindow::focusedName(), QString("eMedicNumber"));
    const QList<std::pair<const char *, QString>> typed{
        {"eMedicNumber", "N1"},     {"wwDBEditFirstName", "Nina"}, {"wwDBEditMiddle", ""},
        {"eLastName", "Novak"},     {"wwDBEditDOB", "5/1/1991"},   {"eADDRESS", "5 Oak Rd"},
        {"wwDBEditCity", "Camden"}, {"wwDBEditState", "NJ"},       {"wwDBEditZip", "08102"}};
    for (const auto &[name, text] : typed) {
        QCOMPARE(KeyedMedicWindow::focusedName(), QString::fromLatin1(name));
        QTest::keyClicks(fx.focused(), text);
        fx.key(Qt::Key_Tab);
    }
    // On through the rest of the fields to the sites.
    for (int i = 0; i < 20 && KeyedMedicWindow::focusedName() != "wwDBGridSites"; ++i)
        fx.key(Qt::Key_Tab);
    QCOMPARE(KeyedMedicWindow::focusedName(), QString("wwDBGridSites"));
    // Insert in the grid adds a site row (and stores the new medic first).
    fx.key(Qt::Key_Insert);
    QCOMPARE(fx.window->data().ADOTableMedicXSite->state(), DataSet::State::Insert);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM Medics WHERE MedicNum = 'N1'"), 1);
    fx.key(Qt::Key_F2);
    QVERIFY(fx.find<DBGrid>("wwDBGridSites")->isEditorOpen());
    QTest::keyClicks(fx.focused(), QStringLiteral("A"));
    fx.key(Qt::Key_Return);
    fx.key(Qt::Key_S, Qt::ControlModifier);
    QVERIFY2(fx.boxes.shown().isEmpty(), qPrintable(fx.boxes.texts().join('|')));
    QCOMPARE(fx.window->currentMedic()->state(), DataSet::State::Browse);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM Medics WHERE MedicNum = 'N1' AND FIRSTNAME = 'Nina' AND ZIP = '08102' "
                      "AND DOB IS NOT NULL"),
             1);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM MedicXSite WHERE MedicNum = 'N1'"), 1);

    // Out of the grid, past its navigator, and a second medic begun.
    fx.key(Qt::Key_Tab, Qt::ControlModifier);
    for (int i = 0; i < 5 && KeyedMedicWindow::focusedName().startsWith("wwDBNavigatorSites/"); ++i)
        fx.key(Qt::Key_Tab);
    QCOMPARE(KeyedMedicWindow::focusedName(), QString("Button1"));
    fx.key(Qt::Key_Insert);
    QCOMPARE(fx.window->currentMedic()->state(), DataSet::State::Insert);
    QCOMPARE(KeyedMedicWindow::focusedName(), QString("eMedicNumber"));
    QTest::keyClicks(fx.focused(), QStringLiteral("N2"));
    QCOMPARE(fx.find<DBEdit>("eMedicNumber")->text(), QString("N2"));
    fx.key(Qt::Key_Escape); // the field's entry
    fx.key(Qt::Key_Escape); // the new record
    QCOMPARE(fx.window->currentMedic()->state(), DataSet::State::Browse);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM Medics"), 2);
}

void TestMedicKeys::tabLeavesTheSitesGrid_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("reached");
    // The sites navigator's buttons wait for the medic to be edited; the next control is Close.
    QTest::newRow("Tab in the last cell") << 1 << int(Qt::Key_Tab) << 0 << "Button1";
    QTest::newRow("Ctrl+Tab") << 0 << int(Qt::Key_Tab) << int(Qt::ControlModifier) << "Button1";
    QTest::newRow("Ctrl+Shift+Tab") << 0 << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                    << "wwDBEditInitialCertDate";
    QTest::newRow("Shift+Tab in the first cell")
        << 0 << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "wwDBEditInitialCertDate";
}

void TestMedicKeys::tabLeavesTheSitesGrid()
{
    QFETCH(int, column);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, reached);
    KeyedMedicWindow fx;
    const int site = fx.db.addSite("A");
    fx.db.addMedic("M1", "Ann", "Adams");
    fx.db.link("M1", site, true);
    QVERIFY(fx.open());
    auto *initial = fx.find("wwDBEditInitialCertDate");
    QTest::mouseClick(initial, Qt::LeftButton);
    QCOMPARE(fx.focused(), initial);
    fx.key(Qt::Key_Tab);
    auto *grid = fx.find<DBGrid>("wwDBGridSites");
    QCOMPARE(fx.focused(), static_cast<QWidget *>(grid));
    grid->setCurrentIndex(grid->model()->index(0, column));
    fx.key(key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(KeyedMedicWindow::focusedName(), reached);
    QVERIFY2(fx.boxes.shown().isEmpty(), qPrintable(fx.boxes.texts().join('|')));
}

void TestMedicKeys::insertFocusesTheFirstField_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QString>("from");
    QTest::newRow("button, from a field") << false << "wwDBEditCity";
    QTest::newRow("button, from the page tabs") << false << "PageControl1";
    QTest::newRow("Ins, from a field") << true << "wwDBEditCity";
    QTest::newRow("Ins, from the page tabs") << true << "PageControl1";
    QTest::newRow("Ins, from the Close button") << true << "Button1";
}

void TestMedicKeys::insertFocusesTheFirstField()
{
    QFETCH(bool, byKey);
    QFETCH(QString, from);
    KeyedMedicWindow fx;
    const int site = fx.db.addSite("A");
    fx.db.addMedic("M1", "Ann", "Adams");
    fx.db.link("M1", site, true);
    QVERIFY(fx.open());
    QWidget *start = fx.find(qPrintable(from));
    if (auto *pages = qobject_cast<QTabWidget *>(start))
        start = pages->tabBar();
    start->setFocus(Qt::TabFocusReason);
    QCOMPARE(fx.focused(), start);
    if (byKey)
        fx.key(Qt::Key_Insert);
    else
        QTest::mouseClick(fx.find<DBNavigator>("wwDBNavigator1")->button(DBNavigator::Button::Insert), Qt::LeftButton);
    QCOMPARE(fx.window->currentMedic()->state(), DataSet::State::Insert);
    QTRY_COMPARE(KeyedMedicWindow::focusedName(), QString("eMedicNumber"));
    QTest::qWait(50);
    QCOMPARE(KeyedMedicWindow::focusedName(), QString("eMedicNumber"));
}

QTEST_MAIN(TestMedicKeys)
#include "tst_medickeys.moc"

#include "core/data/DataSet.h"
#include "gui/common/QtMessageBoxes.h"
#include "gui/data/DBDateEdit.h"
#include "gui/data/DBEdit.h"
#include "gui/data/DBGrid.h"
#include "gui/data/DBLookupCombo.h"
#include "gui/data/DBRichEdit.h"
#include "gui/data/DataEntry.h"

#include "ScriptedMessageBoxes.h"
#include "WidgetFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The focus events a screen reader is sent, in order.
QList<QPointer<QObject>> *focusEvents = nullptr;

void recordFocus(QAccessibleEvent *event)
{
    if (focusEvents && event->type() == QAccessible::Focus)
        focusEvents->append(event->object());
}

// Clicks `button` in the next message box that opens, as the user would.
void clickInNextBox(QMessageBox::StandardButton button, QStringList *shown)
{
    QTimer::singleShot(10, qApp, [button, shown] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            clickInNextBox(button, shown);
            return;
        }
        shown->append(box->text());
        QTest::mouseClick(box->button(button), Qt::LeftButton);
    });
}

// Shown and holding the keyboard; also on X without a window manager, where
// nothing activates a window unless the program asks.
bool activate(QWidget &window)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitFor([&window] { return window.isActiveWindow(); });
}

// Sends one key press and release to whatever has the focus now, as a keyboard does.
bool typeIntoFocus(char c)
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused)
        return false;
    QTest::keyClick(focused, c);
    return true;
}

} // namespace

// Keys typed one by one into a browsed record through the focus path: the
// first starts the edit and asks the real question box; when it closes the
// focus is back in the control the user clicked into and every key lands there.
class TestKeyFocus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void keysStayInTheClickedControl_data();
    void keysStayInTheClickedControl();
    void programMovesInAGridAreNotAFocusMove();
    void pickerListHearsOnlyPicks();

private:
    QList<QPointer<QObject>> m_focusEvents;
};

void TestKeyFocus::initTestCase()
{
    focusEvents = &m_focusEvents;
    QAccessible::installUpdateHandler(recordFocus);
    QAccessible::setActive(true);
}

void TestKeyFocus::cleanupTestCase()
{
    QAccessible::setActive(false);
    QAccessible::installUpdateHandler(nullptr);
    focusEvents = nullptr;
}

void TestKeyFocus::keysStayInTheClickedControl_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed"); // after the text the control shows
    QTest::newRow("text edit") << "city"
                               << "xyz";
    QTest::newRow("masked edit") << "zip"
                                 << "08102";
    QTest::newRow("date edit") << "dob"
                               << "198";
    QTest::newRow("rich text") << "notes"
                               << "xyz";
}

void TestKeyFocus::keysStayInTheClickedControl()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    auto tdb = WidgetFixture::database(Engine::SQLite, 3);
    QVERIFY(tdb);
    QSqlQuery q(tdb->db());
    QVERIFY(q.exec("INSERT INTO Medics (MedicNum, FIRSTNAME, LASTNAME, CITY, ZIP, Status) "
                   "VALUES ('M1', 'Ann', 'Adams', 'Camden', '', 1)"));
    DataSet medic(tdb->db());
    medic.setTable(QStringLiteral("Medics"), QStringLiteral("MedicNum"));
    QVERIFY(medic.open());
    // A list beside the record that is read again when the record goes into edit, as the medic window's sites.
    DataSet list(tdb->db());
    list.setTable(QStringLiteral("Certs"), QStringLiteral("CertName"));
    QVERIFY(list.open());

    QWidget window;
    QtMessageBoxes boxes(&window);
    auto *layout = new QVBoxLayout(&window);
    auto *city = new DBEdit(boxes, &window);
    city->setObjectName("city");
    city->bind(&medic, QStringLiteral("CITY"));
    auto *zip = new DBEdit(boxes, &window);
    zip->setObjectName("zip");
    zip->bind(&medic, QStringLiteral("ZIP"));
    zip->setMask(EditMasks::MaskKind::Zip);
    auto *dob = new DBDateEdit(boxes, &window);
    dob->setObjectName("dob");
    dob->bind(&medic, QStringLiteral("DOB"));
    auto *notes = new DBRichEdit(&window);
    notes->setObjectName("notes");
    notes->bind(&medic, QStringLiteral("Notes"));
    auto *grid = new DBGrid(boxes, &window);
    grid->setObjectName("grid");
    grid->setDataSet(&list, {{QStringLiteral("CertName"), QStringLiteral("Cert"), 8}});
    for (QWidget *w : {static_cast<QWidget *>(city), static_cast<QWidget *>(zip), static_cast<QWidget *>(dob),
                       static_cast<QWidget *>(notes), static_cast<QWidget *>(grid)})
        layout->addWidget(w);
    bool spared = false;
    connect(&medic, &DataSet::stateChanged, &window, [&] {
        if (medic.isEditing() && !DataEntry::confirmEditInsert(boxes, medic, spared, QStringLiteral("medic")))
            return;
        list.requery();
    });
    window.resize(400, 500);
    QVERIFY(activate(window));

    auto *target = window.findChild<QWidget *>(control);
    const auto shown = [&]() -> QString {
        if (auto *line = qobject_cast<QLineEdit *>(target))
            return line->text();
        return notes->toPlainText();
    };
    const QString before = shown();
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(target->width() - 6, 8));
    QCOMPARE(QApplication::focusWidget(), target);
    if (auto *line = qobject_cast<QLineEdit *>(target))
        line->end(false);
    else
        notes->moveCursor(QTextCursor::End);

    QStringList asked;
    clickInNextBox(QMessageBox::Yes, &asked);
    for (qsizetype i = 0; i < typed.size(); ++i) {
        QVERIFY2(typeIntoFocus(typed.at(i).toLatin1()), qPrintable(QStringLiteral("no focus before key %1").arg(i)));
        QCOMPARE(asked.size(), 1);
        // The box has closed; the user's next key comes when the window has settled.
        QTRY_COMPARE(QApplication::focusWidget(), target);
        QCOMPARE(shown(), before + typed.left(i + 1));
    }
    QCOMPARE(asked, QStringList{"Would you like to edit this medic?"});
    QCOMPARE(medic.state(), DataSet::State::Edit);

    // Back into the control later: the record is in edit already, nothing is asked.
    // A date typed only in part is refused on the way out, and the focus stays.
    QStringList told;
    const bool unfinishedDate = target == dob;
    if (unfinishedDate)
        clickInNextBox(QMessageBox::Ok, &told);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_COMPARE(told, unfinishedDate ? QStringList{EditMasks::maskMessage(EditMasks::MaskKind::Date)} : QStringList());
    if (unfinishedDate)
        QTRY_COMPARE(QApplication::focusWidget(), target);
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(target->width() - 6, 8));
    QCOMPARE(QApplication::focusWidget(), target);
    QVERIFY(typeIntoFocus('q'));
    QCOMPARE(asked.size(), 1);
}

// The grid follows its data set's row while another control has the focus: no
// focus event names one of its cells (a screen reader would jump there).
void TestKeyFocus::programMovesInAGridAreNotAFocusMove()
{
    // The table's own announcement needs an accessibility backend (xcb with the AT-SPI bus); offscreen has none.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")
        || !QTest::qWaitFor([] { return QAccessible::isActive(); }, 2000))
        QSKIP("No accessibility backend on this platform");
    auto tdb = WidgetFixture::database(Engine::SQLite, 5);
    QVERIFY(tdb);
    auto certs = WidgetFixture::certs(*tdb);
    ScriptedMessageBoxes boxes;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *other = new QLineEdit(&window);
    auto *grid = new DBGrid(boxes, &window);
    grid->setDataSet(certs.get(), {{QStringLiteral("CertName"), QStringLiteral("Cert"), 8}});
    layout->addWidget(other);
    layout->addWidget(grid);
    QVERIFY(activate(window));
    other->setFocus();
    m_focusEvents.clear();
    certs->moveTo(3);
    certs->requery();
    QCOMPARE(grid->currentIndex().row(), 2);
    QCOMPARE(m_focusEvents.size(), 0);

    // With the focus in the grid its current cell is announced as it moves.
    grid->setFocus();
    m_focusEvents.clear();
    certs->moveTo(4);
    QCOMPARE(grid->currentIndex().row(), 3);
    QVERIFY(!m_focusEvents.isEmpty());
    QCOMPARE(m_focusEvents.last().data(), grid);
}

// A list the window moves by: keys in the closed list search it, and only a
// pick (Enter on the row found, or a row of the drop-down) is heard.
void TestKeyFocus::pickerListHearsOnlyPicks()
{
    auto tdb = WidgetFixture::database(Engine::SQLite, 12);
    QVERIFY(tdb);
    auto certs = WidgetFixture::certs(*tdb);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *picker = new DBLookupCombo(&window);
    auto *other = new QLineEdit(&window);
    layout->addWidget(picker);
    layout->addWidget(other);
    picker->setList(certs.get(), QStringLiteral("CertName"), {{QStringLiteral("CertName"), 6}});
    picker->setPicker(true);
    picker->setValue(QStringLiteral("C02"));
    QVariantList picked;
    connect(picker, &DBLookupCombo::picked, this, [&](const QVariant &key) { picked << key; });
    QVERIFY(activate(window));
    picker->setFocus(Qt::TabFocusReason);

    QVERIFY(typeIntoFocus('C'));
    QVERIFY(typeIntoFocus('1'));
    QCOMPARE(picker->currentText(), QStringLiteral("C10"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(picker->currentText(), QStringLiteral("C11"));
    QCOMPARE(picked, QVariantList{});
    QCOMPARE(picker->value(), QVariant(QStringLiteral("C02")));

    // Leaving without a pick shows the choice again.
    other->setFocus(Qt::TabFocusReason);
    QCOMPARE(picker->currentText(), QStringLiteral("C02"));
    QCOMPARE(picked, QVariantList{});

    // Enter on the row found picks it; Enter on the shown choice picks nothing.
    picker->setFocus(Qt::TabFocusReason);
    QTest::qWait(QApplication::keyboardInputInterval() + 50); // a new search
    QVERIFY(typeIntoFocus('C'));
    QVERIFY(typeIntoFocus('0'));
    QVERIFY(typeIntoFocus('5'));
    QCOMPARE(picker->currentText(), QStringLiteral("C05"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(picked, QVariantList{QStringLiteral("C05")});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(picked.size(), 1);
    QCOMPARE(picker->value(), QVariant(QStringLiteral("C05")));
}

QTEST_MAIN(TestKeyFocus)
#include "tst_keyfocus.moc"

#include "../../core/records/MedicFixture.h"
#include "Recorders.h"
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

QTEST_MAIN(TestMedicKeys)
#include "tst_medickeys.moc"

#include "core/common/Switchboard.h"
#include "core/data/DataSet.h"
#include "gui/data/DBEdit.h"
#include "gui/records/TfrmMedic.h"
#include "gui/shell/HelpWindow.h"
#include "gui/shell/QtHelpViewer.h"
#include "gui/shell/TfrmSwitchboard.h"
#include "gui/shell/WindowRegistry.h"
#include "gui/shell/Windows.h"

#include "ShellFixture.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlError>

using Window = Switchboard::Window;

namespace {

class NoSwitchboard final : public Switchboard
{
public:
    void press(Window) override {}
    QObject *instance(Window) const override { return nullptr; }
};

void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused);
    QTest::keyClick(focused, Qt::Key(key), modifiers);
}

} // namespace

// The keys of the main window and the help window, sent to whatever has the focus.
class TestShellKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void ctrlF4ClosesTheInnerWindow_data();
    void ctrlF4ClosesTheInnerWindow();
    void ctrlF4AsksAboutUnsavedWork_data();
    void ctrlF4AsksAboutUnsavedWork();
    void helpWindowClosesByKey_data();
    void helpWindowClosesByKey();

private:
    bool openMain();

    ShellServices m_services;
    NoSwitchboard m_noSwitchboard;
    QTemporaryDir m_dir;
    std::unique_ptr<TIniParams> m_ini;
    std::unique_ptr<ShellDatabase> m_db;
    std::unique_ptr<TDM> m_dm;
    AppContext m_context;
    std::unique_ptr<TfrmSwitchboard> m_main;
};

void TestShellKeys::initTestCase()
{
    m_ini = std::make_unique<TIniParams>(m_services.secrets, m_dir.filePath("medics.ini"));
    fillEverySetting(*m_ini);
    m_ini->setCmpLogoFileName(QStringLiteral(VANTREL_FIXTURES) + "/../../resources/nologo.bmp");
    m_db = std::make_unique<ShellDatabase>(Engine::SQLite, m_ini->workgroupKey());
    QVERIFY(m_db->ok());
    m_dm = std::make_unique<TDM>();
    QVERIFY(m_db->open(*m_dm));
    QSqlQuery q(m_dm->ADOConnection());
    QVERIFY(q.exec("INSERT INTO Sites (Site) VALUES ('NOR')"));
    QVERIFY(q.exec("INSERT INTO Medics (MedicNum, FIRSTNAME, LASTNAME, ADDRESS, CITY, STATE, ZIP, Status) "
                   "VALUES ('M1', 'Ann', 'Adams', '1 Elm St', 'Camden', 'NJ', '08102', 1)"));
    q.prepare("INSERT INTO MedicXSite (MedicNum, SiteID, main) SELECT 'M1', SiteID, :main FROM Sites");
    q.bindValue(":main", m_dm->dialect().toDb(true, FieldKind::YesNo));
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    m_services.clock.set(QDate(2026, 3, 10));
    m_context = m_services.context();
    m_context.setIni(*m_ini);
    m_context.setDm(*m_dm);
    m_context.setSwitchboard(m_noSwitchboard);
    registerAllWindows();
}

void TestShellKeys::cleanupTestCase()
{
    for (Window kind : {Window::Medic, Window::Certs, Window::Sites, Window::Reminders, Window::Reports, Window::Export,
                        Window::Utilities, Window::CEUCategories})
        WindowRegistry::unregisterWindow(kind);
}

void TestShellKeys::cleanup()
{
    m_main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_services.boxes.clear();
}

// With every setting filled in and no password the start-up opens the medic window.
bool TestShellKeys::openMain()
{
    m_main = std::make_unique<TfrmSwitchboard>(m_context);
    m_main->resize(1200, 800);
    m_main->show();
    QApplication::setActiveWindow(m_main.get());
    return QTest::qWaitForWindowActive(m_main.get())
           && QTest::qWaitFor([this] { return m_main->instance(Window::Medic) != nullptr; });
}

void TestShellKeys::ctrlF4ClosesTheInnerWindow_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("medic") << int(Window::Medic);
    QTest::newRow("certification types") << int(Window::Certs);
    QTest::newRow("sites") << int(Window::Sites);
    QTest::newRow("reports") << int(Window::Reports);
    QTest::newRow("reminders") << int(Window::Reminders);
    QTest::newRow("utilities") << int(Window::Utilities);
    QTest::newRow("export") << int(Window::Export);
}

void TestShellKeys::ctrlF4ClosesTheInnerWindow()
{
    QFETCH(int, kind);
    QVERIFY(openMain());
    const auto window = Window(kind);
    m_main->press(window);
    QPointer<QWidget> inner = qobject_cast<QWidget *>(m_main->instance(window));
    QVERIFY(inner);
    auto *frame = qobject_cast<QMdiSubWindow *>(inner->parentWidget());
    QVERIFY(frame);
    QTRY_COMPARE(m_main->findChild<QMdiArea *>()->activeSubWindow(), frame);
    QTRY_VERIFY(QApplication::focusWidget() && frame->isAncestorOf(QApplication::focusWidget()));
    const int open = int(m_main->findChild<QMdiArea *>()->subWindowList().size());

    key(Qt::Key_F4, Qt::ControlModifier);
    if (window == Window::Export)
        QEXPECT_FAIL("", "Ctrl+F4 does not close the export window yet", Abort);
    QTRY_VERIFY_WITH_TIMEOUT(!inner, 1000);
    QVERIFY(!m_main->instance(window));
    QCOMPARE(int(m_main->findChild<QMdiArea *>()->subWindowList().size()), open - 1);
    QVERIFY(m_main->isVisible());
    QVERIFY2(m_services.boxes.shown().isEmpty(), qPrintable(m_services.boxes.texts().join('|')));
}

void TestShellKeys::ctrlF4AsksAboutUnsavedWork_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("Cancel keeps it open") << int(MessageBoxes::Answer::Cancel) << false << "Adams";
    QTest::newRow("No drops the change") << int(MessageBoxes::Answer::No) << true << "Adams";
    QTest::newRow("Yes saves it") << int(MessageBoxes::Answer::Yes) << true << "Adamsson";
}

// The medic window's own close question comes first, and its answer decides.
void TestShellKeys::ctrlF4AsksAboutUnsavedWork()
{
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(QString, stored);
    QVERIFY(openMain());
    QPointer<TfrmMedic> medic = qobject_cast<TfrmMedic *>(m_main->instance(Window::Medic));
    QVERIFY(medic);
    QTRY_VERIFY(medic->currentMedic()->isActive());
    m_services.boxes.answerYes(); // "Would you like to edit this medic?"
    QVERIFY(medic->currentMedic()->edit());
    m_services.boxes.clear();
    auto *last = medic->findChild<DBEdit *>("eLastName");
    last->setFocus(Qt::TabFocusReason);
    last->end(false);
    QTest::keyClicks(last, QStringLiteral("son"));
    m_services.boxes.answer(MessageBoxes::Answer(answer));

    key(Qt::Key_F4, Qt::ControlModifier);
    QCOMPARE(m_services.boxes.texts(),
             QStringList{"Would you like to save changes to medic record you have just edited?"});
    QTRY_COMPARE(medic.isNull(), closed);
    QSqlQuery q(m_dm->ADOConnection());
    QVERIFY(q.exec("SELECT LASTNAME FROM Medics WHERE MedicNum = 'M1'") && q.next());
    QCOMPARE(q.value(0).toString(), stored);
}

void TestShellKeys::helpWindowClosesByKey_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Esc") << int(Qt::Key_Escape) << 0;
    QTest::newRow("Ctrl+W") << int(Qt::Key_W) << int(Qt::ControlModifier);
}

void TestShellKeys::helpWindowClosesByKey()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QtHelpViewer help(m_services.boxes, m_services.desktop, QStringLiteral(VANTREL_BIN_DIR "/medic.qch"),
                      m_dir.filePath("collection.qhc"));
    help.showTopic(QStringLiteral("intro.htm"));
    QWidget *window = help.window();
    QVERIFY(window);
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    ::key(key, Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(!window->isVisible());
    // Shown again on the next topic, and closed again the same way.
    help.showTopic(QStringLiteral("intro.htm"));
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    ::key(key, Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(!window->isVisible());
    QVERIFY2(m_services.boxes.shown().isEmpty(), qPrintable(m_services.boxes.texts().join('|')));
}

QTEST_MAIN(TestShellKeys)
#include "tst_shellkeys.moc"

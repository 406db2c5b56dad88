#include "../shell/ShellFixture.h"
#include "SmtpTestServer.h"
#include "core/mail/SmtpClient.h"
#include "gui/records/TFormCEUCategories.h"
#include "gui/records/TfrmMedic.h"
#include "gui/settings/TfrmDocuments.h"
#include "gui/shell/TChPasswordDlg.h"
#include "gui/shell/TfrmSwitchboard.h"
#include "gui/shell/WindowRegistry.h"
#include "gui/shell/Windows.h"

#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

using Window = Switchboard::Window;

// The Utilities and the CEU classes and categories windows as the program
// opens them: from their tool buttons, with what the window registry gives
// them (the change-password dialog, the test e-mail through the SMTP client).
class TestRegisteredWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init();
    void cleanup();
    void utilitiesFromItsButton();
    void categoriesFromItsButton();
    void testEmailReachesTheServer();

private:
    std::unique_ptr<ShellServices> m_services;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TIniParams> m_ini;
    std::unique_ptr<ShellDatabase> m_db;
    std::unique_ptr<TDM> m_dm;
    SmtpClient m_smtp;
    AppContext m_context;
    std::unique_ptr<TfrmSwitchboard> m_window;
};

void TestRegisteredWindows::init()
{
    SKIP_UNAVAILABLE_ENGINE();
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    m_services = std::make_unique<ShellServices>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_ini = std::make_unique<TIniParams>(m_services->secrets, m_dir->filePath("medics.ini"));
    fillEverySetting(*m_ini);
    QImage logo(240, 120, QImage::Format_RGB32);
    logo.fill(Qt::white);
    QVERIFY(logo.save(m_dir->filePath("logo.bmp")));
    m_ini->setCmpLogoFileName(m_dir->filePath("logo.bmp"));
    m_db = std::make_unique<ShellDatabase>(Engine::SQLite, m_ini->workgroupKey());
    QVERIFY(m_db->ok());
    m_dm = std::make_unique<TDM>();
    QVERIFY(m_db->open(*m_dm));
    m_context = m_services->context();
    m_context.setIni(*m_ini);
    m_context.setDm(*m_dm);
    m_context.setSmtp(m_smtp);
    registerAllWindows();
    m_window = std::make_unique<TfrmSwitchboard>(m_context);
    m_window->resize(1200, 800);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // The start-up sequence opens the medic window and asks nothing more.
    QTRY_VERIFY(m_window->instance(Window::Medic));
}

void TestRegisteredWindows::cleanup()
{
    m_window.reset();
    m_dm.reset();
    m_db.reset();
    for (Window kind : {Window::Medic, Window::Reminders, Window::Utilities, Window::CEUCategories})
        WindowRegistry::unregisterWindow(kind);
    if (m_services)
        QCOMPARE(m_services->boxes.pendingAnswers(), 0);
}

void TestRegisteredWindows::utilitiesFromItsButton()
{
    m_window->findChild<QToolButton *>("ToolButton6")->click();
    auto *utilities = qobject_cast<TfrmDocuments *>(m_window->instance(Window::Utilities));
    QVERIFY(utilities);
    auto *frame = qobject_cast<QMdiSubWindow *>(utilities->parentWidget());
    QVERIFY(frame);
    QCOMPARE(m_window->mdiArea()->currentSubWindow(), frame);
    QTest::keyClick(m_window->windowHandle(), Qt::Key_F1);
    QCOMPARE(m_services->help.contexts, QList<int>{TfrmDocuments::HelpContext});
    // One window: the button brings it back to the front.
    m_window->press(Window::Medic);
    m_window->press(Window::Utilities);
    QCOMPARE(m_window->instance(Window::Utilities), utilities);
    QCOMPARE(m_window->mdiArea()->currentSubWindow(), frame);

    // The password button runs the shell's change-password dialog over the window.
    QWidget *dialogParent = nullptr;
    driveModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TChPasswordDlg *>(modal);
        if (!dialog)
            return true;
        dialogParent = dialog->parentWidget();
        dialog->findChild<QPushButton *>("CancelBtn")->click();
        return false;
    });
    auto *password = utilities->findChild<QPushButton *>("btnChangePassword");
    QCOMPARE(password->text(), QString("Set &Password"));
    password->click();
    QCOMPARE(dialogParent, static_cast<QWidget *>(utilities));
    QCOMPARE(password->text(), QString("Set &Password"));
    QVERIFY(m_services->boxes.shown().isEmpty());
}

void TestRegisteredWindows::categoriesFromItsButton()
{
    bool referenced = false;
    QWidget *dialogParent = nullptr;
    driveModal([&](QWidget *modal) {
        auto *form = qobject_cast<TFormCEUCategories *>(modal);
        if (!form)
            return true;
        referenced = m_window->instance(Window::CEUCategories) == form;
        dialogParent = form->parentWidget();
        form->findChild<QPushButton *>("ButtonClose")->click();
        return false;
    });
    m_window->findChild<QToolButton *>("tbtnCEUCats")->click();
    QVERIFY(referenced);
    QCOMPARE(dialogParent, static_cast<QWidget *>(m_window.get()));
    QVERIFY(!m_window->instance(Window::CEUCategories));
    QVERIFY(m_services->boxes.shown().isEmpty());
}

void TestRegisteredWindows::testEmailReachesTheServer()
{
    SmtpTestServer server;
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    m_ini->setUseOutlook(false);
    m_ini->setSmtpPort(server.port());
    m_window->press(Window::Utilities);
    auto *utilities = qobject_cast<TfrmDocuments *>(m_window->instance(Window::Utilities));
    QVERIFY(utilities);
    // The page is hidden from the user; an office that shows it gets this.
    auto *pages = utilities->findChild<QTabWidget *>("PageControl1");
    pages->setTabVisible(3, true);
    pages->setCurrentIndex(3);
    auto *send = utilities->findChild<QPushButton *>("btnSendTestEmail");
    QVERIFY(send->isEnabled());
    const auto type = [utilities](const char *name, const QString &text) {
        auto *edit = utilities->findChild<QLineEdit *>(name);
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    };
    const auto press = [send] {
        send->setFocus(Qt::TabFocusReason);
        QTest::keyClick(send, Qt::Key_Space);
        return QApplication::focusWidget()->objectName();
    };
    QCOMPARE(press(), QString("leEmailAddress"));
    QCOMPARE(m_services->boxes.lastText(), QString("You should enter email address first!"));
    type("leEmailAddress", "me@example.org");
    QCOMPARE(press(), QString("leSmtpServer"));
    QCOMPARE(m_services->boxes.lastText(),
             QString("You should enter smtp server ip or name (hostname.domainname) first!"));
    type("leSmtpServer", "127.0.0.1");
    QCOMPARE(press(), QString("leSmtpUser"));
    QCOMPARE(m_services->boxes.lastText(), QString("You should enter smtp server user id first!"));
    QCOMPARE(server.count(), 0);

    type("leSmtpUser", "clerk.pc");
    QCOMPARE(press(), QString("btnSendTestEmail"));
    QCOMPARE(m_services->boxes.lastText(), QString("Your message has been sent. Check me@example.org."));
    QCOMPARE(m_services->boxes.shown().size(), 4);
    const QList<SmtpTestServer::Mail> mails = server.messages();
    QCOMPARE(mails.size(), 1);
    QCOMPARE(mails.first().to(), QStringList{"You <me@example.org>"});
    QCOMPARE(mails.first().subject(), QString("Test"));
    QCOMPARE(mails.first().body(), QString("This is test message from Vantrel.\r\n"));
    // The address was for the test only.
    QCOMPARE(m_ini->email(), QString("pat@example.org"));
}

QTEST_MAIN(TestRegisteredWindows)
#include "tst_registeredwindows.moc"

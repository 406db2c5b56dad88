#include <QTest>

// The test e-mail of the Utilities window through the mail subsystem's own
// function to a real SMTP server. It runs once the mail subsystem is built
// along with this window; until then it is skipped.
#if __has_include("core/mail/TestEmail.h")
#include "../../core/records/MedicFixture.h"
#include "ScriptedMessageBoxes.h"
#include "SmtpTestServer.h"
#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/mail/SmtpClient.h"
#include "core/mail/TestEmail.h"
#include "core/settings/TIniParams.h"
#include "gui/settings/TfrmDocuments.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#endif

class TestUtilitiesMail : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void checksInOrderThenSends();
};

void TestUtilitiesMail::checksInOrderThenSends()
{
#if __has_include("core/mail/TestEmail.h")
    SmtpTestServer server;
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    QTemporaryDir dir;
    MedicFixture db(MedicFixture::Engine::SQLite);
    TIniParams ini(dir.filePath("medics.ini"));
    ini.setUseOutlook(false);
    ini.setSmtpPort(server.port());
    ini.setCmpLogoFileName(QString());
    ScriptedMessageBoxes boxes;
    FixedClock clock;
    SmtpClient smtp;
    AppContext context;
    context.setDm(db.dm());
    context.setIni(ini);
    context.setBoxes(boxes);
    context.setClock(clock);
    context.setSmtp(smtp);

    TfrmDocuments window(context, [](QWidget *) {});
    window.setTestEmailSender(
        [&context](const QString &address) { return toTestEmailOutcome(TestEmail::send(context, address)); });
    window.setSmtpTransport({[&ini] { return ini.smtpPort(); }, [&ini](int port) { ini.setSmtpPort(port); },
                             [&ini] { return ini.smtpSecurity(); },
                             [&ini](const QString &security) {
                                 ini.setSmtpSecurity(security);
                             }});
    auto *pages = window.findChild<QTabWidget *>("PageControl1");
    pages->setTabVisible(3, true);
    pages->setCurrentIndex(3);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    boxes.clear();

    auto *send = window.findChild<QPushButton *>("btnSendTestEmail");
    const auto type = [&window](const char *name, const QString &text) {
        auto *edit = window.findChild<QLineEdit *>(name);
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    };
    const auto press = [&] {
        send->setFocus(Qt::TabFocusReason);
        QTest::keyClick(send, Qt::Key_Space);
    };
    press();
    QCOMPARE(boxes.lastText(), QString("You should enter email address first!"));
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("leEmailAddress"));
    type("leEmailAddress", "me@example.org");
    press();
    QCOMPARE(boxes.lastText(), QString("You should enter smtp server ip or name (hostname.domainname) first!"));
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("leSmtpServer"));
    type("leSmtpServer", "127.0.0.1");
    press();
    QCOMPARE(boxes.lastText(), QString("You should enter smtp server user id first!"));
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("leSmtpUser"));
    QCOMPARE(server.count(), 0);

    type("leSmtpUser", "clerk.pc");
    press();
    QCOMPARE(boxes.lastText(), QString("Your message has been sent. Check me@example.org."));
    const QList<SmtpTestServer::Mail> mails = server.messages();
    QCOMPARE(mails.size(), 1);
    QCOMPARE(mails.first().to(), QStringList{"You <me@example.org>"});
    QCOMPARE(mails.first().subject(), QString("Test"));
    QCOMPARE(mails.first().body(), QString("This is test message from Vantrel.\r\n"));
    QCOMPARE(boxes.shown().size(), 4);
#else
    QSKIP("The mail subsystem is not in this build yet");
#endif
}

QTEST_MAIN(TestUtilitiesMail)
#include "tst_utilitiesmail.moc"

#include "ScriptedMessageBoxes.h"
#include "SmtpTestServer.h"
#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/mail/SmtpSession.h"
#include "core/mail/TestEmail.h"
#include "core/settings/MemorySecretStore.h"
#include "core/settings/TIniParams.h"

#include <QTemporaryDir>
#include <QTest>

using Outcome = TestEmail::Outcome;
Q_DECLARE_METATYPE(TestEmail::Outcome)

// connectSmtp from the settings, and the Utilities window's test message.
class TestSmtpSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void settingsMakeTheConnection();
    void refusalAndBadSettingsAreShown_data();
    void refusalAndBadSettingsAreShown();
    void testEmailChecksInOrder_data();
    void testEmailChecksInOrder();
    void testEmailArrives();
    void testEmailSendFailure();

private:
    std::unique_ptr<SmtpTestServer> m_server;
    QTemporaryDir m_dir;
    MemorySecretStore m_secrets;
    std::unique_ptr<TIniParams> m_ini;
    ScriptedMessageBoxes m_boxes;
    FixedClock m_clock{QDateTime(QDate(2026, 3, 10), QTime(8, 30))};
    std::unique_ptr<SmtpClient> m_smtp;
    AppContext m_context;
};

void TestSmtpSession::initTestCase()
{
    SmtpTestServer::Options options;
    options.reject = {"refuse"};
    m_server = std::make_unique<SmtpTestServer>(options);
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
}

void TestSmtpSession::init()
{
    m_ini = std::make_unique<TIniParams>(m_secrets, m_dir.filePath("medics.ini"));
    m_ini->setUseOutlook(false);
    m_ini->setSmtpServer("127.0.0.1");
    m_ini->setSmtpPort(m_server->port());
    m_ini->setSmtpUser("clerk.pc");
    m_ini->setEmail("pat@example.org");
    m_boxes.clear();
    m_smtp = std::make_unique<SmtpClient>();
    m_context = AppContext();
    m_context.setIni(*m_ini);
    m_context.setBoxes(m_boxes);
    m_context.setClock(m_clock);
    m_context.setSmtp(*m_smtp);
}

void TestSmtpSession::settingsMakeTheConnection()
{
    m_ini->setSmtpSecurity("none");
    m_ini->setSmtpPassword("pw");
    QString problem;
    const SmtpClient::Settings settings = SmtpSession::settingsFrom(*m_ini, &problem);
    QVERIFY(problem.isEmpty());
    QCOMPARE(settings.host, QString("127.0.0.1"));
    QCOMPARE(settings.port, m_server->port());
    QCOMPARE(settings.security, SmtpClient::Security::None);
    QCOMPARE(settings.user, QString("clerk.pc"));
    QCOMPARE(settings.heloName, QString("clerk.pc"));
    QCOMPARE(settings.password, QString("pw"));
    {
        SmtpSession session(*m_smtp, *m_ini, m_boxes);
        QVERIFY(session.connectSmtp());
        QVERIFY(m_smtp->isConnected());
    }
    // The session lets go of the connection however it ends.
    QVERIFY(!m_smtp->isConnected());
    QVERIFY(m_boxes.texts().isEmpty());
    QCOMPARE(m_server->ehloNames().last(), QString("clerk.pc"));
}

void TestSmtpSession::refusalAndBadSettingsAreShown_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("security");
    QTest::addColumn<QString>("message");
    const int closed = SmtpTestServer::closedPort();
    QTest::newRow("refused") << closed << "starttls-if-offered"
                             << "Connection to SMTP server refused. Check host name, userid and password.";
    QTest::newRow("unknown security word") << 0 << "ssl"
                                           << "The setting SmtpSecurity=ssl in %1 is not one of starttls-if-offered, "
                                              "starttls, tls and none.";
}

void TestSmtpSession::refusalAndBadSettingsAreShown()
{
    QFETCH(int, port);
    QFETCH(QString, security);
    QFETCH(QString, message);
    if (port)
        m_ini->setSmtpPort(port);
    m_ini->setSmtpSecurity(security);
    SmtpSession session(*m_smtp, *m_ini, m_boxes);
    QVERIFY(!session.connectSmtp());
    QCOMPARE(m_boxes.texts(), QStringList{message.arg(m_ini->path())});
    QCOMPARE(m_boxes.shown().first().kind, ScriptedMessageBoxes::Kind::Error);
    QCOMPARE(session.lastError().text, message.arg(m_ini->path()));
}

void TestSmtpSession::testEmailChecksInOrder_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("user");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("message");
    QTest::newRow("no address first") << ""
                                      << ""
                                      << "" << Outcome::NeedAddress << "You should enter email address first!";
    QTest::newRow("then the server") << "me@example.org"
                                     << ""
                                     << "" << Outcome::NeedServer
                                     << "You should enter smtp server ip or name (hostname.domainname) first!";
    QTest::newRow("then the user id") << "me@example.org"
                                      << "127.0.0.1"
                                      << "" << Outcome::NeedUser << "You should enter smtp server user id first!";
}

void TestSmtpSession::testEmailChecksInOrder()
{
    QFETCH(QString, address);
    QFETCH(QString, server);
    QFETCH(QString, user);
    QFETCH(Outcome, outcome);
    QFETCH(QString, message);
    m_ini->setSmtpServer(server);
    m_ini->setSmtpUser(user);
    const int before = m_server->count();
    QCOMPARE(TestEmail::send(m_context, address), outcome);
    QCOMPARE(m_boxes.texts(), QStringList{message});
    QCOMPARE(m_server->count(), before);
}

void TestSmtpSession::testEmailArrives()
{
    const int before = m_server->count();
    QCOMPARE(TestEmail::send(m_context, "me@example.org"), Outcome::Sent);
    QCOMPARE(m_boxes.texts(), QStringList{"Your message has been sent. Check me@example.org."});
    QVERIFY(!m_smtp->isConnected());
    const QList<SmtpTestServer::Mail> mails = m_server->messages();
    QCOMPARE(mails.size(), before + 1);
    const SmtpTestServer::Mail &mail = mails.last();
    QCOMPARE(mail.to(), QStringList{"You <me@example.org>"});
    // From the user's address: a null sender would make it look like a bounce.
    QCOMPARE(mail.mailFrom(), QString("pat@example.org"));
    QCOMPARE(mail.from(), QStringList{"Vantrel <pat@example.org>"});
    QCOMPARE(mail.subject(), QString("Test"));
    QCOMPARE(mail.contentType(), QString("text/plain"));
    QCOMPARE(mail.body(), QString("This is test message from Vantrel.\r\n"));
    QVERIFY(mail.raw().startsWith("Date: Tue, 10 Mar 2026 08:30:00 -0400\r\n"));
}

void TestSmtpSession::testEmailSendFailure()
{
    QCOMPARE(TestEmail::send(m_context, "refuse@example.org"), Outcome::Failed);
    QCOMPARE(m_boxes.shown().size(), 1);
    QCOMPARE(m_boxes.shown().first().kind, ScriptedMessageBoxes::Kind::Error);
    QVERIFY2(m_boxes.lastText().contains("550 5.1.1 <refuse@example.org>"), qPrintable(m_boxes.lastText()));
    QVERIFY(!m_smtp->isConnected());
    QCOMPARE(TestEmail::send(m_context, "not an address"), Outcome::Failed);
    QVERIFY(m_boxes.lastText().contains("\"not an address\" is not a valid e-mail address"));
    // No user address: nothing is sent, and the message says what to fill in.
    m_ini->setEmail(QString());
    const int before = m_server->count();
    QCOMPARE(TestEmail::send(m_context, "me@example.org"), Outcome::Failed);
    QCOMPARE(m_boxes.lastText(), SmtpSession::noSenderText());
    QCOMPARE(m_server->count(), before);
}

QTEST_GUILESS_MAIN(TestSmtpSession)
#include "tst_smtpsession.moc"

#include "SmtpTestServer.h"
#include "core/mail/SmtpClient.h"

#include <QElapsedTimer>
#include <QTest>

using Security = SmtpClient::Security;
using Kind = SmtpClient::Error::Kind;
Q_DECLARE_METATYPE(SmtpClient::Security)
Q_DECLARE_METATYPE(SmtpClient::Error::Kind)

namespace {

const QString user = QStringLiteral("clerk");
const QString password = QStringLiteral("s3cret pass");

MailMessage message(const QString &to, int n = 1)
{
    MailMessage m;
    m.from = MailMessage::Address{"Pat Clerk", "pat@example.org"};
    m.to = {{"Nina", to}};
    m.subject = QStringLiteral("Message %1").arg(n);
    m.body = QStringLiteral("Body %1").arg(n);
    return m;
}

SmtpClient::Settings settingsFor(const SmtpTestServer &server, Security security)
{
    SmtpClient::Settings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = server.port();
    s.security = security;
    s.user = user;
    s.password = password;
    s.heloName = user;
    s.connectTimeoutSeconds = 2;
    s.replyTimeoutSeconds = 2;
    return s;
}

} // namespace

// The transport against a real server: one connection per batch, the
// encryption and login rules, and every failure as one line.
class TestSmtpClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void batchGoesOverOneConnection();
    void encryptionAndLogin_data();
    void encryptionAndLogin();
    void passwordStaysHomeWithoutEncryption_data();
    void passwordStaysHomeWithoutEncryption();
    void failuresNameServerAndReason_data();
    void failuresNameServerAndReason();
    void silentServerEndsWithinTheTimeOut();
    void rejectedRecipientSendsNothingAndTheNextGoes();
    void securityWords();
};

void TestSmtpClient::batchGoesOverOneConnection()
{
    SmtpTestServer server;
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    SmtpClient client;
    QVERIFY2(client.connect(settingsFor(server, Security::StartTlsIfOffered)), qPrintable(client.lastError().text));
    QVERIFY(client.isConnected());
    for (int n = 1; n <= 3; ++n)
        QVERIFY2(client.send(message(QStringLiteral("m%1@example.org").arg(n), n)),
                 qPrintable(client.lastError().text));
    client.disconnect();
    QVERIFY(!client.isConnected());
    QVERIFY(!client.send(message("late@example.org")));

    const QList<SmtpTestServer::Mail> mails = server.messages();
    QCOMPARE(mails.size(), 3);
    for (int n = 0; n < 3; ++n) {
        QCOMPARE(mails.at(n).peer(), mails.first().peer());
        QCOMPARE(mails.at(n).rcptTo(), QStringList{QStringLiteral("m%1@example.org").arg(n + 1)});
        QCOMPARE(mails.at(n).subject(), QStringLiteral("Message %1").arg(n + 1));
        QCOMPARE(mails.at(n).mailFrom(), QString("pat@example.org"));
    }
    // The user id is the EHLO name. The first connection found no STARTTLS,
    // the second carried the messages; no AUTH was offered, so none was tried.
    QCOMPARE(server.ehloNames(), (QStringList{user, user}));
    QVERIFY(server.authAttempts().isEmpty());
}

void TestSmtpClient::encryptionAndLogin_data()
{
    QTest::addColumn<Security>("security");
    QTest::addColumn<bool>("implicitTls");
    QTest::newRow("STARTTLS when offered") << Security::StartTlsIfOffered << false;
    QTest::newRow("STARTTLS required") << Security::StartTls << false;
    QTest::newRow("TLS from the start") << Security::Tls << true;
}

void TestSmtpClient::encryptionAndLogin()
{
    QFETCH(Security, security);
    QFETCH(bool, implicitTls);
    SmtpTestServer::Options options;
    options.starttls = !implicitTls;
    options.requireTls = !implicitTls;
    options.implicitTls = implicitTls;
    options.user = user;
    options.password = password;
    options.authRequired = true;
    SmtpTestServer server(options);
    QVERIFY2(server.isRunning(), qPrintable(server.error()));

    SmtpClient client;
    client.setCaFile(server.certificate());
    QVERIFY2(client.connect(settingsFor(server, security)), qPrintable(client.lastError().text));
    QVERIFY2(client.send(message("a@example.org", 1)), qPrintable(client.lastError().text));
    QVERIFY2(client.send(message("b@example.org", 2)), qPrintable(client.lastError().text));
    client.disconnect();
    QCOMPARE(server.count(), 2);
    // One login, over the encrypted connection, for both messages.
    QCOMPARE(server.authAttempts(), QStringList{user + " ok tls"});

    // A wrong password is told as such, with the server's reply.
    SmtpClient::Settings wrong = settingsFor(server, security);
    wrong.password = "not it";
    QVERIFY(!client.connect(wrong));
    QCOMPARE(client.lastError().kind, Kind::Login);
    QVERIFY(client.lastError().text.startsWith(
        QStringLiteral("SMTP server 127.0.0.1:%1 did not accept the user id and password: 535").arg(server.port())));

    // A certificate nobody vouches for ends the attempt: no plain fallback, no password.
    SmtpClient untrusting;
    QVERIFY(!untrusting.connect(settingsFor(server, security)));
    QCOMPARE(untrusting.lastError().kind, Kind::Tls);
    QVERIFY(untrusting.lastError().text.contains(QStringLiteral("127.0.0.1:%1").arg(server.port())));
    QCOMPARE(server.authAttempts().size(), 2);
    QCOMPARE(server.count(), 2);
}

void TestSmtpClient::passwordStaysHomeWithoutEncryption_data()
{
    QTest::addColumn<Security>("security");
    QTest::addColumn<bool>("authRequired");
    QTest::addColumn<QStringList>("attempts");
    QTest::addColumn<int>("delivered");
    QTest::newRow("if offered, relay needs login: refused, no password")
        << Security::StartTlsIfOffered << true << QStringList() << 0;
    QTest::newRow("if offered, open relay: delivered, no password")
        << Security::StartTlsIfOffered << false << QStringList() << 1;
    QTest::newRow("none: the user asked for it") << Security::None << true << QStringList{user + " ok plain"} << 1;
    QTest::newRow("STARTTLS required: not even connected") << Security::StartTls << true << QStringList() << 0;
}

void TestSmtpClient::passwordStaysHomeWithoutEncryption()
{
    QFETCH(Security, security);
    QFETCH(bool, authRequired);
    QFETCH(QStringList, attempts);
    QFETCH(int, delivered);
    // A server that would take the password on a plain connection.
    SmtpTestServer::Options options;
    options.user = user;
    options.password = password;
    options.authRequired = authRequired;
    options.authWithoutTls = true;
    SmtpTestServer server(options);
    QVERIFY2(server.isRunning(), qPrintable(server.error()));

    SmtpClient client;
    const bool connected = client.connect(settingsFor(server, security));
    if (security == Security::StartTls) {
        QVERIFY(!connected);
        QCOMPARE(client.lastError().kind, Kind::Tls);
        QCOMPARE(client.lastError().text,
                 QStringLiteral("SMTP server 127.0.0.1:%1 does not offer an encrypted connection (STARTTLS).")
                     .arg(server.port()));
    } else {
        QVERIFY2(connected, qPrintable(client.lastError().text));
        const bool sent = client.send(message("a@example.org"));
        QCOMPARE(sent, delivered == 1);
        if (!sent) {
            QCOMPARE(client.lastError().kind, Kind::Reply);
            QVERIFY2(client.lastError().text.contains("530")
                         && client.lastError().text.endsWith(
                             "It offers no encrypted connection, so the password was not sent."),
                     qPrintable(client.lastError().text));
        }
    }
    QCOMPARE(server.authAttempts(), attempts);
    QCOMPARE(server.count(), delivered);
}

void TestSmtpClient::failuresNameServerAndReason_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("refused") << "127.0.0.1" << SmtpTestServer::closedPort() << Kind::Refused
                             << SmtpClient::refusedText();
    QTest::newRow("no server set") << "  " << 25 << Kind::Connect << "No SMTP server is set.";
    QTest::newRow("port out of range") << "mail.example.org" << 70000 << Kind::Connect
                                       << "70000 is not a port number for SMTP server mail.example.org.";
    QTest::newRow("host name with a path") << "127.0.0.1/x@evil" << 25 << Kind::Connect << "";
}

void TestSmtpClient::failuresNameServerAndReason()
{
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(Kind, kind);
    QFETCH(QString, text);
    SmtpClient client;
    SmtpClient::Settings settings;
    settings.host = host;
    settings.port = port;
    settings.connectTimeoutSeconds = 2;
    QVERIFY(!client.connect(settings));
    QVERIFY(!client.isConnected());
    QCOMPARE(client.lastError().kind, kind);
    if (!text.isEmpty())
        QCOMPARE(client.lastError().text, text);
    else
        QVERIFY2(client.lastError().text.contains(host), qPrintable(client.lastError().text));
    QVERIFY(!client.lastError().typeName().isEmpty());
    QVERIFY(!client.lastError().text.contains('\n'));
}

void TestSmtpClient::silentServerEndsWithinTheTimeOut()
{
    SmtpTestServer::Options options;
    options.silent = true;
    SmtpTestServer server(options);
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    SmtpClient client;
    SmtpClient::Settings settings = settingsFor(server, Security::StartTlsIfOffered);
    settings.replyTimeoutSeconds = 1;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!client.connect(settings));
    // Bounded by the time-out, with room for a loaded machine; not a speed test.
    QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(client.lastError().kind, Kind::Timeout);
    QCOMPARE(client.lastError().text,
             QStringLiteral("SMTP server 127.0.0.1:%1 did not answer within 1 seconds.").arg(server.port()));
}

void TestSmtpClient::rejectedRecipientSendsNothingAndTheNextGoes()
{
    SmtpTestServer::Options options;
    options.reject = {"refuse"};
    SmtpTestServer server(options);
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    SmtpClient client;
    QVERIFY(client.connect(settingsFor(server, Security::StartTlsIfOffered)));
    MailMessage m = message("ok@example.org", 1);
    m.cc = {{"Sue", "refuse@example.org"}};
    QVERIFY(!client.send(m));
    QCOMPARE(client.lastError().kind, Kind::Reply);
    QCOMPARE(client.lastError().typeName(), QString("SmtpReplyError"));
    QCOMPARE(client.lastError().text,
             QStringLiteral("SMTP server 127.0.0.1:%1 refused the message: 550 5.1.1 <refuse@example.org>: "
                            "Recipient address rejected.")
                 .arg(server.port()));
    QCOMPARE(server.count(), 0);
    QVERIFY2(client.send(message("ok@example.org", 2)), qPrintable(client.lastError().text));
    QCOMPARE(server.count(), 1);
    QCOMPARE(server.messages().first().subject(), QString("Message 2"));
}

void TestSmtpClient::securityWords()
{
    for (const Security s : {Security::StartTlsIfOffered, Security::StartTls, Security::Tls, Security::None})
        QCOMPARE(SmtpClient::securityFromText(SmtpClient::securityText(s)), std::optional<Security>(s));
    QCOMPARE(SmtpClient::securityFromText(" STARTTLS "), std::optional<Security>(Security::StartTls));
    QCOMPARE(SmtpClient::securityFromText("ssl"), std::nullopt);
}

QTEST_GUILESS_MAIN(TestSmtpClient)
#include "tst_smtpclient.moc"

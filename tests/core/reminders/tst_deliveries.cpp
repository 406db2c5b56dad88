// Reminders against a mail server that refuses, closes, defers and dawdles:
// each message goes on its own, what was not sent is named and tried again by
// the next run, and nothing that went out goes twice.
#include "ReminderFixture.h"
#include "SmtpTestServer.h"
#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/mail/SmtpClient.h"
#include "core/reminders/UnattendedMessageBoxes.h"
#include "core/reminders/UnattendedRun.h"
#include "core/settings/MemorySecretStore.h"
#include "core/settings/TIniParams.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

namespace {

const QDate today(2026, 3, 10);
constexpr int medics = 12;

QString number(int i)
{
    return QStringLiteral("M%1").arg(i, 2, 10, QLatin1Char('0'));
}

QString address(int i)
{
    return QStringLiteral("m%1@example.org").arg(i, 2, 10, QLatin1Char('0'));
}

} // namespace

class TestDeliveries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void refusedMedicIsReportedAndTriedAgain();
    void refusedCopyDropsOnlyThatCopy();
    void unusableAddressesStopNobodyElse_data();
    void unusableAddressesStopNobodyElse();
    void serverClosingAfterFiveGetsAllTwelve();
    void temporaryRefusalIsTriedAgain();
    void slowReplyToTheDataIsSentOnce();
    void noUserAddressSendsNothingAndSaysWhy();
    void messageHasPlainTextBesideHtml();

private:
    bool remind();
    void startServer(const SmtpTestServer::Options &options);
    QStringList arrivedTo() const;

    std::unique_ptr<ReminderFixture> m_fx;
    std::unique_ptr<SmtpTestServer> m_server;
    QTemporaryDir m_dir;
    MemorySecretStore m_secrets;
    std::unique_ptr<TIniParams> m_ini;
    FixedClock m_clock{QDateTime(today, QTime(6, 0))};
    UnattendedMessageBoxes m_boxes;
    std::unique_ptr<SmtpClient> m_smtp;
    AppContext m_context;
    QStringList m_summary;
    int m_site = 0;
};

void TestDeliveries::init()
{
    m_fx = std::make_unique<ReminderFixture>(ReminderFixture::Engine::SQLite);
    m_ini = std::make_unique<TIniParams>(m_secrets, m_dir.filePath("medics.ini"));
    m_ini->setFirstName("Pat");
    m_ini->setLastName("Clerk");
    m_ini->setTitle("Training Officer");
    m_ini->setEmail("pat@example.org");
    m_ini->setCmpLogoFileName(QStringLiteral(VANTREL_FIXTURES) + "/../../resources/nologo.bmp");
    for (int i = 0; i < TIniParams::MessageCount; ++i)
        m_ini->setMessage(TIniParams::Message(i), QStringLiteral("Message %1").arg(i));
    m_ini->setUseOutlook(false);
    m_ini->setSmtpServer("127.0.0.1");
    m_ini->setSmtpUser("pclerk");
    m_boxes = UnattendedMessageBoxes();
    m_smtp = std::make_unique<SmtpClient>();
    m_context = AppContext();
    m_context.setIni(*m_ini);
    m_context.setClock(m_clock);
    m_context.setBoxes(m_boxes);
    m_context.setSmtp(*m_smtp);
    const int cpr = m_fx->addCert("CPR");
    m_site = m_fx->addSite("N", "north@example.org");
    for (int i = 1; i <= medics; ++i) {
        m_fx->addMedic(number(i), "Ann", QVariant(), QStringLiteral("Adams%1").arg(i), address(i));
        m_fx->link(number(i), m_site, true);
        m_fx->holds(number(i), cpr, QDateTime(today.addDays(20), QTime(0, 0)));
    }
}

void TestDeliveries::cleanup()
{
    m_smtp.reset();
    m_server.reset();
    m_fx.reset();
}

void TestDeliveries::startServer(const SmtpTestServer::Options &options)
{
    m_server = std::make_unique<SmtpTestServer>(options);
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
    m_ini->setSmtpPort(m_server->port());
}

bool TestDeliveries::remind()
{
    UnattendedRun run(m_context, m_fx->db());
    const bool ok = run.run(m_dir.filePath("letters"));
    m_summary = run.summary();
    return ok;
}

QStringList TestDeliveries::arrivedTo() const
{
    QStringList out;
    for (const SmtpTestServer::Mail &mail : m_server->messages())
        out << mail.rcptTo().value(0);
    return out;
}

void TestDeliveries::refusedMedicIsReportedAndTriedAgain()
{
    SmtpTestServer::Options options;
    options.reject = {address(4)};
    startServer(options);
    QVERIFY(!remind());
    QCOMPARE(m_server->count(), medics - 1);
    QVERIFY(!arrivedTo().contains(address(4)));
    QVERIFY2(m_summary.contains("E-mails: 11 of 12 sent by SMTP."), qPrintable(m_summary.join('\n')));
    const QStringList failures = m_summary.filter("E-mails: not sent to medic # ");
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures.first().startsWith("E-mails: not sent to medic # M04 (m04@example.org): ")
                 && failures.first().contains("550 5.1.1 <m04@example.org>"),
             qPrintable(failures.first()));

    // The server takes it now: the next run sends only that one.
    startServer(SmtpTestServer::Options());
    QVERIFY2(remind(), qPrintable(m_summary.join('\n')));
    QCOMPARE(arrivedTo(), QStringList{address(4)});
    QCOMPARE(m_fx->count("SELECT count(*) FROM ReminderLog"), medics);
}

void TestDeliveries::refusedCopyDropsOnlyThatCopy()
{
    SmtpTestServer::Options options;
    options.reject = {"north@"};
    startServer(options);
    QVERIFY2(remind(), qPrintable(m_summary.join('\n')));
    const QList<SmtpTestServer::Mail> mails = m_server->messages();
    QCOMPARE(mails.size(), medics);
    for (const SmtpTestServer::Mail &mail : mails)
        QCOMPARE(mail.rcptTo().size(), 1);
    // Said once per message that went without it.
    const QStringList dropped = m_summary.filter("copy left out");
    QCOMPARE(dropped.size(), medics);
    QVERIFY2(dropped.first().contains("north@example.org: 550 5.1.1"), qPrintable(dropped.first()));
}

void TestDeliveries::unusableAddressesStopNobodyElse_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("sent");
    QTest::newRow("underscore in the domain") << "m03@ex_ample.org" << false;
    QTest::newRow("non-ASCII") << QString::fromUtf8("m03@exämple.org") << false;
    QTest::newRow("CR LF inside") << "m03@example.org\r\nBcc: x@example.org" << false;
    QTest::newRow("trailing blank") << "m03@example.org " << true;
}

void TestDeliveries::unusableAddressesStopNobodyElse()
{
    QFETCH(QString, stored);
    QFETCH(bool, sent);
    QVERIFY(m_fx->run("UPDATE Medics SET email = ? WHERE MedicNum = 'M03'", {stored}));
    startServer(SmtpTestServer::Options());
    QCOMPARE(remind(), sent);
    QCOMPARE(m_server->count(), sent ? medics : medics - 1);
    QCOMPARE(m_summary.filter("E-mails: not sent to medic # M03 ").size(), sent ? 0 : 1);
    // Nobody after it was held up, on this day or the next.
    QVERIFY(arrivedTo().contains(address(12)));
    m_clock.set(QDateTime(today.addDays(1), QTime(6, 0)));
    QCOMPARE(remind(), sent);
    QCOMPARE(m_server->count(), sent ? medics : medics - 1);
}

void TestDeliveries::serverClosingAfterFiveGetsAllTwelve()
{
    SmtpTestServer::Options options;
    options.closeAfter = 5;
    startServer(options);
    QVERIFY2(remind(), qPrintable(m_summary.join('\n')));
    QCOMPARE(m_server->count(), medics);
    QCOMPARE(m_server->closedConnections().size(), 2);
    const QStringList to = arrivedTo();
    QCOMPARE(QSet<QString>(to.begin(), to.end()).size(), medics);
}

void TestDeliveries::temporaryRefusalIsTriedAgain()
{
    SmtpTestServer::Options options;
    options.deferOnce = address(6);
    startServer(options);
    QVERIFY2(remind(), qPrintable(m_summary.join('\n')));
    QCOMPARE(m_server->deferred(), QStringList{address(6)});
    QCOMPARE(m_server->count(), medics);
    QCOMPARE(arrivedTo().count(address(6)), 1);
}

void TestDeliveries::slowReplyToTheDataIsSentOnce()
{
    QVERIFY(m_fx->run("DELETE FROM MedicXCert WHERE MedicNum <> 'M01'"));
    SmtpTestServer::Options options;
    options.slowData = 12;
    startServer(options);
    QVERIFY2(remind(), qPrintable(m_summary.join('\n')));
    QCOMPARE(m_server->count(), 1);
    QCOMPARE(m_fx->count("SELECT count(*) FROM ReminderLog"), 1);
    m_clock.set(QDateTime(today.addDays(1), QTime(6, 0)));
    QVERIFY(remind());
    QCOMPARE(m_server->count(), 1);
}

void TestDeliveries::noUserAddressSendsNothingAndSaysWhy()
{
    startServer(SmtpTestServer::Options());
    m_ini->setEmail(QString());
    UnattendedRun run(m_context, m_fx->db());
    QVERIFY(!run.run(m_dir.filePath("letters")));
    QCOMPARE(m_server->count(), 0);
    // Nobody is at the screen, so the settings lack it before anything starts.
    QVERIFY2(run.summary().join('\n').contains("User email"), qPrintable(run.summary().join('\n')));
}

void TestDeliveries::messageHasPlainTextBesideHtml()
{
    QVERIFY(m_fx->run("DELETE FROM MedicXCert WHERE MedicNum <> 'M01'"));
    startServer(SmtpTestServer::Options());
    m_clock.set(QDateTime(today, QTime(6, 42, 17), QTimeZone::utc()));
    QVERIFY2(remind(), qPrintable(m_summary.join('\n')));
    const SmtpTestServer::Mail mail = m_server->messages().value(0);
    QVERIFY2(mail.defects().isEmpty(), qPrintable(mail.defects().join(", ")));
    QCOMPARE(mail.topType(), QString("multipart/alternative"));
    QCOMPARE(mail.contentType(), QString("text/html"));
    QVERIFY(mail.body().startsWith("Dear Ann:<br>"));
    QVERIFY2(mail.plainBody().startsWith("Dear Ann:\r\nOur records show:\r\n"), qPrintable(mail.plainBody()));
    QVERIFY(mail.plainBody().contains("Cert\t\tExpires"));
    QVERIFY(!mail.plainBody().contains('<'));
    // The time it went out; a host name to greet the server with, not the user id.
    QCOMPARE(mail.date(), QString("Tue, 10 Mar 2026 06:42:17 +0000"));
    QCOMPARE(mail.mailFrom(), QString("pat@example.org"));
    QVERIFY(!m_server->ehloNames().isEmpty());
    for (const QString &name : m_server->ehloNames())
        QVERIFY2(name != "pclerk" && !name.isEmpty(), qPrintable(name));
}

QTEST_GUILESS_MAIN(TestDeliveries)
#include "tst_deliveries.moc"

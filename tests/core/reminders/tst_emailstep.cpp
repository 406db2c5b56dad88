#include "EngineTest.h"
#include "Recorders.h"
#include "ReminderFixture.h"
#include "ScriptedMessageBoxes.h"
#include "SmtpTestServer.h"
#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/mail/SmtpClient.h"
#include "core/mail/SmtpSession.h"
#include "core/reminders/EmailReview.h"
#include "core/reminders/EmailStep.h"
#include "core/reminders/MedicSiteQuery.h"
#include "core/reminders/OutputSource.h"
#include "core/settings/MemorySecretStore.h"
#include "core/settings/TIniParams.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

const QDate today(2026, 3, 10);
QDateTime at(int days)
{
    return QDateTime(today.addDays(days), QTime(0, 0));
}

const QString Request = QStringLiteral("Please forward copies of your certification(s) to your Site Supervisor and "
                                       "myself as soon as possible, thank you.");

class RecordingReview final : public EmailReview
{
public:
    QList<Pending> reviewed;
    int calls = 0;
    void reviewEmails(const QList<Pending> &messages, const ReminderLog *) override
    {
        ++calls;
        reviewed = messages;
    }
};

QString table(const QStringList &rows)
{
    QString out = "<br><table><tr><td>Cert</td><td>Expires</td></tr>";
    for (const QString &row : rows)
        out += "<tr><td>" + row + "</td></tr>";
    return out + "<tr><td></td></tr></table>";
}

} // namespace

// The e-mail step end to end: the work table's e-mail rows become messages
// that a real SMTP server receives, or automation calls to the mail program.
class TestEmailStep : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void smtpSendsOneMessagePerRowOverOneConnection();
    void withoutUserAddressThereIsNoSender();
    void sixtyDaysOnlyAndTwoInOneCategory();
    void databaseValuesCannotChangeTheMarkup();
    void messagesForTheUserGoToTheWindow();
    void smtpFailuresGiveTheLine();
    void mailProgramCallsInOrder_data();
    void mailProgramCallsInOrder();
    void mailProgramErrors_data();
    void mailProgramErrors();
    void noRowsNoConnection();
    void automaticSendingTakesSmtpWhenSet();
    void composersOpenTenAtATime_data();
    void composersOpenTenAtATime();
    void siteAddresses_data();
    void siteAddresses();
    void twoCopiesSendTheirOwn();

private:
    void addNina();
    QString run(bool autoSend);

    std::unique_ptr<ReminderFixture> m_fx;
    std::unique_ptr<SmtpTestServer> m_server;
    QTemporaryDir m_dir;
    MemorySecretStore m_secrets;
    std::unique_ptr<TIniParams> m_ini;
    FixedClock m_clock{QDateTime(today, QTime(9, 0))};
    ScriptedMessageBoxes m_boxes;
    RecordingMailClient m_mail;
    RecordingReview m_review;
    std::unique_ptr<SmtpClient> m_smtp;
    AppContext m_context;
    int m_cpr = 0, m_acls = 0, m_pals = 0, m_bls = 0;
};

void TestEmailStep::init()
{
    m_fx = std::make_unique<ReminderFixture>(ReminderFixture::Engine::SQLite);
    SmtpTestServer::Options options;
    options.reject = {"refuse"};
    m_server = std::make_unique<SmtpTestServer>(options);
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
    m_ini = std::make_unique<TIniParams>(m_secrets, m_dir.filePath("medics.ini"));
    m_ini->setFirstName("Pat");
    m_ini->setLastName("Clerk");
    m_ini->setTitle("Training Officer");
    m_ini->setEmail("pat@example.org");
    m_ini->setMedicOverDue("Overdue:");
    m_ini->setMedicMsg30("Within 30 days:");
    m_ini->setMedicMsg60("Within <b>60</b> days:");
    m_ini->setMedicMsg90("Within 90 days:");
    m_ini->setMedicSalutation("Thank you.\r\n.\r\n.hidden");
    m_ini->setUseOutlook(false);
    m_ini->setSmtpServer("127.0.0.1");
    m_ini->setSmtpPort(m_server->port());
    m_ini->setSmtpUser("pclerk");
    m_boxes.clear();
    m_mail = RecordingMailClient();
    m_review = RecordingReview();
    m_smtp = std::make_unique<SmtpClient>();
    m_context = AppContext();
    m_context.setIni(*m_ini);
    m_context.setClock(m_clock);
    m_context.setBoxes(m_boxes);
    m_context.setMail(m_mail);
    m_context.setSmtp(*m_smtp);
    m_cpr = m_fx->addCert("CPR");
    m_acls = m_fx->addCert("ACLS");
    m_pals = m_fx->addCert("PALS");
    m_bls = m_fx->addCert("BLS");
}

void TestEmailStep::cleanup()
{
    QCOMPARE(m_boxes.pendingAnswers(), 0);
    m_smtp.reset();
    m_server.reset();
    m_fx.reset();
}

// Three sites, two with an address; a certification in every category but 60 days.
void TestEmailStep::addNina()
{
    const int north = m_fx->addSite("N", "north@example.org", "Sue", "Visor");
    const int south = m_fx->addSite("S", "south@example.org", "Sam", "Tee");
    m_fx->run("UPDATE Sites SET SupervisorMiddle = 'Q' WHERE SiteID = ?", {south});
    const int west = m_fx->addSite("W", QVariant(), "Wes", "Tern");
    m_fx->addMedic("M1", "Nina", QVariant(), "Novak", "nina@example.org");
    m_fx->link("M1", north, true);
    m_fx->link("M1", west, false);
    m_fx->link("M1", south, false);
    m_fx->holds("M1", m_cpr, at(-2));
    m_fx->holds("M1", m_acls, at(10));
    m_fx->holds("M1", m_bls, at(75));
}

QString TestEmailStep::run(bool autoSend)
{
    OutputSource output(m_fx->db());
    if (!output.fillOutputSource(ReminderSql(), today)) {
        QTest::qFail(qPrintable(output.lastError().description), __FILE__, __LINE__);
        return QString();
    }
    EmailStep step(m_context, m_fx->db(), m_review);
    return step.run(output.emailRows(), autoSend);
}

void TestEmailStep::smtpSendsOneMessagePerRowOverOneConnection()
{
    addNina();
    const int north = m_fx->count("SELECT SiteID FROM Sites WHERE Site = 'N'");
    m_fx->addMedic("M2", "Zo\u00eb", QVariant(), "\u00c5ngstr\u00f6m", "zoe@example.org");
    m_fx->link("M2", north, true);
    m_fx->holds("M2", m_pals, at(45));
    // A medic without an address gets a letter, not an e-mail.
    m_fx->addMedic("M3", "Lou", QVariant(), "Letter");
    m_fx->link("M3", north, true);
    m_fx->holds("M3", m_cpr, at(5));

    QCOMPARE(run(true), EmailStep::sentLine());
    QVERIFY(m_boxes.texts().isEmpty());
    QVERIFY(!m_smtp->isConnected());
    const QList<SmtpTestServer::Mail> mails = m_server->messages();
    QCOMPARE(mails.size(), 2);
    QCOMPARE(mails.at(1).peer(), mails.at(0).peer());

    const SmtpTestServer::Mail &nina = mails.at(0);
    QVERIFY2(nina.defects().isEmpty(), qPrintable(nina.defects().join(", ")));
    QCOMPARE(nina.from(), QStringList{"Pat Clerk <pat@example.org>"});
    QCOMPARE(nina.to(), QStringList{"Nina Novak <nina@example.org>"});
    // Two of three sites have an address; no middle name leaves two blanks.
    QCOMPARE(nina.cc(), (QStringList{"Sue  Visor <north@example.org>", "Sam Q Tee <south@example.org>"}));
    QCOMPARE(nina.rcptTo(), (QStringList{"nina@example.org", "north@example.org", "south@example.org"}));
    QCOMPARE(nina.mailFrom(), QString("pat@example.org"));
    QCOMPARE(nina.subject(), QString("Medic Cert Status  M1 - Nina Novak"));
    QCOMPARE(nina.contentType(), QString("text/html"));
    const QStringList lines{"Dear Nina:<br>",
                            "Our records show:",
                            "<p>Overdue:" + table({"CPR</td><td>3/8/2026"}),
                            "<p>Within 30 days:" + table({"ACLS</td><td>3/20/2026"}),
                            "",
                            "<p>Within 90 days:" + table({"BLS</td><td>5/24/2026"}),
                            "<p>" + Request,
                            "<p>Thank you.\r\n.\r\n.hidden",
                            "<p>Pat Clerk",
                            "<br>Training Officer"};
    QCOMPARE(nina.body(), lines.join("\r\n") + "\r\n");

    const SmtpTestServer::Mail &zoe = mails.at(1);
    QCOMPARE(zoe.to(), QStringList{"Zo\u00eb \u00c5ngstr\u00f6m <zoe@example.org>"});
    QCOMPARE(zoe.subject(), QString("Medic Cert Status  M2 - Zo\u00eb \u00c5ngstr\u00f6m"));
    QVERIFY(zoe.body().startsWith("Dear Zo\u00eb:<br>\r\n"));
}

void TestEmailStep::withoutUserAddressThereIsNoSender()
{
    addNina();
    m_ini->setEmail(QString());
    // Shaped like a bounce, such a message is binned by servers: nothing goes, and the line says what to fill in.
    QCOMPARE(run(true), "Emails have not been sent: " + SmtpSession::noSenderText());
    QCOMPARE(m_server->count(), 0);

    m_ini->setUseOutlook(true);
    m_ini->setSmtpServer(QString());
    QCOMPARE(run(true), EmailStep::sentLine());
    // The sites are copied; the user, without an address, is not.
    QCOMPARE(m_mail.calls.filter(QRegularExpression("^cc ")), QStringList{"cc north@example.org;south@example.org"});
}

void TestEmailStep::sixtyDaysOnlyAndTwoInOneCategory()
{
    const int north = m_fx->addSite("N", "north@example.org");
    m_fx->addMedic("M1", "Ann", QVariant(), "Adams", "ann@example.org");
    m_fx->link("M1", north, true);
    m_fx->holds("M1", m_pals, at(45));
    m_fx->addMedic("M2", "Bob", "J", "Brown", "bob@example.org");
    m_fx->link("M2", north, true);
    m_fx->holds("M2", m_acls, at(12));
    m_fx->holds("M2", m_cpr, at(3));

    QCOMPARE(run(true), EmailStep::sentLine());
    const QList<SmtpTestServer::Mail> mails = m_server->messages();
    QCOMPARE(mails.size(), 2);
    const QStringList ann = mails.at(0).body().split("\r\n");
    QCOMPARE(ann.value(2), QString());
    QCOMPARE(ann.value(3), QString());
    QCOMPARE(ann.value(4), "<p>Within <b>60</b> days:" + table({"PALS</td><td>4/24/2026"}));
    QCOMPARE(ann.value(5), QString());
    // Two certifications in one category: heading, two rows, one empty row.
    const QStringList bob = mails.at(1).body().split("\r\n");
    QCOMPARE(bob.value(3), "<p>Within 30 days:" + table({"ACLS</td><td>3/22/2026", "CPR</td><td>3/13/2026"}));
    QCOMPARE(mails.at(1).subject(), QString("Medic Cert Status  M2 - Bob J Brown"));

    // The mail program's plain text: one block, its heading, the list and a blank line.
    m_ini->setUseOutlook(true);
    QCOMPARE(run(false), EmailStep::createdLine());
    const QStringList bodies = m_mail.calls.filter(QRegularExpression("^body "));
    QCOMPARE(bodies.size(), 2);
    QCOMPARE(bodies.at(0), "body Dear Ann:\r\nOur records show:\r\nWithin <b>60</b> days:\r\nCert\t\tExpires\r\n"
                           "PALS\t\t4/24/2026\r\n\r\n"
                               + Request + "\r\nThank you.\r\n.\r\n.hidden\r\nPat Clerk\r\nTraining Officer");
    QVERIFY(
        bodies.at(1).contains("Within 30 days:\r\nCert\t\tExpires\r\nACLS\t\t3/22/2026\r\nCPR\t\t3/13/2026\r\n\r\n"));
}

void TestEmailStep::databaseValuesCannotChangeTheMarkup()
{
    const int site = m_fx->addSite("N", "north@example.org", "Sue", "<b>Boss</b>");
    m_fx->addMedic("M1", "Al <i>&amp;", QVariant(), "O'Neil & Sons", "al@example.org");
    m_fx->link("M1", site, true);
    const int odd = m_fx->addCert("<script>x</script>");
    m_fx->holds("M1", odd, at(-1));
    m_ini->setTitle("Chief & <Trainer>");
    QCOMPARE(run(true), EmailStep::sentLine());
    const SmtpTestServer::Mail mail = m_server->messages().value(0);
    const QStringList body = mail.body().split("\r\n");
    QCOMPARE(body.value(0), QString("Dear Al &lt;i&gt;&amp;amp;:<br>"));
    QCOMPARE(body.value(2), "<p>Overdue:" + table({"&lt;script&gt;x&lt;/script&gt;</td><td>3/9/2026"}));
    QCOMPARE(body.value(body.size() - 2), QString("<br>Chief &amp; &lt;Trainer&gt;"));
    // Names in the header are names, not markup: they arrive as typed.
    QCOMPARE(mail.to(), QStringList{"Al <i>&amp; O'Neil & Sons <al@example.org>"});
    QCOMPARE(mail.cc(), QStringList{"Sue  <b>Boss</b> <north@example.org>"});
}

void TestEmailStep::messagesForTheUserGoToTheWindow()
{
    addNina();
    QCOMPARE(run(false), EmailStep::createdLine());
    QCOMPARE(m_server->count(), 0);
    QCOMPARE(m_review.calls, 1);
    QCOMPARE(m_review.reviewed.size(), 1);
    const EmailReview::Pending &pending = m_review.reviewed.first();
    QCOMPARE(pending.medicNum, QString("M1"));
    QCOMPARE(pending.message.subject, QString("Medic Cert Status  M1 - Nina Novak"));
    QCOMPARE(pending.message.cc.size(), 2);
    QCOMPARE(pending.message.date, m_clock.now());
    QVERIFY(!m_smtp->isConnected());
}

void TestEmailStep::smtpFailuresGiveTheLine()
{
    addNina();
    m_fx->addMedic("M2", "Rae", QVariant(), "Fuse", "refuse@example.org");
    m_fx->link("M2", m_fx->count("SELECT SiteID FROM Sites WHERE Site = 'N'"), true);
    m_fx->holds("M2", m_cpr, at(4));
    m_fx->addMedic("M3", "Tom", QVariant(), "Third", "tom@example.org");
    m_fx->link("M3", m_fx->count("SELECT SiteID FROM Sites WHERE Site = 'N'"), true);
    m_fx->holds("M3", m_cpr, at(4));

    // The second of three is refused: the others still go, and the line names the one not reached.
    const QString line = run(true);
    QVERIFY2(line.startsWith("Emails have not all been sent: 2 of 3 went out.\r\nMedic # M2 (refuse@example.org) was "
                             "not reached: SMTP server 127.0.0.1:"),
             qPrintable(line));
    QVERIFY(line.contains("550 5.1.1 <refuse@example.org>"));
    QCOMPARE(m_server->count(), 2);
    QVERIFY(!m_smtp->isConnected());

    // No connection: nothing sent, the refusal shown, and the line says so.
    m_ini->setSmtpPort(SmtpTestServer::closedPort());
    QCOMPARE(run(true), "Emails have not been sent: " + SmtpClient::refusedText());
    QCOMPARE(m_boxes.texts(), QStringList{SmtpClient::refusedText()});
    QCOMPARE(m_server->count(), 2);
}

void TestEmailStep::mailProgramCallsInOrder_data()
{
    QTest::addColumn<bool>("autoSend");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("line");
    QTest::newRow("sent at once") << true << "send" << EmailStep::sentLine();
    QTest::newRow("opened for the user") << false << "display" << EmailStep::createdLine();
}

void TestEmailStep::mailProgramCallsInOrder()
{
    QFETCH(bool, autoSend);
    QFETCH(QString, last);
    QFETCH(QString, line);
    addNina();
    m_ini->setUseOutlook(true);
    // Without a server the mail program is the only way, for both choices.
    m_ini->setSmtpServer(QString());
    QCOMPARE(run(autoSend), line);
    QCOMPARE(m_server->count(), 0);
    QCOMPARE(m_mail.calls.size(), 10);
    QCOMPARE(m_mail.calls.mid(0, 7), (QStringList{"connect", "create", "format", "to nina@example.org",
                                                  "cc north@example.org;south@example.org", "cc pat@example.org",
                                                  "subject Medic Cert Status  M1 - Nina Novak"}));
    QVERIFY(m_mail.calls.at(7).startsWith("body Dear Nina:\r\nOur records show:\r\nOverdue:\r\nCert\t\tExpires\r\n"
                                          "CPR\t\t3/8/2026\r\n\r\nWithin 30 days:"));
    QCOMPARE(m_mail.calls.mid(8), (QStringList{last, "disconnect"}));
}

void TestEmailStep::mailProgramErrors_data()
{
    QTest::addColumn<QString>("failAt");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("calls");
    const QString ole = QStringLiteral("There was an error during creation of emails. Ole Error [refused].");
    QTest::newRow("send refused") << "send" << int(MailClient::Error::Kind::Automation) << ole << 10;
    QTest::newRow("mail program not reachable")
        << "connect" << int(MailClient::Error::Kind::System)
        << "There was an error during creation of emails. SysOleError [refused]." << 1;
    QTest::newRow("a recipient refused") << "cc north" << int(MailClient::Error::Kind::Automation) << ole << 6;
    QTest::newRow("format refused: ignored")
        << "format" << int(MailClient::Error::Kind::Automation) << EmailStep::sentLine() << 10;
    // No kind given: an empty line after the message box.
    QTest::newRow("reason unknown") << "send" << int(MailClient::Error::Kind::None) << QString() << 10;
}

void TestEmailStep::mailProgramErrors()
{
    QFETCH(QString, failAt);
    QFETCH(int, kind);
    QFETCH(QString, line);
    QFETCH(int, calls);
    addNina();
    m_ini->setUseOutlook(true);
    m_ini->setSmtpServer(QString());
    m_mail.failAt = failAt;
    m_mail.error.kind = MailClient::Error::Kind(kind);
    QCOMPARE(run(true), line);
    if (MailClient::Error::Kind(kind) == MailClient::Error::Kind::None)
        QCOMPARE(m_boxes.texts(),
                 QStringList{"There was an error during creation of emails. Reason unknown.\r\nrefused"});
    else
        QVERIFY(m_boxes.texts().isEmpty());
    // Let go of the mail program also after an error, once it was reached.
    QCOMPARE(m_mail.calls.size(), calls);
    if (failAt != "connect")
        QCOMPARE(m_mail.calls.last(), QString("disconnect"));
}

// The desktop's mail program cannot send by itself: "send automatically" goes
// by the SMTP server whenever one is set, whatever the transport setting says.
void TestEmailStep::automaticSendingTakesSmtpWhenSet()
{
    addNina();
    m_ini->setUseOutlook(true);
    QVERIFY(EmailStep::canSendAutomatically(*m_ini));
    QCOMPARE(run(true), EmailStep::sentLine());
    QVERIFY(m_mail.calls.isEmpty());
    QCOMPARE(m_server->count(), 1);
    QCOMPARE(m_server->messages().first().rcptTo().first(), QString("nina@example.org"));
    m_ini->setSmtpServer("  ");
    QVERIFY(!EmailStep::canSendAutomatically(*m_ini));
}

void TestEmailStep::composersOpenTenAtATime_data()
{
    QTest::addColumn<int>("medics");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<int>("opened");
    QTest::newRow("ten: no question") << 10 << QList<bool>{} << 10;
    QTest::newRow("twelve, the next two too") << 12 << QList<bool>{true} << 12;
    QTest::newRow("twelve, stopped after ten") << 12 << QList<bool>{false} << 10;
    QTest::newRow("twenty-one, two questions") << 21 << QList<bool>{true, true} << 21;
}

void TestEmailStep::composersOpenTenAtATime()
{
    QFETCH(int, medics);
    QFETCH(QList<bool>, answers);
    QFETCH(int, opened);
    const int site = m_fx->addSite("N", "north@example.org", "Sue", "Visor");
    for (int i = 0; i < medics; ++i) {
        const QString medic = QStringLiteral("M%1").arg(i + 10);
        m_fx->addMedic(medic, "Al", QVariant(), "Bee", medic.toLower() + "@example.org");
        m_fx->link(medic, site, true);
        m_fx->holds(medic, m_cpr, at(5));
    }
    m_ini->setUseOutlook(true);
    for (const bool yes : answers)
        yes ? m_boxes.answerYes() : m_boxes.answerNo();
    const QString line = run(false);
    QCOMPARE(m_mail.calls.count("display"), opened);
    QStringList questions;
    for (int i = 0; i < answers.size(); ++i)
        questions << QStringLiteral("%1 messages have been opened in your mail program. Open the next %2?")
                         .arg(10 * (i + 1))
                         .arg(std::min(10, medics - 10 * (i + 1)));
    QCOMPARE(m_boxes.texts(), questions);
    QCOMPARE(line, opened == medics ? EmailStep::createdLine()
                                    : QStringLiteral("Emails have been created: %1 of %2 opened in your mail program, "
                                                     "the rest not.")
                                          .arg(opened)
                                          .arg(medics));
}

void TestEmailStep::noRowsNoConnection()
{
    for (const bool outlook : {true, false}) {
        m_ini->setUseOutlook(outlook);
        EmailStep step(m_context, m_fx->db(), m_review);
        QCOMPARE(step.run({}, true), QString("No emails have not been created."));
    }
    QVERIFY(m_mail.calls.isEmpty());
    QCOMPARE(m_review.calls, 0);
    QVERIFY(m_server->ehloNames().isEmpty());
}

void TestEmailStep::siteAddresses_data()
{
    // This class's other tests run on one SQLite fixture; the site links' query is the engine-facing part.
    QTest::addColumn<ReminderFixture::Engine>("engine");
    QTest::newRow("SQLite") << ReminderFixture::Engine::SQLite;
    QTest::newRow("PostgreSQL") << ReminderFixture::Engine::PostgreSQL;
}

void TestEmailStep::siteAddresses()
{
    QFETCH(ReminderFixture::Engine, engine);
    if (engine == ReminderFixture::Engine::PostgreSQL && !TestDatabase::postgresAvailable())
        QSKIP("VANTREL_TEST_PG is not set");
    ReminderFixture fx(engine);
    const int a = fx.addSite("A", "a@example.org", "Amy", "Ames");
    const int b = fx.addSite("B", QVariant(), "Ben", "Bell");
    const int c = fx.addSite("C", "c@example.org", "Cy", "Cole");
    fx.run("UPDATE Sites SET SupervisorMiddle = 'M' WHERE SiteID = ?", {c});
    fx.addMedic("M1", "Nina", QVariant(), "Novak");
    fx.addMedic("m2", "Otto", QVariant(), "Olsen");
    fx.link("M1", c, false);
    fx.link("M1", a, true);
    fx.link("M1", b, false);
    fx.link("m2", b, true);

    MedicSiteQuery query(fx.db());
    QVERIFY2(query.reopen(), qPrintable(query.lastError().description));
    // In the query's order, by site; a site without an address is left out.
    QCOMPARE(query.siteEmails("M1"), QString("a@example.org;c@example.org"));
    QCOMPARE(query.siteEmails("m1"), QString("a@example.org;c@example.org"));
    const QList<MailMessage::Address> copies = query.supervisorCopies("M1");
    QCOMPARE(copies.size(), 2);
    QCOMPARE(copies.at(0).name, QString("Amy  Ames"));
    QCOMPARE(copies.at(1).name, QString("Cy M Cole"));
    QCOMPARE(copies.at(1).address, QString("c@example.org"));
    QCOMPARE(query.siteEmails("M2"), QString());
    QVERIFY(query.supervisorCopies("nobody").isEmpty());

    // What the query holds is what it read; reopening reads the links of now.
    fx.run("UPDATE Sites SET email = 'b@example.org' WHERE SiteID = ?", {b});
    QCOMPARE(query.siteEmails("M2"), QString());
    QVERIFY(query.reopen());
    QCOMPARE(query.siteEmails("m2"), QString("b@example.org"));
    QCOMPARE(query.siteEmails("M1"), QString("a@example.org;b@example.org;c@example.org"));
}

void TestEmailStep::twoCopiesSendTheirOwn()
{
    const int site = m_fx->addSite("N", "north@example.org");
    for (int i = 0; i < 20; ++i) {
        const QString m = QStringLiteral("M%1").arg(i, 2, 10, QLatin1Char('0'));
        m_fx->addMedic(m, "Ann", QVariant(), m, m.toLower() + "@example.org");
        m_fx->link(m, site, true);
        m_fx->holds(m, m_cpr, at(5 * i));
    }
    // Two copies whose clocks differ have different rows; each one's sender tells them apart.
    const QList<QDate> days{today, today.addDays(-40)};
    const QStringList senders{"one@example.org", "two@example.org"};
    QList<QStringList> expected;
    for (const QDate &day : days) {
        OutputSource solo(m_fx->db());
        QVERIFY(solo.fillOutputSource(ReminderSql(), day));
        QStringList subjects;
        for (const ReminderRow &row : solo.emailRows())
            subjects << "Medic Cert Status  " + row.medicNum + " - " + row.fullName;
        expected << subjects;
    }
    QCOMPARE(expected.at(0).size(), 19);
    QCOMPARE(expected.at(1).size(), 11);

    constexpr int Rounds = 3;
    QStringList lines[2];
    std::vector<std::unique_ptr<QThread>> copies;
    for (int copy = 0; copy < 2; ++copy) {
        copies.emplace_back(QThread::create([&, copy]() {
            const std::unique_ptr<TDM> dm = m_fx->openTdm();
            TIniParams ini(m_secrets, m_dir.filePath(QStringLiteral("copy%1.ini").arg(copy)));
            ini.setFirstName("Copy");
            ini.setEmail(senders.at(copy));
            ini.setUseOutlook(false);
            ini.setSmtpServer("127.0.0.1");
            ini.setSmtpPort(m_server->port());
            ScriptedMessageBoxes boxes;
            FixedClock clock(days.at(copy));
            SmtpClient smtp;
            RecordingReview review;
            AppContext context;
            context.setIni(ini);
            context.setBoxes(boxes);
            context.setClock(clock);
            context.setSmtp(smtp);
            for (int round = 0; round < Rounds; ++round) {
                OutputSource output(dm->ADOConnection());
                if (!output.fillOutputSource(ReminderSql(), days.at(copy))) {
                    lines[copy] << output.lastError().description;
                    continue;
                }
                EmailStep step(context, dm->ADOConnection(), review);
                lines[copy] << step.run(output.emailRows(), true);
            }
        }));
    }
    for (auto &t : copies)
        t->start();
    for (auto &t : copies)
        QVERIFY(t->wait(120000));
    for (int copy = 0; copy < 2; ++copy)
        QCOMPARE(lines[copy], QStringList(Rounds, EmailStep::sentLine()));

    QList<QStringList> received(2);
    for (const SmtpTestServer::Mail &mail : m_server->messages())
        received[senders.indexOf(mail.mailFrom())] << mail.subject();
    for (int copy = 0; copy < 2; ++copy) {
        QStringList want;
        for (int round = 0; round < Rounds; ++round)
            want << expected.at(copy);
        want.sort();
        received[copy].sort();
        QCOMPARE(received.at(copy), want);
    }
}

QTEST_GUILESS_MAIN(TestEmailStep)
#include "tst_emailstep.moc"

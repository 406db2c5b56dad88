#include "EngineTest.h"
#include "PdfPages.h"
#include "Recorders.h"
#include "ReminderFixture.h"
#include "ScriptedMessageBoxes.h"
#include "SmtpTestServer.h"
#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/common/Switchboard.h"
#include "core/mail/SmtpClient.h"
#include "core/reminders/EmailReview.h"
#include "core/reminders/EmailStep.h"
#include "core/reminders/GenerationRun.h"
#include "core/reminders/GenerationUi.h"
#include "core/reminders/OutputSource.h"
#include "core/reminders/ReminderLog.h"
#include "core/reminders/ReminderQuery.h"
#include "core/reminders/UnattendedMessageBoxes.h"
#include "core/reminders/UnattendedRun.h"
#include "core/reports/CapturingPrinting.h"
#include "core/settings/MemorySecretStore.h"
#include "core/settings/TIniParams.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

const QDate today(2026, 3, 10);
QDateTime at(int days)
{
    return QDateTime(today.addDays(days), QTime(0, 0));
}

class ScriptedGenerationUi final : public GenerationUi
{
public:
    std::optional<Choice> answer;
    std::optional<Choice> chooseOutput(int, int) override { return answer; }
    void setBusy(bool) override {}
    void repaintWindow() override {}
    void bringMainToFront() override {}
};

class NoReview final : public EmailReview
{
public:
    void reviewEmails(const QList<Pending> &, const ReminderLog *) override {}
};

class NoSwitchboard final : public Switchboard
{
public:
    void press(Window) override {}
    QObject *instance(Window) const override { return nullptr; }
};

void fillSettings(TIniParams &ini, int port)
{
    ini.setFirstName("Pat");
    ini.setLastName("Clerk");
    ini.setTitle("Training Officer");
    ini.setEmail("pat@example.org");
    ini.setCmpLogoFileName(QStringLiteral(VANTREL_FIXTURES) + "/../../resources/nologo.bmp");
    for (int i = 0; i < TIniParams::MessageCount; ++i)
        ini.setMessage(TIniParams::Message(i), QStringLiteral("Message %1").arg(i));
    ini.setUseOutlook(false);
    ini.setSmtpServer("127.0.0.1");
    ini.setSmtpPort(port);
    ini.setSmtpUser("pclerk");
}

} // namespace

// What the reminder log holds after runs: exactly the notices that went out.
class TestReminderLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init();
    void cleanup();

    void unattendedRunLogsWhatWentOut();
    void skipLeavesOutWhatWasRemindedInTheBand();
    void smtpDownLogsNothingAndTheNextRunSends();
    void twoUnattendedRunsAtOnceSendOnce();
    void windowRunLogsWhatWentOut_data();
    void windowRunLogsWhatWentOut();
    void windowSkipOption();

private:
    void addMedic(const QString &number, const QVariant &email, const QList<std::pair<int, int>> &certs);
    bool unattended();
    QStringList logged(const QString &where = QString()) const;
    GenerationRun::Outcome windowRun(const GenerationUi::Choice &choice);

    std::unique_ptr<ReminderFixture> m_fx;
    std::unique_ptr<SmtpTestServer> m_server;
    QTemporaryDir m_dir;
    MemorySecretStore m_secrets;
    std::unique_ptr<TIniParams> m_ini;
    FixedClock m_clock{QDateTime(today, QTime(6, 0))};
    UnattendedMessageBoxes m_boxes;
    std::unique_ptr<SmtpClient> m_smtp;
    RecordingMailClient m_mail;
    CapturingPrinting m_printing;
    NoSwitchboard m_switchboard;
    AppContext m_context;
    QStringList m_summary;
    int m_cpr = 0, m_acls = 0, m_site = 0;
};

void TestReminderLog::init()
{
    SKIP_UNAVAILABLE_ENGINE();
    m_fx = std::make_unique<ReminderFixture>(EngineTest::engine());
    SmtpTestServer::Options options;
    options.reject = {"refuse"};
    m_server = std::make_unique<SmtpTestServer>(options);
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
    m_ini = std::make_unique<TIniParams>(m_secrets, m_dir.filePath("medics.ini"));
    fillSettings(*m_ini, m_server->port());
    m_clock.set(QDateTime(today, QTime(6, 0)));
    m_boxes = UnattendedMessageBoxes();
    m_smtp = std::make_unique<SmtpClient>();
    m_mail = RecordingMailClient();
    m_printing.clear();
    m_context = AppContext();
    m_context.setIni(*m_ini);
    m_context.setClock(m_clock);
    m_context.setBoxes(m_boxes);
    m_context.setSmtp(*m_smtp);
    m_context.setMail(m_mail);
    m_context.setPrinting(m_printing);
    m_context.setSwitchboard(m_switchboard);
    m_cpr = m_fx->addCert("CPR");
    m_acls = m_fx->addCert("ACLS");
    m_site = m_fx->addSite("N", "north@example.org");
}

void TestReminderLog::cleanup()
{
    m_smtp.reset();
    m_server.reset();
    m_fx.reset();
}

void TestReminderLog::addMedic(const QString &number, const QVariant &email, const QList<std::pair<int, int>> &certs)
{
    m_fx->addMedic(number, "Ann", QVariant(), "Adams", email);
    m_fx->link(number, m_site, true);
    for (const auto &[cert, days] : certs)
        m_fx->holds(number, cert, at(days));
}

bool TestReminderLog::unattended()
{
    UnattendedRun run(m_context, m_fx->db());
    const bool ok = run.run(m_dir.filePath("letters"));
    m_summary = run.summary();
    return ok;
}

// "medic|cert|band|channel" per row, in a fixed order.
QStringList TestReminderLog::logged(const QString &where) const
{
    QSqlQuery q(m_fx->db());
    q.exec("SELECT MedicNum, CertName, Band, Channel FROM ReminderLog " + where
           + " ORDER BY MedicNum, CertName, LogID");
    QStringList out;
    while (q.next())
        out << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()}
                   .join('|');
    return out;
}

GenerationRun::Outcome TestReminderLog::windowRun(const GenerationUi::Choice &choice)
{
    ReminderQuery query(m_fx->db(), m_clock);
    if (!query.open())
        return GenerationRun::Outcome::DatabaseError;
    OutputSource output(m_fx->db());
    ScriptedGenerationUi ui;
    ui.answer = choice;
    NoReview review;
    EmailStep emails(m_context, m_fx->db(), review);
    GenerationRun generation(m_context, query, output, ui, emails);
    return generation.run();
}

void TestReminderLog::unattendedRunLogsWhatWentOut()
{
    addMedic("E1", "e1@example.org", {{m_cpr, 75}, {m_acls, -3}});
    addMedic("E2", "e2@example.org", {{m_cpr, 20}});
    // Refused by the server: sent neither, nor logged.
    addMedic("E3", "refuse@example.org", {{m_cpr, 40}});
    addMedic("L1", QVariant(), {{m_cpr, 10}, {m_acls, 120}});

    QVERIFY(!unattended());
    QCOMPARE(m_server->messages().size(), 2);
    QVERIFY2(m_summary.contains("E-mails: 2 of 3 sent by SMTP."), qPrintable(m_summary.join('\n')));
    const QString file = QDir(m_dir.filePath("letters")).absoluteFilePath(UnattendedRun::letterFileName(m_clock.now()));
    QVERIFY2(m_summary.contains(
                 QStringLiteral("Letters: 2 letters for 1 medics saved to %1.").arg(QDir::toNativeSeparators(file))),
             qPrintable(m_summary.join('\n')));
    QCOMPARE(pdfPages(file), 2);

    QCOMPARE(logged(), (QStringList{"E1|ACLS|overdue|e-mail sent by SMTP", "E1|CPR|61-90|e-mail sent by SMTP",
                                    "E2|CPR|1-30|e-mail sent by SMTP", "L1|CPR|1-30|letter saved as PDF"}));
    // The certification as it was, one run, its time and user, and who was told.
    QCOMPARE(m_fx->count("SELECT count(*) FROM ReminderLog INNER JOIN MedicXCert ON MedicXCert.MedicNum = "
                         "ReminderLog.MedicNum AND MedicXCert.CertID = ReminderLog.CertID AND MedicXCert.Expires = "
                         "ReminderLog.Expires"),
             4);
    QCOMPARE(m_fx->count("SELECT count(DISTINCT RunID) FROM ReminderLog"), 1);
    QSqlQuery q(m_fx->db());
    QVERIFY(q.exec("SELECT SentAt, UserName, Recipients FROM ReminderLog WHERE MedicNum IN ('E2', 'L1') ORDER BY "
                   "MedicNum"));
    QVERIFY(q.next());
    QCOMPARE(m_fx->dialect().fromDb(q.value(0), FieldKind::DateTime).toDateTime(), m_clock.now());
    QCOMPARE(q.value(1).toString(), QString("Pat Clerk"));
    QCOMPARE(q.value(2).toString(), QString("e2@example.org; north@example.org"));
    QVERIFY(q.next());
    QCOMPARE(q.value(2).toString(), QString("Ann Adams; Sue Visor"));
}

void TestReminderLog::skipLeavesOutWhatWasRemindedInTheBand()
{
    addMedic("E1", "e1@example.org", {{m_cpr, 75}, {m_acls, -3}});
    addMedic("E2", "e2@example.org", {{m_cpr, 20}});
    addMedic("L1", QVariant(), {{m_cpr, 10}});
    QVERIFY2(unattended(), qPrintable(m_summary.join('\n')));
    QCOMPARE(m_server->messages().size(), 2);
    const QStringList first = logged();
    QCOMPARE(first.size(), 4);

    // The same day again: everything is in the log already.
    m_clock.set(QDateTime(today, QTime(18, 0)));
    QVERIFY2(unattended(), qPrintable(m_summary.join('\n')));
    QCOMPARE(m_summary, (QStringList{"Letters: none due.", "E-mails: none due."}));
    QCOMPARE(m_server->messages().size(), 2);
    QCOMPARE(logged(), first);

    // Fifteen days on: CPR of E1 is in 31-60 now and L1's is overdue; the
    // others stay in their bands.
    m_clock.set(QDateTime(today.addDays(15), QTime(6, 0)));
    QVERIFY2(unattended(), qPrintable(m_summary.join('\n')));
    const QList<SmtpTestServer::Mail> mails = m_server->messages();
    QCOMPARE(mails.size(), 3);
    QCOMPARE(mails.last().to().value(0), QString("Ann Adams <e1@example.org>"));
    QVERIFY(mails.last().body().contains("CPR"));
    QVERIFY(!mails.last().body().contains("ACLS"));
    QStringList now = logged();
    for (const QString &row : first)
        now.removeOne(row);
    QCOMPARE(now, (QStringList{"E1|CPR|31-60|e-mail sent by SMTP", "L1|CPR|overdue|letter saved as PDF"}));

    // A renewal with a new expiry date in the same band is a new notice.
    m_fx->run("UPDATE MedicXCert SET Expires = ? WHERE MedicNum = 'E2'",
              {m_fx->dialect().toDb(at(30), FieldKind::DateTime)});
    QVERIFY2(unattended(), qPrintable(m_summary.join('\n')));
    QCOMPARE(m_server->messages().size(), 4);
}

void TestReminderLog::smtpDownLogsNothingAndTheNextRunSends()
{
    addMedic("E1", "e1@example.org", {{m_cpr, 5}});
    addMedic("E2", "e2@example.org", {{m_cpr, 50}});
    m_ini->setSmtpPort(SmtpTestServer::closedPort());
    QVERIFY(!unattended());
    QVERIFY2(m_summary.contains("E-mails: 0 of 2 sent by SMTP."), qPrintable(m_summary.join('\n')));
    QCOMPARE(logged(), QStringList());

    m_ini->setSmtpPort(m_server->port());
    QVERIFY2(unattended(), qPrintable(m_summary.join('\n')));
    QCOMPARE(m_server->messages().size(), 2);
    QCOMPARE(logged(), (QStringList{"E1|CPR|1-30|e-mail sent by SMTP", "E2|CPR|31-60|e-mail sent by SMTP"}));
}

void TestReminderLog::twoUnattendedRunsAtOnceSendOnce()
{
    for (int i = 0; i < 6; ++i)
        addMedic(QStringLiteral("E%1").arg(i), QStringLiteral("e%1@example.org").arg(i), {{m_cpr, 10 * i}});
    addMedic("L1", QVariant(), {{m_cpr, 10}});
    bool ok[2] = {false, false};
    QStringList summaries[2];
    std::vector<std::unique_ptr<QThread>> copies;
    for (int copy = 0; copy < 2; ++copy) {
        copies.emplace_back(QThread::create([&, copy]() {
            std::unique_ptr<TDM> dm;
            QSqlDatabase db;
            const QString name = QStringLiteral("copy%1").arg(copy);
            if (m_fx->engine() == ReminderFixture::Engine::SQLite) {
                dm = m_fx->openTdm();
                db = dm->ADOConnection();
            } else {
                db = m_fx->openPg(name);
            }
            {
                TIniParams ini(m_secrets, m_dir.filePath(name + ".ini"));
                fillSettings(ini, m_server->port());
                UnattendedMessageBoxes boxes;
                FixedClock clock(QDateTime(today, QTime(6, 0)));
                SmtpClient smtp;
                AppContext context;
                context.setIni(ini);
                context.setBoxes(boxes);
                context.setClock(clock);
                context.setSmtp(smtp);
                UnattendedRun run(context, db);
                ok[copy] = run.run(m_dir.filePath(name));
                summaries[copy] = run.summary();
            }
            if (!dm) {
                db.close();
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(name);
            }
        }));
    }
    for (auto &t : copies)
        t->start();
    for (auto &t : copies)
        QVERIFY(t->wait(120000));
    // The second waited for the first and found everything logged.
    QVERIFY2(ok[0] && ok[1], qPrintable(summaries[0].join('\n') + '\n' + summaries[1].join('\n')));
    QCOMPARE(m_server->messages().size(), 6);
    QCOMPARE(m_fx->count("SELECT count(*) FROM ReminderLog"), 7);
    QCOMPARE(m_fx->count("SELECT count(DISTINCT RunID) FROM ReminderLog"), 1);
    QVERIFY(summaries[0].contains("E-mails: none due.") != summaries[1].contains("E-mails: none due."));
}

void TestReminderLog::windowRunLogsWhatWentOut_data()
{
    QTest::addColumn<bool>("autoPrint");
    QTest::addColumn<bool>("printerWorks");
    QTest::addColumn<bool>("autoSend");
    QTest::addColumn<QString>("mailFailsAt"); // the mail program refuses this call
    QTest::addColumn<QStringList>("expected");
    const QString letter = "L1|CPR|1-30|letter printed";
    const QString handed = "E1|CPR|31-60|e-mail handed to the desktop mail program";
    QTest::newRow("printed, sent") << true << true << true << "" << QStringList{handed, letter};
    QTest::newRow("printed, shown to the user") << true << true << false << "" << QStringList{handed, letter};
    QTest::newRow("printer refuses, mail program refuses") << true << false << false << "display" << QStringList();
    // The preview cannot tell whether the user printed.
    QTest::newRow("preview, sending fails") << false << true << true << "send" << QStringList();
}

void TestReminderLog::windowRunLogsWhatWentOut()
{
    QFETCH(bool, autoPrint);
    QFETCH(bool, printerWorks);
    QFETCH(bool, autoSend);
    QFETCH(QString, mailFailsAt);
    QFETCH(QStringList, expected);
    m_ini->setUseOutlook(true);
    // No server: the mail program is the way, also for "send automatically".
    m_ini->setSmtpServer(QString());
    m_printing.printSucceeds = printerWorks;
    m_mail.failAt = mailFailsAt;
    addMedic("E1", "e1@example.org", {{m_cpr, 45}});
    addMedic("L1", QVariant(), {{m_cpr, 10}});
    QCOMPARE(windowRun({autoPrint, autoSend, false}), GenerationRun::Outcome::Done);
    QCOMPARE(logged(), expected);
}

void TestReminderLog::windowSkipOption()
{
    addMedic("L1", QVariant(), {{m_cpr, 10}, {m_acls, 70}});
    addMedic("L2", QVariant(), {{m_cpr, 62}});
    const GenerationUi::Choice print{true, false, false};
    GenerationUi::Choice skipping = print;
    skipping.skipReminded = true;
    QCOMPARE(windowRun(skipping), GenerationRun::Outcome::Done);
    QCOMPARE(logged().size(), 3);
    QCOMPARE(m_printing.printed.size(), 1);

    // Off, the option changes nothing: the same letters again.
    QCOMPARE(windowRun(print), GenerationRun::Outcome::Done);
    QCOMPARE(m_printing.printed.size(), 2);
    QCOMPARE(logged().size(), 6);

    QCOMPARE(windowRun(skipping), GenerationRun::Outcome::Done);
    QCOMPARE(m_printing.printed.size(), 2);
    QCOMPARE(m_boxes.texts().last(), GenerationRun::noLettersLine() + "\n\r\n\r" + EmailStep::noEmailsLine());

    // L2's CPR moves from 61-90 into 31-60: only it is due again.
    m_clock.set(QDateTime(today.addDays(5), QTime(6, 0)));
    QCOMPARE(windowRun(skipping), GenerationRun::Outcome::Done);
    QCOMPARE(m_printing.printed.size(), 3);
    QCOMPARE(logged("WHERE Band = '31-60'"), QStringList{"L2|CPR|31-60|letter printed"});
    QCOMPARE(logged().size(), 7);
}

QTEST_MAIN(TestReminderLog)
#include "tst_reminderlog.moc"

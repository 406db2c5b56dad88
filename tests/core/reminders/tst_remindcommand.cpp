#include "ScriptedMessageBoxes.h"
#include "SmtpTestServer.h"
#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/data/Dialect.h"
#include "core/data/TDM.h"
#include "core/mail/SmtpClient.h"
#include "core/reminders/RemindCommand.h"
#include "core/reminders/UnattendedRun.h"
#include "core/settings/MemorySecretStore.h"
#include "core/settings/TIniParams.h"

#include <QDir>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

namespace {
const QDate today(2026, 3, 10);
}

// `medic --remind` as the timer starts it: the database of the working
// folder, the summary on standard output and the exit code.
class TestRemindCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void runsAndReports();
    void programRunsWithoutADisplay();

private:
    int remind(QStringList *lines);

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<SmtpTestServer> m_server;
    MemorySecretStore m_secrets;
    std::unique_ptr<TIniParams> m_ini;
    FixedClock m_clock{QDateTime(today, QTime(6, 0))};
    std::unique_ptr<SmtpClient> m_smtp;
    AppContext m_context;
};

void TestRemindCommand::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_server = std::make_unique<SmtpTestServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
    m_ini = std::make_unique<TIniParams>(m_secrets, m_folder->filePath("medics.ini"));
    m_ini->setFirstName("Pat");
    m_ini->setLastName("Clerk");
    m_ini->setEmail("pat@example.org");
    m_ini->setCmpLogoFileName(QStringLiteral(VANTREL_FIXTURES) + "/../../resources/nologo.bmp");
    for (int i = 0; i < TIniParams::MessageCount; ++i)
        m_ini->setMessage(TIniParams::Message(i), QStringLiteral("Message %1").arg(i));
    m_ini->setUseOutlook(true); // the unattended run sends over SMTP all the same
    m_ini->setSmtpServer("127.0.0.1");
    m_ini->setSmtpPort(m_server->port());
    m_ini->setSmtpUser("pclerk");
    m_ini->setLetterFolder("letters");
    m_smtp = std::make_unique<SmtpClient>();
    m_context = AppContext();
    m_context.setIni(*m_ini);
    m_context.setClock(m_clock);
    m_context.setSmtp(*m_smtp);

    const auto [user, password] = TDM::workgroupLogin(m_ini->workgroupKey());
    QString error;
    QVERIFY2(TDM::createDatabase(m_folder->path(), user, password, &error), qPrintable(error));
    TDM dm;
    QVERIFY2(dm.open(user, password, m_folder->path()), qPrintable(dm.openError()));
    const Dialect &dialect = Dialect::forDatabase(dm.ADOConnection());
    QSqlQuery q(dm.ADOConnection());
    const QVariant due = dialect.toDb(QDateTime(today.addDays(20), QTime(0, 0)), FieldKind::DateTime);
    for (const QString &sql :
         {QStringLiteral("INSERT INTO Certs (CertName, CertFull, RenewalCycle) VALUES ('CPR', 'CPR', 2)"),
          QStringLiteral(
              "INSERT INTO Sites (Site, SupervisorFirst, SupervisorLast, email) VALUES ('N', 'Sue', 'Visor', "
              "'north@example.org')"),
          QStringLiteral("INSERT INTO Medics (MedicNum, FIRSTNAME, LASTNAME, email) VALUES ('E1', 'Ann', 'Adams', "
                         "'e1@example.org')"),
          QStringLiteral("INSERT INTO Medics (MedicNum, FIRSTNAME, LASTNAME) VALUES ('L1', 'Lee', 'Long')")})
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    for (const QString medic : {"E1", "L1"}) {
        QVERIFY(q.prepare("INSERT INTO MedicXSite (MedicNum, SiteID, main) SELECT ?, SiteID, ? FROM Sites"));
        q.addBindValue(medic);
        q.addBindValue(dialect.toDb(true, FieldKind::YesNo));
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        QVERIFY(q.prepare("INSERT INTO MedicXCert (MedicNum, CertID, Expires) SELECT ?, CertID, ? FROM Certs"));
        q.addBindValue(medic);
        q.addBindValue(due);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
}

void TestRemindCommand::cleanup()
{
    m_smtp.reset();
    m_server.reset();
}

int TestRemindCommand::remind(QStringList *lines)
{
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    const int code = RemindCommand::run(m_context, m_folder->path(), outStream, errStream);
    *lines = out.split('\n', Qt::SkipEmptyParts);
    return code;
}

void TestRemindCommand::runsAndReports()
{
    QStringList lines;
    const QString pdf
        = QDir(m_folder->filePath("letters")).absoluteFilePath(UnattendedRun::letterFileName(m_clock.now()));
    QCOMPARE(remind(&lines), int(RemindCommand::AllWentOut));
    QCOMPARE(
        lines,
        (QStringList{QStringLiteral("Letters: 2 letters for 1 medics saved to %1.").arg(QDir::toNativeSeparators(pdf)),
                     "E-mails: 1 of 1 sent by SMTP."}));
    QVERIFY(QFile::exists(pdf));
    QCOMPARE(m_server->messages().size(), 1);

    // The next morning nothing is new: nothing goes out, and that is success.
    m_clock.set(QDateTime(today.addDays(1), QTime(6, 0)));
    QCOMPARE(remind(&lines), int(RemindCommand::AllWentOut));
    QCOMPARE(lines, (QStringList{"Letters: none due.", "E-mails: none due."}));
    QCOMPARE(m_server->messages().size(), 1);

    // Overdue now, with the SMTP server down: the run says so, and the next one sends.
    m_ini->setSmtpPort(SmtpTestServer::closedPort());
    m_clock.set(QDateTime(today.addDays(25), QTime(6, 0)));
    QCOMPARE(remind(&lines), int(RemindCommand::NotAllWentOut));
    QVERIFY2(lines.contains("E-mails: 0 of 1 sent by SMTP."), qPrintable(lines.join('\n')));
    m_ini->setSmtpPort(m_server->port());
    QCOMPARE(remind(&lines), int(RemindCommand::AllWentOut));
    QCOMPARE(lines, (QStringList{"Letters: none due.", "E-mails: 1 of 1 sent by SMTP."}));
    QCOMPARE(m_server->messages().size(), 2);

    // Settings a run cannot do without: nothing goes out.
    m_ini->setMessage(TIniParams::Message(1), QString());
    m_ini->setSmtpServer(QString());
    m_clock.set(QDateTime(today.addDays(60), QTime(6, 0)));
    QCOMPARE(remind(&lines), int(RemindCommand::NotStarted));
    QCOMPARE(lines, QStringList{"Reminders: not started, the settings lack: medic expires in 30 days message, SMTP "
                                "server address"});
    QCOMPARE(m_server->messages().size(), 2);

    // No database in the folder: a clear line and its own code.
    QTemporaryDir empty;
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    QCOMPARE(RemindCommand::run(m_context, empty.path(), outStream, errStream), int(RemindCommand::NotStarted));
    QVERIFY2(out.startsWith("Reminders: not started, the database could not be opened: "), qPrintable(out));
}

void TestRemindCommand::programRunsWithoutADisplay()
{
    QTemporaryDir empty;
    QProcess medic;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    medic.setProcessEnvironment(env);
    medic.setWorkingDirectory(empty.path());
    medic.start(QStringLiteral(VANTREL_BIN_DIR) + "/medic", {"--remind"});
    QVERIFY(medic.waitForFinished(60000));
    QCOMPARE(medic.exitStatus(), QProcess::NormalExit);
    const QString out = QString::fromLocal8Bit(medic.readAllStandardOutput());
    QCOMPARE(medic.exitCode(), int(RemindCommand::NotStarted));
    QVERIFY2(out.startsWith("Reminders: not started, the database could not be opened: "),
             qPrintable(out + medic.readAllStandardError()));
}

QTEST_MAIN(TestRemindCommand)
#include "tst_remindcommand.moc"

// `medic --remind` and `medic --set-smtp-password` as separate processes, the
// way the package's launcher and a systemd timer start them: settings found
// where the window keeps them, a password without a keyring, and a run killed
// or stopped in the middle.
#include "ReminderFixture.h"
#include "SmtpTestServer.h"
#include "core/reminders/RemindCommand.h"
#include "core/settings/MemorySecretStore.h"
#include "core/settings/TIniParams.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int medics = 12;
const QString smtpUser = QStringLiteral("clerk");
const QString smtpPassword = QStringLiteral("s3cret pass");

} // namespace

class TestRemindProcess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void launcherFindsTheWindowsSettings();
    void passwordFromStandardInputReachesAuthWithoutAKeyring();
    void stoppedOrKilledRunSendsTheRestNextTime_data();
    void stoppedOrKilledRunSendsTheRestNextTime();

private:
    void writeSettings(int port, bool login);
    QProcess *start(const QStringList &arguments);
    int finish(QProcess *process, QString *out = nullptr);
    int logged() const;

    // A program folder that holds no settings, as the package's does.
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_program, m_data, m_config;
    std::unique_ptr<ReminderFixture> m_fx;
    std::unique_ptr<SmtpTestServer> m_server;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

void TestRemindProcess::init()
{
    // Beside the build's own program, so it can be linked instead of copied.
    m_root = std::make_unique<QTemporaryDir>(QStringLiteral(VANTREL_BIN_DIR) + "/../remind-XXXXXX");
    QVERIFY(m_root->isValid());
    m_program = m_root->filePath("opt");
    m_data = m_root->filePath("home/.local/share/Vantrel");
    m_config = m_root->filePath("home/.config");
    QVERIFY(QDir().mkpath(m_program + "/seed") && QDir().mkpath(m_data) && QDir().mkpath(m_config));
    const QByteArray medic = QFile::encodeName(QStringLiteral(VANTREL_BIN_DIR) + "/medic");
    if (::link(medic.constData(), QFile::encodeName(m_program + "/medic").constData()) != 0)
        QVERIFY(QFile::copy(QStringLiteral(VANTREL_BIN_DIR) + "/medic", m_program + "/medic"));
    // The launcher as installed, with this program folder.
    QFile in(QStringLiteral(VANTREL_FIXTURES) + "/../../resources/app/vantrel.in");
    QVERIFY(in.open(QIODevice::ReadOnly));
    QFile launcher(m_program + "/vantrel");
    QVERIFY(launcher.open(QIODevice::WriteOnly));
    launcher.write(in.readAll().replace("@VANTREL_PROGRAM_FOLDER@", QFile::encodeName(m_program)));
    launcher.close();
    QVERIFY(launcher.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QFile::copy(QStringLiteral(VANTREL_FIXTURES) + "/../../resources/nologo.bmp", m_program + "/nologo.bmp");

    // The user's database, as the launcher's first start leaves it.
    QString error;
    const auto [user, password] = TDM::workgroupLogin(TIniParams::defaultWorkgroupKey());
    QVERIFY2(TDM::createDatabase(m_data, user, password, &error), qPrintable(error));
    TDM dm;
    QVERIFY2(dm.open(user, password, m_data), qPrintable(dm.openError()));
    QSqlQuery q(dm.ADOConnection());
    const Dialect &dialect = dm.dialect();
    QVERIFY(q.exec("INSERT INTO Certs (CertName, CertFull, RenewalCycle) VALUES ('CPR', 'CPR', 2)"));
    QVERIFY(q.exec("INSERT INTO Sites (Site, SupervisorFirst, SupervisorLast, email) VALUES ('N', 'Sue', 'Visor', "
                   "'north@example.org')"));
    for (int i = 1; i <= medics; ++i) {
        const QString number = QStringLiteral("M%1").arg(i, 2, 10, QLatin1Char('0'));
        QVERIFY(q.prepare("INSERT INTO Medics (MedicNum, FIRSTNAME, LASTNAME, email) VALUES (?, 'Ann', 'Adams', ?)"));
        q.addBindValue(number);
        q.addBindValue(number.toLower() + "@example.org");
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        QVERIFY(q.prepare("INSERT INTO MedicXSite (MedicNum, SiteID, main) SELECT ?, SiteID, ? FROM Sites"));
        q.addBindValue(number);
        q.addBindValue(dialect.toDb(true, FieldKind::YesNo));
        QVERIFY(q.exec());
        QVERIFY(q.prepare("INSERT INTO MedicXCert (MedicNum, CertID, Expires) SELECT ?, CertID, ? FROM Certs"));
        q.addBindValue(number);
        q.addBindValue(dialect.toDb(QDateTime(QDate::currentDate().addDays(20), QTime(0, 0)), FieldKind::DateTime));
        QVERIFY(q.exec());
    }
}

void TestRemindProcess::cleanup()
{
    for (auto &p : m_processes) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(10000);
        }
    }
    m_processes.clear();
    m_server.reset();
    m_root.reset();
}

void TestRemindProcess::writeSettings(int port, bool login)
{
    // Where the window of a package installation writes them.
    QDir().mkpath(m_config + "/Vantrel");
    MemorySecretStore secrets;
    TIniParams ini(secrets, m_config + "/Vantrel/medics.ini");
    ini.setFirstName("Pat");
    ini.setLastName("Clerk");
    ini.setEmail("pat@example.org");
    for (int i = 0; i < TIniParams::MessageCount; ++i)
        ini.setMessage(TIniParams::Message(i), QStringLiteral("Message %1").arg(i));
    ini.setUseOutlook(false);
    ini.setSmtpServer("127.0.0.1");
    ini.setSmtpPort(port);
    ini.setSmtpUser(login ? smtpUser : QStringLiteral("pclerk"));
    ini.setSmtpSecurity(login ? "none" : "starttls-if-offered");
    ini.setRememberPassword(login);
    QVERIFY(ini.save());
}

QProcess *TestRemindProcess::start(const QStringList &arguments)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A timer's session: no display and no keyring service.
    for (const QString name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS",
                               "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        env.remove(name);
    env.insert("HOME", m_root->filePath("home"));
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    process->setProcessEnvironment(env);
    process->setWorkingDirectory(m_root->path());
    process->start("/bin/sh", QStringList{m_program + "/vantrel"} + arguments);
    m_processes.push_back(std::move(process));
    return m_processes.back().get();
}

int TestRemindProcess::finish(QProcess *process, QString *out)
{
    if (!process->waitForFinished(120000))
        return -1;
    if (out)
        *out = QString::fromLocal8Bit(process->readAllStandardOutput() + process->readAllStandardError());
    return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -process->exitStatus();
}

int TestRemindProcess::logged() const
{
    const auto [user, password] = TDM::workgroupLogin(TIniParams::defaultWorkgroupKey());
    TDM dm;
    if (!dm.open(user, password, m_data))
        return -1;
    QSqlQuery q(dm.ADOConnection());
    return q.exec("SELECT count(DISTINCT MedicNum) FROM ReminderLog") && q.next() ? q.value(0).toInt() : -1;
}

void TestRemindProcess::launcherFindsTheWindowsSettings()
{
    m_server = std::make_unique<SmtpTestServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
    writeSettings(m_server->port(), false);
    QString out;
    const int code = finish(start({"--remind"}), &out);
    QVERIFY2(code == int(RemindCommand::AllWentOut), qPrintable(out));
    QVERIFY2(out.contains("E-mails: 12 of 12 sent by SMTP."), qPrintable(out));
    QCOMPARE(m_server->count(), medics);
    // Nothing was read from or put beside the program.
    QVERIFY(!QFile::exists(m_program + "/medics.ini"));
}

void TestRemindProcess::passwordFromStandardInputReachesAuthWithoutAKeyring()
{
    SmtpTestServer::Options options;
    options.user = smtpUser;
    options.password = smtpPassword;
    options.authRequired = true;
    options.authWithoutTls = true;
    m_server = std::make_unique<SmtpTestServer>(options);
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
    writeSettings(m_server->port(), true);

    QProcess *set = start({"--set-smtp-password"});
    set->write((smtpPassword + "\n").toUtf8());
    set->closeWriteChannel();
    QString out;
    QCOMPARE(finish(set, &out), 0);
    const QString file = m_config + "/Vantrel/smtp-password";
    QVERIFY2(out.contains(file), qPrintable(out));
    struct stat st = {};
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0600);
    // Never in the settings file.
    QFile ini(m_config + "/Vantrel/medics.ini");
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(!ini.readAll().contains(smtpPassword.toUtf8()));

    QCOMPARE(finish(start({"--remind"}), &out), int(RemindCommand::AllWentOut));
    QCOMPARE(m_server->count(), medics);
    QVERIFY(!m_server->authAttempts().isEmpty());
    for (const QString &attempt : m_server->authAttempts())
        QCOMPARE(attempt, QString("clerk ok plain"));
}

void TestRemindProcess::stoppedOrKilledRunSendsTheRestNextTime_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("k");
    QTest::newRow("SIGTERM after 4") << int(SIGTERM) << 4;
    QTest::newRow("SIGKILL after 7") << int(SIGKILL) << 7;
}

void TestRemindProcess::stoppedOrKilledRunSendsTheRestNextTime()
{
    QFETCH(int, signal);
    QFETCH(int, k);
    SmtpTestServer::Options options;
    // Each reply to the data takes a moment, so the stop comes while a message is in flight.
    options.slowData = 0.4;
    m_server = std::make_unique<SmtpTestServer>(options);
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
    writeSettings(m_server->port(), false);
    QProcess *run = start({"--remind"});
    const QDeadlineTimer deadline(60000);
    while (m_server->count() < k && !deadline.hasExpired() && run->state() != QProcess::NotRunning)
        QTest::qWait(20);
    QCOMPARE(m_server->count(), k);
    // The launcher exec()s the program, so its process is the program's.
    QCOMPARE(::kill(pid_t(run->processId()), signal), 0);
    const int code = finish(run);
    const int sentBefore = logged();
    if (signal == SIGTERM) {
        // The message in flight was finished and logged, then the run ended.
        QCOMPARE(code, int(RemindCommand::NotAllWentOut));
        QVERIFY2(sentBefore == k || sentBefore == k + 1, qPrintable(QString::number(sentBefore)));
    } else {
        // Logged as each went: at most the message in flight is lost from the log.
        QVERIFY2(sentBefore >= k - 1 && sentBefore <= k + 1, qPrintable(QString::number(sentBefore)));
    }
    QTest::qWait(600);
    const int arrivedBefore = m_server->count();
    QVERIFY(arrivedBefore - sentBefore <= 1);

    QString out;
    QCOMPARE(finish(start({"--remind"}), &out), int(RemindCommand::AllWentOut));
    QCOMPARE(m_server->count() - arrivedBefore, medics - sentBefore);
    QCOMPARE(logged(), medics);
}

QTEST_GUILESS_MAIN(TestRemindProcess)
#include "tst_remindprocess.moc"

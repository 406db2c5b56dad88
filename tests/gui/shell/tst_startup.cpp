#include "core/data/Dialect.h"
#include "core/mail/SmtpClient.h"
#include "core/shell/ProgramPassword.h"
#include "core/shell/RightsTest.h"
#include "gui/common/DesktopMailClient.h"
#include "gui/common/QtDesktop.h"
#include "gui/common/QtFileDialogs.h"
#include "gui/reports/QtPrinting.h"
#include "gui/reports/ReportPreview.h"
#include "gui/shell/QtHelpViewer.h"
#include "gui/shell/Startup.h"
#include "gui/shell/TPasswordDlg.h"
#include "gui/shell/TfrmSwitchboard.h"

#include "EngineTest.h"
#include "ShellFixture.h"

#include <QLineEdit>
#include <QMdiArea>

// The program entry from the rights test to the event loop, and each way it ends.
class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init();
    void cleanup();

    void refusedBeforeAnythingExists_data();
    void refusedBeforeAnythingExists();
    void readOnlyDatabaseIsRefused();
    void openErrorIsShownAndEndsWithOne_data();
    void openErrorIsShownAndEndsWithOne();
    void readyOpensTheDatabaseOfTheWorkingFolder();
    void makesTheProgramsOwnServices();
    void runEndsWhenThePasswordIsCancelled();
    void runEndsWhenTheWindowIsClosed();

private:
    Startup::StandIns servicesWithIni(const QString &iniPath);

    std::unique_ptr<ShellServices> m_services;
    std::unique_ptr<TIniParams> m_ini;
};

void TestStartup::init()
{
    SKIP_UNAVAILABLE_ENGINE();
    m_services = std::make_unique<ShellServices>();
    QCoreApplication::setApplicationName("tst_startup");
}

void TestStartup::cleanup()
{
    QCOMPARE(m_services->boxes.pendingAnswers(), 0);
    m_ini.reset();
}

Startup::StandIns TestStartup::servicesWithIni(const QString &iniPath)
{
    m_ini = std::make_unique<TIniParams>(m_services->secrets, iniPath);
    return m_services->standIns(m_ini.get());
}

void TestStartup::refusedBeforeAnythingExists_data()
{
    QTest::addColumn<QString>("database");
    QTest::newRow("no database") << "";
    QTest::newRow("database is a folder") << "folder";
    QTest::newRow("other name") << "medic.mdb.bak";
}

void TestStartup::refusedBeforeAnythingExists()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::noDatabase);
    QFETCH(QString, database);
    QTemporaryDir dir;
    if (database == "folder")
        QVERIFY(QDir(dir.path()).mkdir("medic.mdb"));
    else if (!database.isEmpty())
        QVERIFY(writeFile(dir.filePath(database), "x"));

    Startup startup(dir.path(), servicesWithIni(dir.filePath("medics.ini")));
    QCOMPARE(startup.prepare(), Startup::Outcome::Refused);
    QCOMPARE(startup.exitCode(), 1);
    QCOMPARE(m_services->boxes.shown().size(), 1);
    QCOMPARE(m_services->boxes.shown().first().kind, ScriptedMessageBoxes::Kind::Inform);
    QCOMPARE(m_services->boxes.lastText(),
             QString("You do not have sufficient rights to run this program. Ask system admin for help"));
    QVERIFY(!startup.mainWindow());
    QVERIFY(!startup.dataModule());
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
    QCOMPARE(QCoreApplication::applicationName(), QString("tst_startup"));
    QCOMPARE(startup.run(), 1);
}

void TestStartup::readOnlyDatabaseIsRefused()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    ShellDatabase db(Engine::SQLite, TIniParams::defaultWorkgroupKey());
    QVERIFY(db.ok());
    QVERIFY(QFile::setPermissions(db.path("medic.mdb"), QFile::ReadOwner | QFile::ReadGroup));
    Startup startup(db.folder(), servicesWithIni(db.path("medics.ini")));
    QCOMPARE(startup.prepare(), Startup::Outcome::Refused);
    QCOMPARE(startup.exitCode(), 1);
    QCOMPARE(m_services->boxes.texts(), QStringList{RightsTest::Refusal});
    QVERIFY(!startup.mainWindow());
    QFile::setPermissions(db.path("medic.mdb"), QFile::ReadOwner | QFile::WriteOwner);
}

void TestStartup::openErrorIsShownAndEndsWithOne_data()
{
    QTest::addColumn<QString>("problem");
    QTest::newRow("no workgroup file") << "mdw";
    QTest::newRow("not a database") << "garbage";
    QTest::newRow("other login") << "key";
}

void TestStartup::openErrorIsShownAndEndsWithOne()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(QString, problem);
    ShellDatabase db(Engine::SQLite, TIniParams::defaultWorkgroupKey());
    QVERIFY(db.ok());
    if (problem == "mdw")
        QVERIFY(QFile::remove(db.path("medic.mdw")));
    if (problem == "garbage")
        QVERIFY(writeFile(db.path("medic.mdb"), QByteArray(4096, 'x')));
    const Startup::StandIns services = servicesWithIni(db.path("medics.ini"));
    if (problem == "key")
        m_ini->setWorkgroupKey("another key");

    Startup startup(db.folder(), services);
    QCOMPARE(startup.prepare(), Startup::Outcome::OpenFailed);
    QCOMPARE(startup.exitCode(), 1);
    QVERIFY(startup.mainWindow());
    QVERIFY(!startup.mainWindow()->isVisible());
    QCOMPARE(m_services->boxes.shown().size(), 1);
    QCOMPARE(m_services->boxes.shown().first().kind, ScriptedMessageBoxes::Kind::Error);
    QCOMPARE(m_services->boxes.lastText(), startup.context().dm().openError());
    QVERIFY(!m_services->boxes.lastText().isEmpty());
}

void TestStartup::readyOpensTheDatabaseOfTheWorkingFolder()
{
    const Engine engine = EngineTest::engine();
    ShellDatabase db(engine, TIniParams::defaultWorkgroupKey());
    QVERIFY(db.ok());
    QTemporaryDir programFolder;

    Startup startup(db.folder(), servicesWithIni(programFolder.filePath("medics.ini")));
    QCOMPARE(startup.prepare(), Startup::Outcome::Ready);
    QCOMPARE(startup.exitCode(), 0);
    QVERIFY(m_services->boxes.shown().isEmpty());
    QCOMPARE(QCoreApplication::applicationName(), QString("Vantrel"));
    QCOMPARE(QGuiApplication::applicationDisplayName(), QString("Vantrel"));
    // No display name of its own: Qt would append one to every caption.
    QCoreApplication::setApplicationName("renamed");
    QCOMPARE(QGuiApplication::applicationDisplayName(), QString("renamed"));
    TfrmSwitchboard *window = startup.mainWindow();
    QVERIFY(window);
    QVERIFY(!window->isVisible());
    QCOMPARE(window->pos(), QPoint(0, 0));
    QCOMPARE(&startup.context().switchboard(), static_cast<Switchboard *>(window));
    QCOMPARE(&startup.context().dm(), startup.dataModule());
    QVERIFY(startup.context().dm().isOpen());
    QCOMPARE(&startup.context().dm().dialect(),
             &Dialect::forDriver(engine == Engine::PostgreSQL ? "QPSQL" : "QSQLITE"));
    // Every stand-in is the one the windows reach.
    AppContext &context = startup.context();
    QCOMPARE(&context.ini(), m_ini.get());
    QCOMPARE(&context.boxes(), static_cast<MessageBoxes *>(&m_services->boxes));
    QCOMPARE(&context.help(), static_cast<HelpViewer *>(&m_services->help));
    QCOMPARE(&context.desktop(), static_cast<Desktop *>(&m_services->desktop));
    QCOMPARE(&context.clock(), static_cast<Clock *>(&m_services->clock));
    QCOMPARE(&context.secrets(), static_cast<SecretStore *>(&m_services->secrets));
    QCOMPARE(&context.files(), static_cast<FileDialogs *>(&m_services->files));
    QCOMPARE(&context.mail(), static_cast<MailClient *>(&m_services->mail));
    QCOMPARE(&context.printing(), static_cast<Printing *>(&m_services->printing));
}

void TestStartup::makesTheProgramsOwnServices()
{
    ShellDatabase db(Engine::SQLite, TIniParams::defaultWorkgroupKey());
    QVERIFY(db.ok());
    Startup::StandIns standIns;
    standIns.boxes = &m_services->boxes;
    // The settings read the keyring as they load: the test's own store keeps the desktop's out of it.
    standIns.secrets = &m_services->secrets;
    Startup startup(db.folder(), standIns);
    QCOMPARE(startup.prepare(), Startup::Outcome::Ready);
    AppContext &context = startup.context();
    // The settings of the program folder, loaded before the main window existed.
    QCOMPARE(context.ini().path(), TIniParams::defaultPath());
    QCOMPARE(context.ini().cmpLogoFileName(), QString("nologo.bmp"));
    QVERIFY(dynamic_cast<QtHelpViewer *>(&context.help()));
    QVERIFY(dynamic_cast<QtDesktop *>(&context.desktop()));
    QVERIFY(dynamic_cast<QtFileDialogs *>(&context.files()));
    QVERIFY(dynamic_cast<QtPrinting *>(&context.printing()));
    QVERIFY(dynamic_cast<SystemClock *>(&context.clock()));
    QVERIFY(dynamic_cast<DesktopMailClient *>(&context.mail()));
    QVERIFY(!context.smtp().isConnected());
    QCOMPARE(&context.switchboard(), static_cast<Switchboard *>(startup.mainWindow()));
    QVERIFY(m_services->boxes.shown().isEmpty());
}

void TestStartup::runEndsWhenThePasswordIsCancelled()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    ShellDatabase db(Engine::SQLite, TIniParams::defaultWorkgroupKey());
    QVERIFY(db.ok());
    {
        TDM dm;
        QVERIFY(db.open(dm));
        QVERIFY(ProgramPassword(dm.ADOConnection()).set("pw"));
    }
    Startup startup(db.folder(), servicesWithIni(db.path("medics.ini")));
    bool asked = false;
    bool shownMaximized = false;
    driveModal([&](QWidget *modal) {
        if (!qobject_cast<TPasswordDlg *>(modal))
            return true;
        asked = true;
        shownMaximized = startup.mainWindow()->isMaximized() && startup.mainWindow()->isVisible();
        QTest::keyClick(modal->findChild<QLineEdit *>("Password"), Qt::Key_Escape);
        return false;
    });
    QCOMPARE(startup.run(), 0);
    QVERIFY(asked);
    QVERIFY(shownMaximized);
    QVERIFY(startup.mainWindow()->isTerminated());
    // Ended without the close question and without writing the settings.
    QVERIFY(m_services->boxes.shown().isEmpty());
    QVERIFY(!QFileInfo::exists(db.path("medics.ini")));
}

void TestStartup::runEndsWhenTheWindowIsClosed()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    ShellDatabase db(Engine::SQLite, TIniParams::defaultWorkgroupKey());
    QVERIFY(db.ok());
    Startup startup(db.folder(), servicesWithIni(db.path("medics.ini")));
    fillEverySetting(*m_ini);
    m_services->boxes.answerYes();
    // Another top-level window (the help window) must not keep the run going.
    QWidget other;
    bool stillRunning = false;
    QTimer::singleShot(200, [&] {
        other.show();
        startup.mainWindow()->close();
    });
    QTimer::singleShot(10000, &other, [&] {
        stillRunning = true;
        other.close();
    });
    QCOMPARE(startup.run(), 0);
    QVERIFY(!stillRunning);
    QCOMPARE(m_services->boxes.texts(), QStringList{"Close application ?"});
    QVERIFY(QFileInfo::exists(db.path("medics.ini")));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"

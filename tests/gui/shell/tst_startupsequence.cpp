#include "core/shell/ProgramPassword.h"
#include "gui/shell/TPasswordDlg.h"
#include "gui/shell/TfrmSwitchboard.h"
#include "gui/shell/WindowRegistry.h"

#include "EngineTest.h"
#include "ShellFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>

using Window = Switchboard::Window;

namespace {

const QString AllMissing = QStringLiteral(
    "* User name\n\r* User email\n\r* medic over due message\n\r* medic expires in 30 days message\n\r"
    "* medic expires in 60 days message\n\r* medic expires in 90 days message\n\r* medic salutation message\n\r"
    "* supervisor over due message\n\r* supervisor expires in 30 days message\n\r"
    "* supervisor expires in 60 days message\n\r* supervisor expires in 90 days message\n\r"
    "* supervisor salutation message");

bool hasTable(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table);
}

QString storedId(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.exec("SELECT id FROM Utils");
    return q.next() ? q.value(0).toString() : QString();
}

} // namespace

// The deferred start-up on a real database: password, upgrade, medic window,
// settings question.
class TestStartupSequence : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init();
    void cleanup();

    void withoutPasswordRunsEveryStep();
    void upgradeRunsOncePerStart();
    void upgradeFailuresAreShownOnce();
    void missingSettingsQuestion_data();
    void missingSettingsQuestion();
    void questionListsOnlyWhatIsMissing();
    void passwordEntries_data();
    void passwordEntries();
    void legacyPasswordIsAcceptedAndUpgraded();

private:
    bool start(Engine engine);
    void startAndWait();
    void dropCeuTables();

    std::unique_ptr<ShellServices> m_services;
    std::unique_ptr<ShellDatabase> m_db;
    std::unique_ptr<TIniParams> m_ini;
    std::unique_ptr<TDM> m_dm;
    AppContext m_context;
    std::unique_ptr<TfrmSwitchboard> m_window;
    QStringList m_events;
};

void TestStartupSequence::init()
{
    SKIP_UNAVAILABLE_ENGINE();
    m_events.clear();
    m_services = std::make_unique<ShellServices>();
    for (Window kind : {Window::Medic, Window::Utilities}) {
        registerWindow(
            kind, {[this, kind](AppContext &context, QWidget *) -> QWidget * {
                       const bool medicOpen = context.switchboard().instance(Window::Medic);
                       m_events << (kind == Window::Medic
                                        ? QStringLiteral("medic")
                                        : QStringLiteral("utilities, medic open: %1").arg(medicOpen ? "yes" : "no"));
                       return new QLabel("window");
                   },
                   kind == Window::Medic ? 1000 : 1600, false});
    }
}

void TestStartupSequence::cleanup()
{
    m_window.reset();
    m_dm.reset();
    m_db.reset();
    WindowRegistry::unregisterWindow(Window::Medic);
    WindowRegistry::unregisterWindow(Window::Utilities);
    QCOMPARE(m_services->boxes.pendingAnswers(), 0);
}

bool TestStartupSequence::start(Engine engine)
{
    m_ini = std::make_unique<TIniParams>(m_services->secrets, QDir::temp().filePath("unused-medics.ini"));
    m_db = std::make_unique<ShellDatabase>(engine, m_ini->workgroupKey());
    if (!m_db->ok())
        return false;
    m_dm = std::make_unique<TDM>();
    if (!m_db->open(*m_dm))
        return false;
    m_context = m_services->context();
    m_context.setIni(*m_ini);
    m_context.setDm(*m_dm);
    m_window = std::make_unique<TfrmSwitchboard>(m_context);
    return true;
}

void TestStartupSequence::startAndWait()
{
    m_window->show();
    // The sequence runs from the event loop, after the show has returned.
    QVERIFY(m_events.isEmpty());
    QTRY_VERIFY(!m_events.isEmpty() || m_window->isTerminated());
    QCoreApplication::processEvents();
}

void TestStartupSequence::dropCeuTables()
{
    QSqlQuery q(m_dm->ADOConnection());
    // The documents, a later table, link to the CE records.
    for (const char *table : {"CertFiles", "MedicCEUs", "Classes", "Categories"})
        QVERIFY2(q.exec(QStringLiteral("DROP TABLE ") + table), qPrintable(q.lastError().text()));
}

void TestStartupSequence::withoutPasswordRunsEveryStep()
{
    // The program's login on a server may not make tables (the administrator
    // upgrades there), so a dropped table cannot show that the upgrade ran.
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QVERIFY(start(EngineTest::engine()));
    QVERIFY(!m_dm->isPasswordSet());
    dropCeuTables();
    fillEverySetting(*m_ini);

    startAndWait();
    QVERIFY(!m_window->isTerminated());
    QVERIFY(m_window->findChildren<TPasswordDlg *>().isEmpty());
    QVERIFY(hasTable(m_dm->ADOConnection(), "Categories"));
    QVERIFY(hasTable(m_dm->ADOConnection(), "MedicCEUs"));
    QCOMPARE(m_events, QStringList{"medic"});
    QVERIFY(m_window->instance(Window::Medic));
    QVERIFY(m_services->boxes.shown().isEmpty());
}

void TestStartupSequence::upgradeRunsOncePerStart()
{
    // The program's login on a server may not make tables (the administrator
    // upgrades there), so a dropped table cannot show that the upgrade ran.
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QVERIFY(start(EngineTest::engine()));
    fillEverySetting(*m_ini);
    startAndWait();
    QVERIFY(hasTable(m_dm->ADOConnection(), "Categories"));

    dropCeuTables();
    m_window->showMinimized();
    m_window->showNormal();
    m_window->hide();
    m_window->show();
    m_window->findChild<QPushButton *>("Button1")->click();
    QCoreApplication::processEvents();
    QVERIFY(!hasTable(m_dm->ADOConnection(), "Categories"));
    QCOMPARE(m_events, QStringList{"medic"});
}

void TestStartupSequence::upgradeFailuresAreShownOnce()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QVERIFY(start(Engine::SQLite));
    fillEverySetting(*m_ini);
    dropCeuTables();
    // A view in the way: the table cannot be created, the others can.
    QSqlQuery q(m_dm->ADOConnection());
    QVERIFY(q.exec("CREATE VIEW Categories AS SELECT 1 AS CategoryID"));

    startAndWait();
    QCOMPARE(m_services->boxes.shown().size(), 1);
    QCOMPARE(m_services->boxes.shown().first().kind, ScriptedMessageBoxes::Kind::Error);
    QVERIFY2(m_services->boxes.lastText().contains("Categories"), qPrintable(m_services->boxes.lastText()));
    QVERIFY(hasTable(m_dm->ADOConnection(), "MedicCEUs"));
    // The start goes on after the report.
    QCOMPARE(m_events, QStringList{"medic"});
}

void TestStartupSequence::missingSettingsQuestion_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("yes") << true << QStringList{"medic", "utilities, medic open: yes"};
    QTest::newRow("no") << false << QStringList{"medic"};
}

void TestStartupSequence::missingSettingsQuestion()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(bool, answer);
    QFETCH(QStringList, events);
    QVERIFY(start(Engine::SQLite));
    answer ? m_services->boxes.answerYes() : m_services->boxes.answerNo();
    startAndWait();

    QCOMPARE(m_services->boxes.shown().size(), 1);
    QCOMPARE(m_services->boxes.shown().first().kind, ScriptedMessageBoxes::Kind::Confirm);
    const QString expected = QStringLiteral("The following parameters have not been set yet.") + QChar(10) + QChar(13)
                             + AllMissing + QChar(10) + QChar(13) + QStringLiteral("Would you like to set them now?");
    QCOMPARE(m_services->boxes.lastText().toUtf8(), expected.toUtf8());
    QCOMPARE(m_events, events);
    QCOMPARE(bool(m_window->instance(Window::Utilities)), answer);
}

void TestStartupSequence::questionListsOnlyWhatIsMissing()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QVERIFY(start(Engine::SQLite));
    fillEverySetting(*m_ini);
    m_ini->setUseOutlook(false);
    m_ini->setSmtpServer("smtp.example.org");
    m_services->boxes.answerYes();
    startAndWait();
    // Only the SMTP user is missing now.
    QCOMPARE(m_services->boxes.lastText(), QStringLiteral("The following parameters have not been set yet.\n\r"
                                                          "* SMTP user id\n\rWould you like to set them now?"));
    m_window.reset();
    m_events.clear();
    m_services->boxes.clear();

    m_ini->setSmtpUser("pat");
    m_window = std::make_unique<TfrmSwitchboard>(m_context);
    startAndWait();
    QVERIFY(m_services->boxes.shown().isEmpty());
    QCOMPARE(m_events, QStringList{"medic"});
}

void TestStartupSequence::passwordEntries_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<bool>("runs");
    QTest::addColumn<int>("invalid");
    QTest::newRow("right at once") << QStringList{"Open Sesame"} << true << 0;
    QTest::newRow("three wrong then right") << QStringList{"open sesame", "x", "", "Open Sesame"} << true << 3;
    QTest::newRow("four wrong") << QStringList{"a", "b", "c", "OPEN SESAME"} << false << 4;
    QTest::newRow("cancelled") << QStringList{"<esc>"} << false << 0;
    QTest::newRow("wrong then cancelled") << QStringList{"a", "<esc>"} << false << 1;
    QTest::newRow("four wrong, none close") << QStringList{"a", "b", "c", "d"} << false << 4;
    QTest::newRow("one wrong then right") << QStringList{"x", "Open Sesame"} << true << 1;
}

void TestStartupSequence::passwordEntries()
{
    QFETCH(QStringList, typed);
    QFETCH(bool, runs);
    QFETCH(int, invalid);
    // The program's login on a server may not make tables (the administrator
    // upgrades there), so a dropped table cannot show that the upgrade ran.
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QVERIFY(start(EngineTest::engine()));
    fillEverySetting(*m_ini);
    QVERIFY(ProgramPassword(m_dm->ADOConnection()).set("Open Sesame"));
    QVERIFY(m_dm->isPasswordSet());
    dropCeuTables();

    QStringList script = typed;
    QStringList seen;
    driveModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TPasswordDlg *>(modal);
        if (!dialog)
            return true;
        auto *edit = dialog->findChild<QLineEdit *>("Password");
        seen << dialog->windowTitle() + ":" + edit->text();
        const QString next = script.takeFirst();
        if (next == "<esc>") {
            QTest::keyClick(edit, Qt::Key_Escape);
        } else {
            QTest::keyClicks(edit, next);
            QTest::keyClick(edit, Qt::Key_Return);
        }
        return !script.isEmpty();
    });
    QSignalSpy ended(m_window.get(), &TfrmSwitchboard::terminateRequested);
    m_window->show();
    QTRY_VERIFY_WITH_TIMEOUT(!m_events.isEmpty() || m_window->isTerminated(), 20000);
    QCoreApplication::processEvents();

    QVERIFY(script.isEmpty());
    QCOMPARE(m_services->boxes.texts(), QStringList(invalid, "Invalid password"));
    QCOMPARE(m_window->isTerminated(), !runs);
    QCOMPARE(ended.size(), runs ? 0 : 1);
    // Nothing after the password runs when it was not given.
    QCOMPARE(hasTable(m_dm->ADOConnection(), "Categories"), runs);
    QCOMPARE(m_events, runs ? QStringList{"medic"} : QStringList{});
    // One dialog, emptied before each new try.
    QCOMPARE(seen, QStringList(typed.size(), "Password:"));
}

void TestStartupSequence::legacyPasswordIsAcceptedAndUpgraded()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QVERIFY(start(Engine::SQLite));
    fillEverySetting(*m_ini);
    QSqlQuery q(m_dm->ADOConnection());
    QVERIFY(q.exec("UPDATE Utils SET id = '5ebe2294ecd0e0f08eab7690d2a6ee69'"));
    driveModal([](QWidget *modal) {
        auto *edit = modal->findChild<QLineEdit *>("Password");
        if (!edit)
            return true;
        QTest::keyClicks(edit, "secret");
        QTest::keyClick(edit, Qt::Key_Return);
        return false;
    });
    m_window->show();
    QTRY_VERIFY_WITH_TIMEOUT(!m_events.isEmpty() || m_window->isTerminated(), 20000);
    QCOMPARE(m_events, QStringList{"medic"});
    QVERIFY(storedId(m_dm->ADOConnection()).startsWith("$argon2id$"));
    QCOMPARE(ProgramPassword(m_dm->ADOConnection()).check("secret"), ProgramPassword::Check::Match);
}

QTEST_MAIN(TestStartupSequence)
#include "tst_startupsequence.moc"

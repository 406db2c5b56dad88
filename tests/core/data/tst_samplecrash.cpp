#include "core/data/TDM.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <functional>

#include <csignal>

// vantrel-sample stopped at any point of a run: it leaves neither a medic.mdb
// nor a medic.mdw, nor a half-made medic.mdb.new-*, and the next run in the
// same folder succeeds and removes what a killed run left in its staging
// folder.
namespace {

const QString kTool = QStringLiteral(VANTREL_BIN_DIR "/vantrel-sample");
// Large enough that a debug build fills for seconds.
const QString kLargeRun = QStringLiteral("20000");

QFileInfoList stagingFolders(const QString &folder)
{
    return QDir(folder).entryInfoList({".vantrel-sample-*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The one staging folder's entry `name`, or its first entry starting with it when name ends in '*'.
QFileInfo inStaging(const QString &folder, const QString &name)
{
    const QFileInfoList staging = stagingFolders(folder);
    if (staging.size() != 1)
        return {};
    const QFileInfoList entries = QDir(staging.first().filePath()).entryInfoList({name}, QDir::Files | QDir::Hidden);
    return entries.isEmpty() ? QFileInfo() : entries.first();
}

QStringList visible(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
}

QStringList everything(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Polls the folder while the tool runs; false when it ended first or took too long.
bool waitUntil(QProcess &tool, const std::function<bool()> &reached)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000) {
        if (reached())
            return true;
        if (tool.state() == QProcess::NotRunning)
            return false;
        QThread::usleep(200);
    }
    return false;
}

} // namespace

class TestSampleCrash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void stoppedRunLeavesNothing_data();
    void stoppedRunLeavesNothing();
    void liveRunKeepsItsStagingFolder();
};

void TestSampleCrash::initTestCase()
{
    QVERIFY2(QFileInfo(kTool).isExecutable(), "build the target vantrel-sample first");
}

void TestSampleCrash::stoppedRunLeavesNothing_data()
{
    QTest::addColumn<QString>("point");
    QTest::addColumn<int>("signal");
    QTest::newRow("kill -9 at once") << "start" << SIGKILL;
    QTest::newRow("kill -9 with the staging folder made") << "staging" << SIGKILL;
    QTest::newRow("kill -9 while the database is made") << "creating" << SIGKILL;
    QTest::newRow("kill -9 as the fill starts") << "filling" << SIGKILL;
    QTest::newRow("kill -9 deep in the fill") << "deep" << SIGKILL;
    QTest::newRow("SIGTERM in the fill") << "filling" << SIGTERM;
    QTest::newRow("SIGINT deep in the fill") << "deep" << SIGINT;
    QTest::newRow("SIGTERM while the database is made") << "creating" << SIGTERM;
}

void TestSampleCrash::stoppedRunLeavesNothing()
{
    QFETCH(QString, point);
    QFETCH(int, signal);
    QTemporaryDir dir;
    const QString folder = dir.path();
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(kTool, {"--medics", kLargeRun, "--today", "2025-06-15", "--out", folder});
    QVERIFY(tool.waitForStarted());
    std::function<bool()> reached = [] {
        return true;
    };
    if (point == "staging")
        reached = [&] {
            // Written, not only created: a kill between the two leaves a lock whose owner is unknown.
            return inStaging(folder, "owner.lock").size() > 0;
        };
    else if (point == "creating")
        reached = [&] {
            return inStaging(folder, "medic.mdb.new-*").exists();
        };
    else if (point == "filling")
        reached = [&] {
            return inStaging(folder, "medic.mdb-journal").exists();
        };
    else if (point == "deep")
        reached = [&] {
            return inStaging(folder, "medic.mdb").size() > 4 * 1024 * 1024;
        };
    QVERIFY2(waitUntil(tool, reached), qPrintable(point));
    ::kill(static_cast<pid_t>(tool.processId()), signal);
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitStatus(), QProcess::CrashExit);

    // Nothing that looks like a database, whole or half made.
    QCOMPARE(visible(folder), QStringList());
    // A stop the tool could catch cleans up its staging folder too.
    if (signal != SIGKILL)
        QCOMPARE(everything(folder), QStringList());

    QProcess next;
    next.start(kTool, {"--medics", "5", "--out", folder});
    QVERIFY(next.waitForFinished(120000));
    QVERIFY2(next.exitStatus() == QProcess::NormalExit && next.exitCode() == 0,
             qPrintable(next.readAllStandardError()));
    QCOMPARE(everything(folder), (QStringList{"medic.mdb", "medic.mdw"}));
    const auto login = TDM::workgroupLogin("Vantrel-EMS-2004");
    TDM dm;
    QVERIFY2(dm.open(login.first, login.second, folder), qPrintable(dm.openError()));
    QSqlQuery q(dm.ADOConnection());
    QVERIFY(q.exec("SELECT count(*) FROM Medics") && q.next());
    QCOMPARE(q.value(0).toInt(), 5);
}

void TestSampleCrash::liveRunKeepsItsStagingFolder()
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    QProcess slow;
    slow.start(kTool, {"--medics", kLargeRun, "--out", folder});
    QVERIFY(slow.waitForStarted());
    QVERIFY(waitUntil(slow, [&] { return inStaging(folder, "medic.mdb-journal").exists(); }));
    const QString staging = stagingFolders(folder).first().filePath();

    // A second run in the same folder finishes first and leaves the first
    // run's work alone...
    QProcess quick;
    quick.start(kTool, {"--medics", "5", "--out", folder});
    QVERIFY(quick.waitForFinished(120000));
    QCOMPARE(quick.exitCode(), 0);
    QVERIFY(QFileInfo::exists(staging));
    QCOMPARE(slow.state(), QProcess::Running);

    // ...which then finds the files there, keeps them and removes its own.
    QVERIFY(slow.waitForFinished(300000));
    QCOMPARE(slow.exitStatus(), QProcess::NormalExit);
    QCOMPARE(slow.exitCode(), 1);
    QVERIFY(QString::fromUtf8(slow.readAllStandardError()).contains("already exists"));
    QCOMPARE(everything(folder), (QStringList{"medic.mdb", "medic.mdw"}));
    const auto login = TDM::workgroupLogin("Vantrel-EMS-2004");
    TDM dm;
    QVERIFY2(dm.open(login.first, login.second, folder), qPrintable(dm.openError()));
    QSqlQuery q(dm.ADOConnection());
    QVERIFY(q.exec("SELECT count(*) FROM Medics") && q.next());
    QCOMPARE(q.value(0).toInt(), 5);
}

QTEST_GUILESS_MAIN(TestSampleCrash)
#include "tst_samplecrash.moc"

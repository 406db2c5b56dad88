#include "installer/core/CopyRun.h"

#include "FileSafety.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The installer and the package launcher in folders others may write or read.
class TestInstallSafety : public QObject
{
    Q_OBJECT

private slots:
    void plantedLinksAreReplaced_data();
    void plantedLinksAreReplaced();
    void fullDiskKeepsOldLog();
    void launcherCopiesAreOwnerOnly_data();
    void launcherCopiesAreOwnerOnly();
};

namespace {

CopyRun::Options options(const QTemporaryDir &dir)
{
    CopyRun::Options o;
    o.packageFolder = dir.filePath(QStringLiteral("package"));
    o.destination = dir.filePath(QStringLiteral("dest"));
    o.desktopShortcut = false;
    o.menuEntry = false;
    QDir().mkpath(o.packageFolder);
    QDir().mkpath(o.destination);
    for (const QString &name : CopyPlan::packageFiles())
        FileSafety::put(o.packageFolder + u'/' + name, "new " + name.toUtf8());
    return o;
}

} // namespace

void TestInstallSafety::plantedLinksAreReplaced_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("install.log") << CopyRun::LogFileName << QByteArray();
    QTest::newRow("medic.mdb") << QStringLiteral("medic.mdb") << QByteArray("new medic.mdb");
    QTest::newRow("medics.ini") << QStringLiteral("medics.ini") << QByteArray("new medics.ini");
}

void TestInstallSafety::plantedLinksAreReplaced()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, written);
    if (::geteuid() != 0)
        QSKIP("a link owned by another user needs root to make");
    QTemporaryDir dir;
    const CopyRun::Options o = options(dir);
    const QString target = dir.filePath(QStringLiteral("root-only"));
    QVERIFY(FileSafety::put(target, "root only\n"));
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
    const QString planted = o.destination + u'/' + name;
    QVERIFY(FileSafety::plantLink(target, planted, FileSafety::kOtherUser));

    CopyRun run(o);
    QSignalSpy finished(&run, &CopyRun::finished);
    run.run();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished[0][0].toBool(), true);
    QCOMPARE(FileSafety::contents(target), QByteArray("root only\n"));
    QCOMPARE(static_cast<int>(FileSafety::mode(target)), 0600);
    QVERIFY(!QFileInfo(planted).isSymLink());
    if (!written.isEmpty())
        QCOMPARE(FileSafety::contents(planted), written);
    else
        QVERIFY(FileSafety::contents(planted).contains("Click Finish"));
}

void TestInstallSafety::fullDiskKeepsOldLog()
{
    QTemporaryDir dir;
    const CopyRun::Options o = options(dir);
    const QString log = o.destination + u'/' + CopyRun::LogFileName;
    QVERIFY(FileSafety::put(log, "old log\r\n"));
    // Room for the copied files (a few bytes each), not for the whole log.
    CopyRun run(o);
    QStringList lines;
    connect(&run, &CopyRun::logged, this, [&lines](const QString &line) { lines << line; });
    {
        FileSizeLimit limit(60);
        QVERIFY(limit.isSet());
        run.run();
    }
    QCOMPARE(FileSafety::contents(log), QByteArray("old log\r\n"));
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.last(), QStringLiteral("Error during writing ") + log + QStringLiteral(": File too large"));
}

void TestInstallSafety::launcherCopiesAreOwnerOnly_data()
{
    QTest::addColumn<int>("mask");
    QTest::newRow("umask 022") << 022;
    QTest::newRow("umask 000") << 0;
}

void TestInstallSafety::launcherCopiesAreOwnerOnly()
{
    QFETCH(int, mask);
    const QString launcher = QStringLiteral(VANTREL_BIN_DIR "/../desktop/vantrel");
    QVERIFY2(QFileInfo::exists(launcher), qPrintable(launcher));
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("program"));
    QVERIFY(QDir().mkpath(program + QStringLiteral("/seed")));
    for (const QString &name : {QStringLiteral("seed/medic.mdb"), QStringLiteral("seed/medic.mdw"),
                                QStringLiteral("seed/medics.ini"), QStringLiteral("nologo.bmp")}) {
        QVERIFY(FileSafety::put(program + u'/' + name, "seed"));
        QVERIFY(QFile::setPermissions(program + u'/' + name,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    // The launcher as the package installs it, with this program folder and
    // without starting the program.
    QByteArray script = FileSafety::contents(launcher);
    script.replace(QByteArray("exec \""), QByteArray("exit 0 # \""));
    const qsizetype at = script.indexOf("program='");
    QVERIFY(at >= 0);
    const qsizetype end = script.indexOf('\n', at);
    script.replace(at, end - at, "program='" + QFile::encodeName(program) + "'");
    const QString copy = dir.filePath(QStringLiteral("vantrel"));
    QVERIFY(FileSafety::put(copy, script));

    const QString home = dir.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home));
    QProcess sh;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    sh.setProcessEnvironment(env);
    {
        UmaskScope umask(static_cast<mode_t>(mask));
        sh.start(QStringLiteral("/bin/sh"), {copy});
        QVERIFY(sh.waitForFinished(30000));
    }
    QCOMPARE(sh.exitCode(), 0);
    for (const QString &name :
         {QStringLiteral(".local/share/Vantrel/medic.mdb"), QStringLiteral(".local/share/Vantrel/medic.mdw"),
          QStringLiteral(".config/Vantrel/medics.ini")})
        QVERIFY2(FileSafety::mode(home + u'/' + name) == 0600,
                 qPrintable(name + QStringLiteral(": %1").arg(FileSafety::mode(home + u'/' + name), 0, 8)));
    QCOMPARE(static_cast<int>(FileSafety::mode(home + QStringLiteral("/.local/share/Vantrel"))), 0700);
}

QTEST_GUILESS_MAIN(TestInstallSafety)
#include "tst_installsafety.moc"

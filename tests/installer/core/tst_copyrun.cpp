#include "installer/core/CopyRun.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The copy run by itself, on the test's thread.
class TestCopyRun : public QObject
{
    Q_OBJECT

private slots:
    void failedCopyKeepsTheEarlierFile();
    void reportsInOrder();
};

namespace {
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

CopyRun::Options options(const QTemporaryDir &dir, bool upgrade)
{
    CopyRun::Options o;
    o.packageFolder = dir.filePath(QStringLiteral("package"));
    o.destination = dir.filePath(QStringLiteral("dest"));
    o.upgrade = upgrade;
    o.desktopShortcut = false;
    o.menuEntry = false;
    QDir().mkpath(o.packageFolder);
    QDir().mkpath(o.destination);
    for (const QString &name : CopyPlan::packageFiles())
        write(o.packageFolder + u'/' + name, "new " + name.toUtf8());
    return o;
}
} // namespace

void TestCopyRun::failedCopyKeepsTheEarlierFile()
{
    QTemporaryDir dir;
    const CopyRun::Options o = options(dir, true);
    for (const QString &name : CopyPlan::packageFiles())
        write(o.destination + u'/' + name, "old " + name.toUtf8());
    // A package entry that cannot be read: the copy fails after the target was opened for the new file.
    QFile::remove(o.packageFolder + QStringLiteral("/medic.qch"));
    QVERIFY(QDir().mkpath(o.packageFolder + QStringLiteral("/medic.qch")));

    CopyRun run(o);
    QSignalSpy finished(&run, &CopyRun::finished);
    run.run();

    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished[0][0].toBool(), false);
    QFile old(o.destination + QStringLiteral("/medic.qch"));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old medic.qch"));
    QFile program(o.destination + QStringLiteral("/medic"));
    QVERIFY(program.open(QIODevice::ReadOnly));
    QCOMPARE(program.readAll(), QByteArray("new medic"));
    QStringList leftovers = QDir(o.destination).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(leftovers.filter(QStringLiteral("setup-new")), QStringList());
}

void TestCopyRun::reportsInOrder()
{
    QTemporaryDir dir;
    CopyRun run(options(dir, false));
    QStringList events;
    connect(&run, &CopyRun::progressChanged, this, [&](int p) { events << QString::number(p); });
    connect(&run, &CopyRun::logged, this, [&](const QString &line) { events << line.section(u' ', 0, 0); });
    connect(&run, &CopyRun::finished, this, [&](bool ok) { events << (ok ? "ok" : "failed"); });
    run.run();
    QCOMPARE(events, (QStringList{"10", "medic", "medic.qch", "50", "nologo.bmp", "medic.mdw", "60", "medic.mdb", "90",
                                  "medics.ini", "100", "Click", "100", "ok"}));
}

QTEST_APPLESS_MAIN(TestCopyRun)
#include "tst_copyrun.moc"

#include "core/common/SaveFolder.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestSaveFolder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startsInDocumentsThenTheLastFolder();
};

void TestSaveFolder::startsInDocumentsThenTheLastFolder()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString documents = home.filePath(QStringLiteral("Papers"));
    QVERIFY(QDir().mkpath(documents));
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral(".config"))));
    QFile dirs(home.filePath(QStringLiteral(".config/user-dirs.dirs")));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    dirs.close();
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toLocal8Bit());
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), documents);

    SaveFolder folder;
    // A suggestion's own folder (the working folder) is not where the dialog opens.
    QCOMPARE(folder.startPath(QDir::current().filePath(QStringLiteral("medic.csv"))),
             QDir(documents).filePath(QStringLiteral("medic.csv")));
    folder.chosen(QString());
    QCOMPARE(folder.startPath(QStringLiteral("a.pdf")), QDir(documents).filePath(QStringLiteral("a.pdf")));

    const QString elsewhere = home.filePath(QStringLiteral("exports"));
    QVERIFY(QDir().mkpath(elsewhere));
    folder.chosen(QDir(elsewhere).filePath(QStringLiteral("medic.csv")));
    QCOMPARE(folder.startPath(QStringLiteral("Report.pdf")), QDir(elsewhere).filePath(QStringLiteral("Report.pdf")));
    // A folder that went away is no start.
    QVERIFY(QDir(elsewhere).removeRecursively());
    QCOMPARE(folder.startPath(QStringLiteral("Report.pdf")), QDir(documents).filePath(QStringLiteral("Report.pdf")));
}

QTEST_GUILESS_MAIN(TestSaveFolder)
#include "tst_savefolder.moc"

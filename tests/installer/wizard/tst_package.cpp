#include "SetupFixture.h"
#include "installer/core/CopyPlan.h"

#include <QDirIterator>
#include <QSqlDatabase>
#include <QSqlQuery>

// The package folder the build assembles, installed by the wizard from a copy of it.
class TestPackage : public QObject
{
    Q_OBJECT

private slots:
    void folderHoldsEveryFile();
    void installsFromACopy();
};

void TestPackage::folderHoldsEveryFile()
{
    QStringList expected = CopyPlan::packageFiles();
    expected << QStringLiteral("install");
    expected.sort();
    QCOMPARE(QDir(QStringLiteral(VANTREL_PACKAGE_DIR)).entryList(QDir::Files, QDir::Name), expected);
    for (const char *program : {"install", "medic"})
        QVERIFY(QFileInfo(QStringLiteral(VANTREL_PACKAGE_DIR "/") + QLatin1String(program)).isExecutable());
}

void TestPackage::installsFromACopy()
{
    SetupFixture f;
    QDir(f.package).removeRecursively();
    QDir().mkpath(f.package);
    for (const QString &name : QDir(QStringLiteral(VANTREL_PACKAGE_DIR)).entryList(QDir::Files))
        QVERIFY(QFile::copy(QStringLiteral(VANTREL_PACKAGE_DIR "/") + name, f.package + u'/' + name));
    const QString dest = f.dir.filePath(QStringLiteral("Vantrel"));
    QDir().mkpath(dest);
    SetupFrm &frm = f.open();
    QVERIFY(frm.loadLicense());
    QVERIFY(
        f.child<QPlainTextEdit>("memLicense")->toPlainText().startsWith(QLatin1String("VANTREL LICENSE AGREEMENT")));
    f.goToCopying(dest);
    f.copy();
    QCOMPARE(f.log().last(), QStringLiteral("Click Finish to end installation process"));
    QVERIFY(QFileInfo(dest + QStringLiteral("/medic")).isExecutable());

    // The seed database is an empty Vantrel database.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("seed"));
        db.setDatabaseName(dest + QStringLiteral("/medic.mdb"));
        QVERIFY(db.open());
        QVERIFY(db.tables().contains(QStringLiteral("Medics"), Qt::CaseInsensitive));
        QSqlQuery count(QStringLiteral("SELECT COUNT(*) FROM Medics"), db);
        QVERIFY(count.next());
        QCOMPARE(count.value(0).toInt(), 0);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("seed"));
}

QTEST_MAIN(TestPackage)
#include "tst_package.moc"

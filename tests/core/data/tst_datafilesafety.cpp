#include "core/data/TDM.h"
#include "core/data/WorkgroupFile.h"

#include "FileSafety.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// The database files in a folder other users may write: medic.mdw on a full
// disk, medic.mdb planted as a link.
class TestDataFileSafety : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fullDiskKeepsWorkgroupFile();
    void linkedDatabase_data();
    void linkedDatabase();
    void valueBreakingItsRuleStillOpens();
};

namespace {
const QString kUser = QStringLiteral("0123456789");
const QString kPassword = QStringLiteral("abcdefghij");
} // namespace

void TestDataFileSafety::fullDiskKeepsWorkgroupFile()
{
    QTemporaryDir dir;
    QString error;
    QVERIFY2(TDM::createDatabase(dir.path(), kUser, kPassword, &error), qPrintable(error));
    const QString path = dir.filePath(WorkgroupFile::fileName());
    const QByteArray old = FileSafety::contents(path);
    WorkgroupFile file;
    QVERIFY(file.load(path, &error));
    file.setValue(QStringLiteral("Server"), QStringLiteral("host"), QStringLiteral("db.example.org"));
    bool saved = true;
    {
        FileSizeLimit limit(5);
        QVERIFY(limit.isSet());
        saved = file.save(path, &error);
    }
    QVERIFY(!saved);
    QVERIFY2(error.contains(QLatin1String("File too large")), qPrintable(error));
    QCOMPARE(FileSafety::contents(path), old);
}

void TestDataFileSafety::linkedDatabase_data()
{
    QTest::addColumn<bool>("foreignLink");
    QTest::addColumn<bool>("foreignTarget");
    QTest::newRow("link and file the user's") << false << false;
    QTest::newRow("link of another user") << true << false;
    QTest::newRow("file of another user") << false << true;
}

void TestDataFileSafety::linkedDatabase()
{
    QFETCH(bool, foreignLink);
    QFETCH(bool, foreignTarget);
    if (::geteuid() != 0 && (foreignLink || foreignTarget))
        QSKIP("files of another user need root to make");
    QTemporaryDir dir;
    QString error;
    QVERIFY2(TDM::createDatabase(dir.path(), kUser, kPassword, &error), qPrintable(error));
    const QString path = dir.filePath(TDM::databaseFileName());
    const QString target = dir.filePath(QStringLiteral("elsewhere.mdb"));
    QVERIFY(QFile::rename(path, target));
    if (foreignTarget)
        QVERIFY(::chown(QFile::encodeName(target).constData(), FileSafety::kOtherUser, static_cast<gid_t>(-1)) == 0);
    QVERIFY(FileSafety::plantLink(target, path, foreignLink ? FileSafety::kOtherUser : ::geteuid()));
    const QByteArray before = FileSafety::contents(target);

    TDM dm;
    const bool opened = dm.open(kUser, kPassword, dir.path());
    dm.close();
    QCOMPARE(opened, !foreignLink && !foreignTarget);
    if (!opened) {
        QVERIFY2(dm.openError().contains(QDir::toNativeSeparators(path)), qPrintable(dm.openError()));
        QVERIFY2(dm.openError().contains(QLatin1String("another user")), qPrintable(dm.openError()));
        QCOMPARE(FileSafety::contents(target), before);
    }
}

void TestDataFileSafety::valueBreakingItsRuleStillOpens()
{
    QTemporaryDir dir;
    QString error;
    QVERIFY2(TDM::createDatabase(dir.path(), kUser, kPassword, &error), qPrintable(error));
    const QString path = dir.filePath(TDM::databaseFileName());
    {
        // Another tool, which does not check the columns' rules.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(path);
        QVERIFY(other.open());
        QSqlQuery q(other);
        QVERIFY(q.exec(QStringLiteral("PRAGMA ignore_check_constraints = 1")));
        QVERIFY2(q.exec(QStringLiteral("INSERT INTO Medics (MedicNum, LASTNAME, SSN4) VALUES ('1001', '%1', "
                                       "'12345678')")
                            .arg(QString(51, u'L'))),
                 qPrintable(q.lastError().text()));
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));

    TDM dm;
    QVERIFY2(dm.open(kUser, kPassword, dir.path()), qPrintable(dm.openError()));
    QStringList notices;
    QCOMPARE(dm.upgrade(&notices), QStringList());
    const QString told = notices.join(u'\n');
    QVERIFY2(told.contains(QLatin1String("Medics row 1001: SSN4 holds 8 characters, more than the 4 it allows.")),
             qPrintable(told));
    QVERIFY2(told.contains(QLatin1String("Medics row 1001: LASTNAME holds 51 characters, more than the 50 it allows.")),
             qPrintable(told));
    QSqlQuery read(dm.ADOConnection());
    QVERIFY(read.exec(QStringLiteral("SELECT SSN4 FROM Medics")) && read.next());
    QCOMPARE(read.value(0).toString(), QStringLiteral("12345678"));
}

QTEST_GUILESS_MAIN(TestDataFileSafety)
#include "tst_datafilesafety.moc"

#include "core/shell/RightsTest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

class TestRightsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writableDatabasePasses();
    void missingDatabaseFails();
    void databaseThatIsNotAFileFails();
    void readOnlyDatabaseFails();
};

namespace {
void touch(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}
} // namespace

void TestRightsTest::writableDatabasePasses()
{
    QTemporaryDir dir;
    touch(dir.filePath("medic.mdb"));
    QVERIFY(RightsTest::passes(dir.path()));
}

void TestRightsTest::missingDatabaseFails()
{
    QTemporaryDir dir;
    touch(dir.filePath("medics.ini"));
    QVERIFY(!RightsTest::passes(dir.path()));
}

void TestRightsTest::databaseThatIsNotAFileFails()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("medic.mdb"));
    QVERIFY(!RightsTest::passes(dir.path()));
}

void TestRightsTest::readOnlyDatabaseFails()
{
    if (::geteuid() == 0)
        QSKIP("Running as root: permission bits do not stop root from writing");
    QTemporaryDir dir;
    const QString path = dir.filePath("medic.mdb");
    touch(path);
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QVERIFY(!RightsTest::passes(dir.path()));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

QTEST_GUILESS_MAIN(TestRightsTest)
#include "tst_rightstest.moc"

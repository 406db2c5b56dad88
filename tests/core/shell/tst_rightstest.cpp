#include "core/data/TDM.h"
#include "core/shell/RightsTest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestRightsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writableDatabasePasses();
    void missingDatabaseFails();
    void databaseThatIsNotAFileFails();
    void readOnlyDatabaseFails();
    void writeBitsDecideForEveryUser_data();
    void writeBitsDecideForEveryUser();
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
    QTemporaryDir dir;
    const QString path = dir.filePath("medic.mdb");
    touch(path);
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QVERIFY(!RightsTest::passes(dir.path()));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

void TestRightsTest::writeBitsDecideForEveryUser_data()
{
    QTest::addColumn<int>("permissions");
    QTest::addColumn<bool>("passes");
    const int read = int(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    QTest::newRow("owner may write") << int(read | QFile::WriteOwner) << true;
    QTest::newRow("everyone may write") << int(read | QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther)
                                        << true;
    QTest::newRow("read only for all") << read << false;
    QTest::newRow("owner reads only") << int(QFile::ReadOwner) << false;
    QTest::newRow("no bits at all") << 0 << false;
}

// Also as root, who may write any file: the program and its data module agree on what is read-only.
void TestRightsTest::writeBitsDecideForEveryUser()
{
    QFETCH(int, permissions);
    QFETCH(bool, passes);
    QTemporaryDir dir;
    const QString path = dir.filePath("medic.mdb");
    touch(path);
    QVERIFY(QFile::setPermissions(path, QFile::Permissions(permissions)));
    QCOMPARE(RightsTest::passes(dir.path()), passes);
    QCOMPARE(TDM::isReadOnlyFile(path), !passes);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

QTEST_GUILESS_MAIN(TestRightsTest)
#include "tst_rightstest.moc"

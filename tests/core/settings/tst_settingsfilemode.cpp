#include "core/settings/MemorySecretStore.h"
#include "core/settings/ProfileFile.h"
#include "core/settings/TIniParams.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

int modeOf(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return static_cast<int>(st.st_mode & 07777);
}

} // namespace

// medics.ini may hold the SMTP account and the office's addresses: a new one
// gives others no rights, and a rewrite keeps whatever rights the file has.
class TestSettingsFileMode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newFileGivesOthersNoRights_data();
    void newFileGivesOthersNoRights();
    void rewriteKeepsTheFilesRights_data();
    void rewriteKeepsTheFilesRights();
};

void TestSettingsFileMode::newFileGivesOthersNoRights_data()
{
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("mode");
    QTest::newRow("usual 022") << 0022 << 0640;
    QTest::newRow("shared group 002") << 0002 << 0660;
    QTest::newRow("private 077") << 0077 << 0600;
    QTest::newRow("none 000") << 0000 << 0660;
}

void TestSettingsFileMode::newFileGivesOthersNoRights()
{
    QFETCH(int, umask);
    QFETCH(int, mode);
    QTemporaryDir dir;
    const QString path = dir.filePath("medics.ini");
    const mode_t old = ::umask(static_cast<mode_t>(umask));
    MemorySecretStore secrets;
    TIniParams ini(secrets, path);
    QString error;
    const bool saved = ini.save(&error);
    ::umask(old);
    QVERIFY2(saved, qPrintable(error));
    QCOMPARE(modeOf(path), mode);
}

void TestSettingsFileMode::rewriteKeepsTheFilesRights_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("world-readable, as the user made it") << 0644;
    QTest::newRow("group-writable") << 0660;
    QTest::newRow("private") << 0600;
}

void TestSettingsFileMode::rewriteKeepsTheFilesRights()
{
    QFETCH(int, mode);
    QTemporaryDir dir;
    const QString path = dir.filePath("medics.ini");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write("[Database]\nWorkgroupKey=abc\n") > 0);
    }
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)), 0);
    const mode_t old = ::umask(0077);
    ProfileFile file(path);
    const bool written = file.writeString("Database", "WorkgroupKey", "def");
    ::umask(old);
    QVERIFY2(written, qPrintable(file.errorString()));
    QCOMPARE(ProfileFile(path).readString("Database", "WorkgroupKey"), QString("def"));
    QCOMPARE(modeOf(path), mode);
}

QTEST_GUILESS_MAIN(TestSettingsFileMode)
#include "tst_settingsfilemode.moc"

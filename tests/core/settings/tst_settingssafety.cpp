#include "core/settings/ProfileFile.h"

#include "FileSafety.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Settings writes on a full disk, under odd umasks and through planted links.
class TestSettingsSafety : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fullDiskKeepsOldFile_data();
    void fullDiskKeepsOldFile();
    void newFileGivesOthersNothing_data();
    void newFileGivesOthersNothing();
    void foreignLinkIsNotWrittenThrough();
    void ownLinkIsFollowed();
};

void TestSettingsSafety::fullDiskKeepsOldFile_data()
{
    QTest::addColumn<int>("valueSize");
    // Small enough to sit in the write buffer until commit, and larger than it.
    QTest::newRow("buffered") << 10;
    QTest::newRow("large") << 100000;
}

void TestSettingsSafety::fullDiskKeepsOldFile()
{
    QFETCH(int, valueSize);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("medics.ini"));
    const QByteArray old = "[Database]\r\nWorkgroupKey=abc\r\n";
    QVERIFY(FileSafety::put(path, old));
    ProfileFile file(path);
    bool written = true;
    {
        FileSizeLimit limit(5);
        QVERIFY(limit.isSet());
        written = file.writeString(QStringLiteral("Emails"), QStringLiteral("Sender"), QString(valueSize, u'x'));
    }
    QVERIFY(!written);
    QVERIFY2(file.errorString().contains(QLatin1String("File too large")), qPrintable(file.errorString()));
    QVERIFY(file.errorString().contains(path));
    QCOMPARE(FileSafety::contents(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("medics.ini")});
}

void TestSettingsSafety::newFileGivesOthersNothing_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("expected");
    QTest::newRow("umask 022") << 022 << 0640;
    QTest::newRow("umask 000") << 0 << 0660;
    QTest::newRow("umask 077") << 077 << 0600;
}

void TestSettingsSafety::newFileGivesOthersNothing()
{
    QFETCH(int, mask);
    QFETCH(int, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("medics.ini"));
    {
        UmaskScope umask(static_cast<mode_t>(mask));
        QVERIFY(ProfileFile(path).writeString(QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c")));
    }
    QCOMPARE(static_cast<int>(FileSafety::mode(path)), expected);
    // A rewrite keeps the rights the owner gave the file.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    QVERIFY(ProfileFile(path).writeString(QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("d")));
    QCOMPARE(static_cast<int>(FileSafety::mode(path)), 0604);
}

void TestSettingsSafety::foreignLinkIsNotWrittenThrough()
{
    if (::geteuid() != 0)
        QSKIP("a link owned by another user needs root to make");
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("shadow"));
    const QString path = dir.filePath(QStringLiteral("medics.ini"));
    QVERIFY(FileSafety::put(target, "root only\n"));
    QVERIFY(FileSafety::plantLink(target, path, FileSafety::kOtherUser));

    ProfileFile file(path);
    QVERIFY(!file.writeString(QStringLiteral("Database"), QStringLiteral("WorkgroupKey"), QStringLiteral("x")));
    QVERIFY2(file.errorString().contains(QLatin1String("link")), qPrintable(file.errorString()));
    QVERIFY(file.errorString().contains(path));
    QCOMPARE(FileSafety::contents(target), QByteArray("root only\n"));
    QVERIFY(QFileInfo(path).isSymLink());
}

void TestSettingsSafety::ownLinkIsFollowed()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("real.ini"));
    const QString path = dir.filePath(QStringLiteral("medics.ini"));
    QVERIFY(FileSafety::put(target, "[A]\r\nb=c\r\n"));
    QVERIFY(FileSafety::plantLink(target, path, ::geteuid()));
    QVERIFY(ProfileFile(path).writeString(QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("d")));
    QCOMPARE(FileSafety::contents(target), QByteArray("[A]\r\nb=d\r\n"));
}

QTEST_GUILESS_MAIN(TestSettingsSafety)
#include "tst_settingssafety.moc"

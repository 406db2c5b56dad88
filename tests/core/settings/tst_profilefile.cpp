#include "core/settings/ProfileFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

Q_DECLARE_METATYPE(ProfileFile::Encoding)

class TestProfileFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lookup_data();
    void lookup();
    void readInt_data();
    void readInt();
    void longValuesComeBackCut();
    void writesKeepOtherLinesAndAppendInPlace();
    void lineEndsAreKept_data();
    void lineEndsAreKept();
    void otherEncodingsAndLineEndsAreRead_data();
    void otherEncodingsAndLineEndsAreRead();
    void writtenBackInItsOwnEncoding_data();
    void writtenBackInItsOwnEncoding();
    void windows1252FileIsReadAndWrittenBack();
    void characterOutsideWindows1252TurnsFileIntoUtf8();
    void utf8ByteOrderMarkIsKept();
    void binaryGarbageSurvivesAWrite();
    void lineBreakInValueCannotForgeKeys();
    void batchWritesOnlyOnCommit();
    void refusedWriteLeavesOldFile();
    void readOnlyFileIsNotReplaced();
    void unreadableFileIsNotOverwritten();

private:
    QString writeFile(const QByteArray &bytes);
    // The text in UTF-16 of either byte order; a leading U+FEFF makes the mark.
    static QByteArray utf16(const QString &text, bool bigEndian);
    static QByteArray contents(const QString &path);

    QTemporaryDir m_dir;
    int m_files = 0;
};

QString TestProfileFile::writeFile(const QByteArray &bytes)
{
    const QString path = m_dir.filePath(QStringLiteral("f%1.ini").arg(++m_files));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write test file");
    return path;
}

QByteArray TestProfileFile::utf16(const QString &text, bool bigEndian)
{
    QByteArray bytes;
    for (const QChar c : text) {
        const char high = static_cast<char>(c.unicode() >> 8);
        const char low = static_cast<char>(c.unicode() & 0xFF);
        bytes.append(bigEndian ? high : low);
        bytes.append(bigEndian ? low : high);
    }
    return bytes;
}

QByteArray TestProfileFile::contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestProfileFile::lookup_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QByteArray basic = "[User]\nFirstName=Ann\nemail=a@b.org\n[Emails]\nSmtpServer=mail\n";
    QTest::newRow("exact") << basic << "User"
                           << "FirstName"
                           << "Ann";
    QTest::newRow("section case") << basic << "uSER"
                                  << "FirstName"
                                  << "Ann";
    QTest::newRow("key case") << basic << "User"
                              << "EMAIL"
                              << "a@b.org";
    QTest::newRow("key of another section") << basic << "User"
                                            << "SmtpServer"
                                            << "(default)";
    QTest::newRow("missing section") << basic << "Files"
                                     << "FirstName"
                                     << "(default)";
    QTest::newRow("duplicate key: first wins") << QByteArray("[S]\nk=1\nK=2\n") << "S"
                                               << "k"
                                               << "1";
    QTest::newRow("duplicate section: only the first is searched") << QByteArray("[S]\na=1\n[s]\nb=2\n") << "S"
                                                                   << "b"
                                                                   << "(default)";
    QTest::newRow("blanks around names and value") << QByteArray("  [ S ]  \n\t key \t=  two words \t\n") << "S"
                                                   << "key"
                                                   << "two words";
    QTest::newRow("equals sign inside value") << QByteArray("[S]\nk=a=b\n") << "S"
                                              << "k"
                                              << "a=b";
    QTest::newRow("empty value is not the default") << QByteArray("[S]\nk=\n") << "S"
                                                    << "k"
                                                    << "";
    QTest::newRow("no sections at all") << QByteArray("k=1\nother=2\n") << "S"
                                        << "k"
                                        << "(default)";
    QTest::newRow("key before the first section") << QByteArray("k=1\n[S]\nj=2\n") << "S"
                                                  << "k"
                                                  << "(default)";
    QTest::newRow("line without equals sign") << QByteArray("[S]\nk\nk=3\n") << "S"
                                              << "k"
                                              << "3";
    QTest::newRow("comment line") << QByteArray("[S]\n;k=1\nk=2\n") << "S"
                                  << "k"
                                  << "2";
    QTest::newRow("quotes are kept") << QByteArray("[S]\nk=\"q\"\n") << "S"
                                     << "k"
                                     << "\"q\"";
    QTest::newRow("CR LF file") << QByteArray("[S]\r\nk=v\r\nj=w\r\n") << "S"
                                << "k"
                                << "v";
    QTest::newRow("header without closing bracket") << QByteArray("[S\nk=v\n") << "S"
                                                    << "k"
                                                    << "v";
    QTest::newRow("empty file") << QByteArray() << "S"
                                << "k"
                                << "(default)";
}

void TestProfileFile::lookup()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const ProfileFile profile(writeFile(file));
    QCOMPARE(profile.readString(section, key, QStringLiteral("(default)")), expected);
    QCOMPARE(profile.hasKey(section, key), expected != QStringLiteral("(default)"));
}

void TestProfileFile::readInt_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("one") << QByteArray("1") << 1;
    QTest::newRow("zero") << QByteArray("0") << 0;
    QTest::newRow("negative") << QByteArray("-1") << -1;
    QTest::newRow("blanks trimmed") << QByteArray("  7 ") << 7;
    QTest::newRow("word") << QByteArray("yes") << 42;
    QTest::newRow("trailing letters") << QByteArray("1x") << 42;
    QTest::newRow("empty") << QByteArray("") << 42;
    QTest::newRow("too large") << QByteArray("99999999999") << 42;
    QTest::newRow("decimal point") << QByteArray("1.0") << 42;
}

void TestProfileFile::readInt()
{
    QFETCH(QByteArray, value);
    QFETCH(int, expected);
    const ProfileFile profile(writeFile("[S]\nk=" + value + "\n"));
    QCOMPARE(profile.readInt("S", "k", 42), expected);
    QCOMPARE(profile.readInt("S", "missing", 42), 42);
}

void TestProfileFile::longValuesComeBackCut()
{
    const QString path = m_dir.filePath("long.ini");
    const QString value = QString(5000, u'x') + u'y';
    {
        ProfileFile profile(path);
        QVERIFY(profile.writeString("S", "k", value));
        QVERIFY(profile.writeString("S", "after", "z"));
    }
    QVERIFY(contents(path).contains("k=" + value.toLatin1() + "\n"));
    const ProfileFile again(path);
    QCOMPARE(again.readString("S", "k"), QString(2047, u'x'));
    QCOMPARE(again.readString("S", "after"), QStringLiteral("z"));

    const QString exact(2047, u'e');
    ProfileFile atLimit(writeFile("[S]\nk=" + exact.toLatin1() + "\n"));
    QCOMPARE(atLimit.readString("S", "k"), exact);
}

void TestProfileFile::writesKeepOtherLinesAndAppendInPlace()
{
    const QString path = writeFile("; header comment\n"
                                   "[User]\n"
                                   "FirstName=Ann\n"
                                   "Unknown=keep me\n"
                                   "; trailing comment\n"
                                   "\n"
                                   "[Emails]\n"
                                   "SmtpServer=old\n");
    ProfileFile profile(path);
    QVERIFY(profile.writeString("user", "firstname", "Bea"));
    QVERIFY(profile.writeString("User", "LastName", "Cole"));
    QVERIFY(profile.writeString("Emails", "SmtpUser", "bc"));
    QVERIFY(profile.writeString("Database", "WorkgroupKey", "k"));
    QCOMPARE(contents(path), QByteArray("; header comment\n"
                                        "[User]\n"
                                        "FirstName=Bea\n"
                                        "Unknown=keep me\n"
                                        "; trailing comment\n"
                                        "LastName=Cole\n"
                                        "\n"
                                        "[Emails]\n"
                                        "SmtpServer=old\n"
                                        "SmtpUser=bc\n"
                                        "[Database]\n"
                                        "WorkgroupKey=k\n"));
}

void TestProfileFile::lineEndsAreKept_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("CR LF") << QByteArray("[S]\r\na=1\r\n") << QByteArray("[S]\r\na=2\r\nb=3\r\n");
    QTest::newRow("LF") << QByteArray("[S]\na=1\n") << QByteArray("[S]\na=2\nb=3\n");
    QTest::newRow("no final line end") << QByteArray("[S]\r\na=1") << QByteArray("[S]\r\na=2\r\nb=3");
    QTest::newRow("CR only") << QByteArray("[S]\ra=1\r\r[U]\rx=1\r") << QByteArray("[S]\ra=2\rb=3\r\r[U]\rx=1\r");
    QTest::newRow("CR CR LF") << QByteArray("[S]\r\r\na=1\r\r\n") << QByteArray("[S]\r\r\na=2\r\r\nb=3\r\r\n");
    // Every line keeps its own end; new lines get the first line's.
    QTest::newRow("mixed") << QByteArray("[S]\r\nz=0\ra=1\n\r\n[U]\r")
                           << QByteArray("[S]\r\nz=0\ra=2\nb=3\r\n\r\n[U]\r");
    QTest::newRow("CR only, no final line end") << QByteArray("[S]\ra=1") << QByteArray("[S]\ra=2\rb=3");
    QTest::newRow("new file") << QByteArray() << QByteArray("[S]\na=2\nb=3\n");
}

void TestProfileFile::lineEndsAreKept()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    const QString path = before.isEmpty() ? m_dir.filePath("new-line-ends.ini") : writeFile(before);
    ProfileFile profile(path);
    QVERIFY(profile.writeString("S", "a", "2"));
    QVERIFY(profile.writeString("S", "b", "3"));
    QCOMPARE(contents(path), after);
}

void TestProfileFile::otherEncodingsAndLineEndsAreRead_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<ProfileFile::Encoding>("encoding");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("remember");

    using E = ProfileFile::Encoding;
    const QString server = QStringLiteral("m\u00E4il.\u0141\u00F3d\u017A.example \U0001F600");
    const QString utf16Text
        = QStringLiteral("\uFEFF[Emails]\r\nSmtpServer=") + server + QStringLiteral("\r\nRememberPassword=1\r\n");
    QTest::newRow("UTF-16 LE") << utf16(utf16Text, false) << E::Utf16LE << server << "1";
    QTest::newRow("UTF-16 BE") << utf16(utf16Text, true) << E::Utf16BE << server << "1";
    QTest::newRow("UTF-16 LE, odd last byte") << utf16(utf16Text, false) + '\x41' << E::Utf16LE << server << "1";
    QTest::newRow("UTF-16 BE, CR only") << utf16(QStringLiteral("\uFEFF[Emails]\rSmtpServer=a\rRememberPassword=1"),
                                                 true)
                                        << E::Utf16BE << "a"
                                        << "1";
    // Without its mark UTF-16 is 8-bit text with a NUL in every other byte.
    QTest::newRow("UTF-16 LE without a mark")
        << utf16(QStringLiteral("[Emails]\r\nRememberPassword=1\r\n"), false) << E::Utf8 << ""
        << "";
    QTest::newRow("CR only") << QByteArray("[Emails]\rSmtpServer=a\rRememberPassword=1\r") << E::Utf8 << "a"
                             << "1";
    QTest::newRow("CR CR LF") << QByteArray("[Emails]\r\r\nSmtpServer=a\r\r\nRememberPassword=1\r\r\n") << E::Utf8
                              << "a"
                              << "1";
    QTest::newRow("mixed, with blank lines")
        << QByteArray("[User]\n\r\n\r[Emails]\r\r\n\r\nSmtpServer=a\rRememberPassword=1\n\n") << E::Utf8 << "a"
        << "1";
    QTest::newRow("stray CR ends the line")
        << QByteArray("[Emails]\nSmtpServer=a\rb\nRememberPassword=1\n") << E::Utf8 << "a"
        << "1";
    QTest::newRow("UTF-8 mark, CR only") << QByteArray("\xEF\xBB\xBF[Emails]\rSmtpServer=\xC3\xA4\r") << E::Utf8
                                         << "\u00E4"
                                         << "";
    // An editor that marks a marked file; the text after the marks is Windows-1252.
    QTest::newRow("two UTF-8 marks, Windows-1252 text")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[Emails]\r\nSmtpServer=Ren\xE9\r\nRememberPassword=1\r\n")
        << E::Windows1252 << "Ren\u00E9"
        << "1";
    QTest::newRow("two UTF-16 marks") << utf16(QStringLiteral("\uFEFF\uFEFF[Emails]\nSmtpServer=a\n"), false)
                                      << E::Utf16LE << "a"
                                      << "";
}

void TestProfileFile::otherEncodingsAndLineEndsAreRead()
{
    QFETCH(QByteArray, file);
    QFETCH(ProfileFile::Encoding, encoding);
    QFETCH(QString, server);
    QFETCH(QString, remember);
    const ProfileFile profile(writeFile(file));
    QCOMPARE(profile.encoding(), encoding);
    QCOMPARE(profile.readString("Emails", "SmtpServer"), server);
    QCOMPARE(profile.readString("Emails", "RememberPassword"), remember);
    QCOMPARE(profile.readInt("Emails", "RememberPassword", 0), remember.isEmpty() ? 0 : 1);
}

void TestProfileFile::writtenBackInItsOwnEncoding_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    const QString polish = QStringLiteral("\u0141\u00F3d\u017A \U0001F600");
    for (const bool bigEndian : {false, true}) {
        const char *order = bigEndian ? "BE" : "LE";
        QTest::addRow("UTF-16 %s, CR LF", order)
            << utf16(QStringLiteral("\uFEFF[S]\r\na=1\r\n"), bigEndian) << polish
            << utf16(QStringLiteral("\uFEFF[S]\r\na=") + polish + QStringLiteral("\r\nb=3\r\n[T]\r\nc=4\r\n"),
                     bigEndian);
        QTest::addRow("UTF-16 %s, CR only without final line end", order)
            << utf16(QStringLiteral("\uFEFF[S]\ra=1"), bigEndian) << "2"
            << utf16(QStringLiteral("\uFEFF[S]\ra=2\rb=3\r[T]\rc=4"), bigEndian);
    }
    // Unpaired surrogates are kept as they were.
    QTest::newRow("UTF-16 LE, unpaired surrogates")
        << utf16(QStringLiteral("\uFEFF[S]\na=1\nz=\xD800x\xDC00\n"), false) << "2"
        << utf16(QStringLiteral("\uFEFF[S]\na=2\nz=\xD800x\xDC00\nb=3\n[T]\nc=4\n"), false);
    QTest::newRow("two UTF-8 marks, Windows-1252")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[S]\r\na=1\r\nz=\xE9\r\n") << "\u20AC"
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[S]\r\na=\x80\r\nz=\xE9\r\nb=3\r\n[T]\r\nc=4\r\n");
    QTest::newRow("UTF-8 mark, Windows-1252") << QByteArray("\xEF\xBB\xBF[S]\na=\xE9x\n") << "\u00FC"
                                              << QByteArray("\xEF\xBB\xBF[S]\na=\xFC\nb=3\n[T]\nc=4\n");
    QTest::newRow("UTF-8 mark, UTF-8") << QByteArray("\xEF\xBB\xBF[S]\ra=1\r") << "\u00FC"
                                       << QByteArray("\xEF\xBB\xBF[S]\ra=\xC3\xBC\rb=3\r[T]\rc=4\r");
    // As Windows-1252 the new value would be the bytes C3 A9, which read back as UTF-8 "é".
    QTest::newRow("Windows-1252 bytes that would read as UTF-8")
        << QByteArray("[S]\na=\xE9\n") << "\u00C3\u00A9" << QByteArray("[S]\na=\xC3\x83\xC2\xA9\nb=3\n[T]\nc=4\n");
    QTest::newRow("Windows-1252, CR CR LF") << QByteArray("[S]\r\r\na=\xE9\r\r\n") << "\u0153"
                                            << QByteArray("[S]\r\r\na=\x9C\r\r\nb=3\r\r\n[T]\r\r\nc=4\r\r\n");
}

void TestProfileFile::writtenBackInItsOwnEncoding()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    const QString path = writeFile(before);
    ProfileFile profile(path);
    QVERIFY(profile.writeString("S", "a", value));
    QVERIFY(profile.writeString("S", "b", "3"));
    QVERIFY(profile.writeString("T", "c", "4"));
    QCOMPARE(contents(path), after);

    const ProfileFile again(path);
    QCOMPARE(again.encoding(), ProfileFile(writeFile(after)).encoding());
    QCOMPARE(again.readString("S", "a"), value);
    QCOMPARE(again.readString("S", "b"), QStringLiteral("3"));
    QCOMPARE(again.readString("T", "c"), QStringLiteral("4"));
}

void TestProfileFile::windows1252FileIsReadAndWrittenBack()
{
    // "Café" and a euro sign as the Windows program wrote them.
    const QString path = writeFile("[User]\r\nFirstName=Caf\xE9\r\nPrice=\x80 5\r\n");
    ProfileFile profile(path);
    QCOMPARE(profile.encoding(), ProfileFile::Encoding::Windows1252);
    QCOMPARE(profile.lineEnd(), QStringLiteral("\r\n"));
    QCOMPARE(profile.readString("User", "FirstName"), QStringLiteral("Caf\u00E9"));
    QCOMPARE(profile.readString("User", "Price"), QStringLiteral("\u20AC 5"));
    QVERIFY(profile.writeString("User", "LastName", QStringLiteral("M\u00FCller")));
    QCOMPARE(contents(path), QByteArray("[User]\r\nFirstName=Caf\xE9\r\nPrice=\x80 5\r\nLastName=M\xFCller\r\n"));
}

void TestProfileFile::characterOutsideWindows1252TurnsFileIntoUtf8()
{
    const QString path = writeFile("[User]\nFirstName=Caf\xE9\n");
    ProfileFile profile(path);
    QVERIFY(profile.writeString("User", "LastName", QStringLiteral("\u0141ukasz")));
    QCOMPARE(contents(path), QByteArray("[User]\nFirstName=Caf\xC3\xA9\nLastName=\xC5\x81ukasz\n"));
    const ProfileFile again(path);
    QCOMPARE(again.encoding(), ProfileFile::Encoding::Utf8);
    QCOMPARE(again.readString("User", "FirstName"), QStringLiteral("Caf\u00E9"));
    QCOMPARE(again.readString("User", "LastName"), QStringLiteral("\u0141ukasz"));
}

void TestProfileFile::utf8ByteOrderMarkIsKept()
{
    const QString path = writeFile("\xEF\xBB\xBF[User]\nFirstName=Caf\xC3\xA9\n");
    ProfileFile profile(path);
    QCOMPARE(profile.encoding(), ProfileFile::Encoding::Utf8);
    QCOMPARE(profile.readString("User", "FirstName"), QStringLiteral("Caf\u00E9"));
    QVERIFY(profile.writeString("User", "LastName", "X"));
    QCOMPARE(contents(path), QByteArray("\xEF\xBB\xBF[User]\nFirstName=Caf\xC3\xA9\nLastName=X\n"));
}

void TestProfileFile::binaryGarbageSurvivesAWrite()
{
    QRandomGenerator random(2004);
    QByteArray garbage;
    while (garbage.size() < 4096) {
        const char c = static_cast<char>(random.bounded(256));
        if (c != '\n' && c != '\r')
            garbage.append(c);
    }
    garbage[10] = '\0';
    const QByteArray file = "[S]\n" + garbage + "\n";
    const QString path = writeFile(file);
    ProfileFile profile(path);
    QCOMPARE(profile.readString("S", "k", "d"), QStringLiteral("d"));
    QVERIFY(profile.writeString("T", "k", "v"));
    QCOMPARE(contents(path), file + "[T]\nk=v\n");
    QCOMPARE(ProfileFile(path).readString("T", "k"), QStringLiteral("v"));
}

void TestProfileFile::lineBreakInValueCannotForgeKeys()
{
    const QString path = m_dir.filePath("forge.ini");
    ProfileFile profile(path);
    QVERIFY(profile.writeString("S", "k", "a\nevil=1\r\n[Emails]\rUseOutlook=0"));
    const ProfileFile again(path);
    QCOMPARE(again.readString("S", "k"), QStringLiteral("a evil=1  [Emails] UseOutlook=0"));
    QVERIFY(!again.hasKey("S", "evil"));
    QVERIFY(!again.hasKey("Emails", "UseOutlook"));
    QVERIFY(!profile.writeString("S", "a=b", "v"));
    QVERIFY(!profile.writeString("S]\n[T", "k", "v"));
}

void TestProfileFile::batchWritesOnlyOnCommit()
{
    const QByteArray before("[S]\na=1\n");
    const QString path = writeFile(before);
    ProfileFile profile(path);
    profile.beginUpdate();
    QVERIFY(profile.writeString("S", "a", "2"));
    QVERIFY(profile.writeString("S", "b", "3"));
    QCOMPARE(contents(path), before);
    QCOMPARE(profile.readString("S", "b"), QStringLiteral("3"));
    QVERIFY(profile.commit());
    QCOMPARE(contents(path), QByteArray("[S]\na=2\nb=3\n"));
}

void TestProfileFile::refusedWriteLeavesOldFile()
{
    // A parent that is a regular file refuses even root.
    const QString blocker = writeFile("not a folder");
    ProfileFile inFile(blocker + "/medics.ini");
    QVERIFY(!inFile.writeString("S", "k", "v"));
    QVERIFY(inFile.errorString().startsWith("Unable to write to " + blocker + "/medics.ini"));
    QCOMPARE(contents(blocker), QByteArray("not a folder"));

    if (::geteuid() == 0)
        QSKIP("Running as root: a read-only folder does not stop root from writing");
    QTemporaryDir dir;
    const QString path = dir.filePath("medics.ini");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[S]\nk=old\n");
    }
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    ProfileFile profile(path);
    QVERIFY(!profile.writeString("S", "k", "new"));
    QCOMPARE(contents(path), QByteArray("[S]\nk=old\n"));
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestProfileFile::readOnlyFileIsNotReplaced()
{
    // Also as root, who could otherwise rename a new file over it.
    const QByteArray before("[S]\r\nk=old\r\n");
    const QString path = writeFile(before);
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    QVERIFY(QFile::setPermissions(path, readOnly));
    ProfileFile profile(path);
    QCOMPARE(profile.readString("S", "k"), QStringLiteral("old"));
    QVERIFY(!profile.writeString("S", "k", "new"));
    QVERIFY2(profile.errorString().startsWith("Unable to write to " + path), qPrintable(profile.errorString()));
    QCOMPARE(contents(path), before);
    QCOMPARE(QFileInfo(path).permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());

    QVERIFY(QFile::setPermissions(path, readOnly | QFile::WriteOwner));
    QVERIFY(profile.writeString("S", "k", "new"));
    QCOMPARE(contents(path), QByteArray("[S]\r\nk=new\r\n"));
}

void TestProfileFile::unreadableFileIsNotOverwritten()
{
    if (::geteuid() == 0)
        QSKIP("Running as root: permission bits do not stop root from reading");
    const QString path = writeFile("[S]\nk=old\nother=keep\n");
    QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
    ProfileFile profile(path);
    QVERIFY(!profile.writeString("S", "k", "new"));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(contents(path), QByteArray("[S]\nk=old\nother=keep\n"));
}

QTEST_GUILESS_MAIN(TestProfileFile)
#include "tst_profilefile.moc"

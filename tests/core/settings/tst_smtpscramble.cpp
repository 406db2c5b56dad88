#include "core/settings/SmtpScramble.h"

#include <QTest>

class TestSmtpScramble : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storedLength_data();
    void storedLength();
    void knownValues_data();
    void knownValues();
    void roundTrip_data();
    void roundTrip();
    void refusedPasswords_data();
    void refusedPasswords();
    void oddStoredTexts_data();
    void oddStoredTexts();
};

void TestSmtpScramble::storedLength_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("length");
    QTest::newRow("empty") << 0 << 0;
    for (int n = 1; n <= SmtpScramble::MaxLength; ++n) {
        const int length = n <= 8 ? 34 + 2 * n : n <= 24 ? 50 : 2 + 2 * n;
        QTest::addRow("n=%d", n) << n << length;
    }
}

void TestSmtpScramble::storedLength()
{
    QFETCH(int, n);
    QFETCH(int, length);
    QString password;
    for (int i = 0; i < n; ++i)
        password += QChar(u'a' + i % 26);
    QString stored = QStringLiteral("unchanged");
    QVERIFY(SmtpScramble::scramble(password, &stored));
    QCOMPARE(stored.size(), length);
    QCOMPARE(SmtpScramble::unscramble(stored), password);
}

void TestSmtpScramble::knownValues_data()
{
    // Worked out by hand from the format, independently of this code.
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("stored");
    QTest::newRow("one character") << "a"
                                   << "0762FE5F8C0BA3B621E92E5623F27BE39EF1";
    QTest::newRow("digest cut") << "secret"
                                << "2A746766766A7AB86A76FFDE1B33F21B7FD3DFC976351A";
    QTest::newRow("code page characters")
        << QStringLiteral("P\u00E4ssw\u00F6rd") << "3851E676777CFC796C3978341B4956DDB3A24BFB83D8D202D7";
    QTest::newRow("no digest") << "abcdefghijklmnopqrstuvwxy"
                               << "AF626466686A6C6E70727476787A7C7E80828486888A8C8E9092";
}

void TestSmtpScramble::knownValues()
{
    QFETCH(QString, password);
    QFETCH(QString, stored);
    QString out;
    QVERIFY(SmtpScramble::scramble(password, &out));
    QCOMPARE(out, stored);
    QCOMPARE(SmtpScramble::unscramble(stored), password);
}

void TestSmtpScramble::roundTrip_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("symbols") << "p@ss w0rd!#%&*()=";
    QTest::newRow("euro and accents") << QStringLiteral("\u20AC\u00E9\u00FC");
    QTest::newRow("36 characters") << QString(36, u'Z');
    QTest::newRow("highest code at its position") << QStringLiteral("\u00FE");
    QTest::newRow("control character") << QStringLiteral("\u0001x");
}

void TestSmtpScramble::roundTrip()
{
    QFETCH(QString, password);
    QString stored;
    QVERIFY(SmtpScramble::scramble(password, &stored));
    QCOMPARE(SmtpScramble::unscramble(stored), password);
}

void TestSmtpScramble::refusedPasswords_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("37 characters") << QString(37, u'a');
    QTest::newRow("code 255 at position 1") << QStringLiteral("\u00FF");
    QTest::newRow("code plus position above 255") << QStringLiteral("abc\u00FC");
    QTest::newRow("outside the code page") << QStringLiteral("\u0141");
}

void TestSmtpScramble::refusedPasswords()
{
    QFETCH(QString, password);
    QString stored = QStringLiteral("unchanged");
    QVERIFY(!SmtpScramble::scramble(password, &stored));
    QCOMPARE(stored, QStringLiteral("unchanged"));
}

void TestSmtpScramble::oddStoredTexts_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("password");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("length not hexadecimal") << "ZZ6263"
                                            << "";
    QTest::newRow("length below 7") << "06"
                                    << "";
    QTest::newRow("pair not hexadecimal") << "0EZZ64" << QStringLiteral("\u00FFb");
    QTest::newRow("lower-case hexadecimal") << "0e6264"
                                            << "ab";
    QTest::newRow("pairs missing") << "0E62" << QStringLiteral("a\u00FE");
    QTest::newRow("digest ignored") << "0762THIS-IS-NOT-CHECKED"
                                    << "a";
}

void TestSmtpScramble::oddStoredTexts()
{
    QFETCH(QString, stored);
    QFETCH(QString, password);
    QCOMPARE(SmtpScramble::unscramble(stored), password);
}

QTEST_GUILESS_MAIN(TestSmtpScramble)
#include "tst_smtpscramble.moc"

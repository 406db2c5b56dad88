#include "core/common/TextRules.h"

#include <QTest>

class TestTextRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void isValidEmail_data();
    void isValidEmail();
    void appendAnd_data();
    void appendAnd();
};

void TestTextRules::isValidEmail_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    QTest::newRow("plain") << "office@example.com" << true;
    QTest::newRow("all allowed characters") << "A.z-0_9@Mail-1_x.ORG" << true;
    QTest::newRow("two dots after at") << "a@b..com" << true;
    QTest::newRow("three dots after at") << "a@b...com" << false;
    QTest::newRow("three dots before at") << "a...b@c.com" << true;
    QTest::newRow("dot first after at") << "a@.b" << true;
    QTest::newRow("ends in dot") << "a@b.com." << false;
    QTest::newRow("no dot after at") << "a@localhost" << false;
    QTest::newRow("dot only before at") << "a.b@localhost" << false;
    QTest::newRow("blank") << "a b@c.com" << false;
    QTest::newRow("trailing blank") << "a@c.com " << false;
    QTest::newRow("plus") << "a+b@c.com" << false;
    QTest::newRow("non-ASCII letter") << QStringLiteral("j\u00f6rg@c.com") << false;
    QTest::newRow("at first") << "@c.com" << false;
    QTest::newRow("at last") << "a.b@" << false;
    QTest::newRow("at alone") << "@" << false;
    QTest::newRow("no at") << "a.c.com" << false;
    QTest::newRow("two ats") << "a@b@c.com" << false;
    QTest::newRow("empty") << "" << false;
}

void TestTextRules::isValidEmail()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(TextRules::isValidEmail(text), valid);
}

void TestTextRules::appendAnd_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("expected");

    QTest::newRow("first part") << ""
                                << "a = 1"
                                << "a = 1";
    QTest::newRow("second part") << "a = 1"
                                 << "b = 2"
                                 << "a = 1 AND b = 2";
    QTest::newRow("third part") << "a = 1 AND b = 2"
                                << "c"
                                << "a = 1 AND b = 2 AND c";
    QTest::newRow("empty part still joins") << "a"
                                            << ""
                                            << "a AND ";
}

void TestTextRules::appendAnd()
{
    QFETCH(QString, text);
    QFETCH(QString, part);
    QFETCH(QString, expected);
    TextRules::appendAnd(text, part);
    QCOMPARE(text, expected);
}

QTEST_GUILESS_MAIN(TestTextRules)
#include "tst_textrules.moc"

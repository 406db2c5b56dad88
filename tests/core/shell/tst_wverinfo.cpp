#include "core/shell/WVerInfo.h"
#include "vantrel_version.h"

#include <QTest>

class TestWVerInfo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shortVersion_data();
    void shortVersion();
    void yearInLegalLine_data();
    void yearInLegalLine();
    void lookupUsesTheStringTableKey();
    void builtInTableDescribesThisRelease();
};

void TestWVerInfo::shortVersion_data()
{
    QTest::addColumn<QString>("fileVersion");
    QTest::addColumn<QString>("expected");
    QTest::newRow("release") << "3.0.0.1"
                             << "3.0";
    QTest::newRow("two parts") << "3.1"
                               << "3";
    QTest::newRow("no dot") << "3"
                            << "3";
    QTest::newRow("three parts") << "4.2.7"
                                 << "4";
    QTest::newRow("missing") << ""
                             << "";
}

void TestWVerInfo::shortVersion()
{
    QFETCH(QString, fileVersion);
    QFETCH(QString, expected);
    QCOMPARE(WVerInfo::shortVersionOf(fileVersion), expected);
    const WVerInfo info({{WVerInfo::keyFor("FileVersion"), fileVersion}});
    QCOMPARE(info.shortVersion(), expected);
}

void TestWVerInfo::yearInLegalLine_data()
{
    QTest::addColumn<QString>("legal");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("expected");
    QTest::newRow("2010") << "Copyright (C) 2004 Vantrel." << QDate(2010, 3, 1) << "Copyright (C) 2010 Vantrel.";
    QTest::newRow("first only") << "2004-2004" << QDate(2026, 1, 15) << "2026-2004";
    QTest::newRow("no 2004") << "Copyright (C) 2003 Vantrel." << QDate(2026, 1, 15) << "Copyright (C) 2003 Vantrel.";
    QTest::newRow("no leading zeros") << "(C) 2004" << QDate(999, 5, 5) << "(C) 999";
    QTest::newRow("empty") << "" << QDate(2026, 1, 15) << "";
}

void TestWVerInfo::yearInLegalLine()
{
    QFETCH(QString, legal);
    QFETCH(QDate, today);
    QFETCH(QString, expected);
    QCOMPARE(WVerInfo::withYear(legal, today), expected);
}

void TestWVerInfo::lookupUsesTheStringTableKey()
{
    const WVerInfo info({{"StringFileInfo\\040904E4\\ProductName", "Product"},
                         {"StringFileInfo\\040704E4\\LegalCopyright", "other language"}});
    QCOMPARE(info.productName(), QString("Product"));
    QCOMPARE(info.legalCopyright(), QString());
    QCOMPARE(info.value("Nothing"), QString());

    const WVerInfo none(QHash<QString, QString>{});
    QCOMPARE(none.shortVersion(), QString());
    QCOMPARE(none.productName(), QString());
}

void TestWVerInfo::builtInTableDescribesThisRelease()
{
    const WVerInfo info;
    QCOMPARE(info.productName(), QString("Vantrel"));
    QCOMPARE(info.value("FileVersion"), QString(VANTREL_VERSION));
    QCOMPARE(info.shortVersion(), QString("3.0"));
    QVERIFY(info.legalCopyright().contains("2004"));
    QVERIFY(!info.value("CompanyName").isEmpty());
}

QTEST_GUILESS_MAIN(TestWVerInfo)
#include "tst_wverinfo.moc"

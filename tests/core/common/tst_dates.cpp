#include "core/common/Dates.h"

#include <QScopeGuard>
#include <QTest>

class TestDates : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void shortDateUsesFourDigitYears();
    void shortDateFollowsTheLocale();
    void parseEnteredDate_data();
    void parseEnteredDate();
};

void TestDates::shortDateUsesFourDigitYears()
{
    QCOMPARE(Dates::shortDateFormat(), QStringLiteral("M/d/yyyy"));
    QCOMPARE(Dates::shortDate(QDate(2002, 2, 4)), QStringLiteral("2/4/2002"));
    QCOMPARE(Dates::shortDate(QDate()), QString());
}

void TestDates::shortDateFollowsTheLocale()
{
    const QLocale previous;
    const auto restore = qScopeGuard([&previous] { QLocale::setDefault(previous); });
    QCOMPARE(Dates::shortDate(QDate(2002, 2, 4)), QStringLiteral("2/4/2002"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(Dates::shortDate(QDate(2002, 2, 4)), QStringLiteral("04.02.2002"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    QCOMPARE(Dates::shortDate(QDate(2002, 2, 4)), QStringLiteral("04/02/2002"));
    QLocale::setDefault(previous);
    QCOMPARE(Dates::shortDate(QDate(2002, 2, 4)), QStringLiteral("2/4/2002"));
}

void TestDates::parseEnteredDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("full") << "02/04/2002" << QDate(2002, 2, 4);
    QTest::newRow("short") << "2/4/02" << QDate(2002, 2, 4);
    QTest::newRow("window upper") << "1/1/46" << QDate(2046, 1, 1);
    QTest::newRow("window lower") << "1/1/47" << QDate(1947, 1, 1);
    QTest::newRow("no such day") << "2/30/2020" << QDate();
    QTest::newRow("month 13") << "13/1/2020" << QDate();
    QTest::newRow("three-digit year") << "1/1/202" << QDate();
    QTest::newRow("empty") << "" << QDate();
    QTest::newRow("garbage") << "abc" << QDate();
}

void TestDates::parseEnteredDate()
{
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    QCOMPARE(Dates::parseEnteredDate(text, QDate(2026, 12, 24)), expected);
}

QTEST_GUILESS_MAIN(TestDates)
#include "tst_dates.moc"

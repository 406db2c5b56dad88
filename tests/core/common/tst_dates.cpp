#include "core/common/Dates.h"
#include "core/common/PictureMask.h"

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
    void shownDatesReadBack_data();
    void shownDatesReadBack();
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
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("full") << "en_US"
                          << "02/04/2002" << QDate(2002, 2, 4);
    QTest::newRow("short") << "en_US"
                           << "2/4/02" << QDate(2002, 2, 4);
    QTest::newRow("window upper") << "en_US"
                                  << "1/1/46" << QDate(2046, 1, 1);
    QTest::newRow("window lower") << "en_US"
                                  << "1/1/47" << QDate(1947, 1, 1);
    QTest::newRow("no such day") << "en_US"
                                 << "2/30/2020" << QDate();
    QTest::newRow("month 13") << "en_US"
                              << "13/1/2020" << QDate();
    QTest::newRow("three-digit year") << "en_US"
                                      << "1/1/202" << QDate();
    QTest::newRow("US takes no points") << "en_US"
                                        << "2.4.2002" << QDate();
    QTest::newRow("doubled slash") << "en_US"
                                   << "2//4/2002" << QDate();
    QTest::newRow("empty") << "en_US"
                           << "" << QDate();
    QTest::newRow("garbage") << "en_US"
                             << "abc" << QDate();
    QTest::newRow("GB day first") << "en_GB"
                                  << "05/01/1991" << QDate(1991, 1, 5);
    QTest::newRow("GB short") << "en_GB"
                              << "4/2/02" << QDate(2002, 2, 4);
    QTest::newRow("GB no 13th month") << "en_GB"
                                      << "12/24/1990" << QDate();
    QTest::newRow("DE points") << "de_DE"
                               << "24.12.1990" << QDate(1990, 12, 24);
    QTest::newRow("DE slashes") << "de_DE"
                                << "24/12/1990" << QDate(1990, 12, 24);
    QTest::newRow("DE two-digit year") << "de_DE"
                                       << "4.2.02" << QDate(2002, 2, 4);
    QTest::newRow("DE US order refused") << "de_DE"
                                         << "12/24/1990" << QDate();
    QTest::newRow("C as shown") << "C"
                                << "7 Mar 2025" << QDate(2025, 3, 7);
    QTest::newRow("C month's long name") << "C"
                                         << "7 march 2025" << QDate(2025, 3, 7);
    QTest::newRow("C numbers") << "C"
                               << "7/3/2025" << QDate(2025, 3, 7);
    QTest::newRow("C no such month") << "C"
                                     << "7 Mrz 2025" << QDate();
    QTest::newRow("ISO order") << "sv_SE"
                               << "2025-03-07" << QDate(2025, 3, 7);
    QTest::newRow("trailing point") << "hu_HU"
                                    << "2025. 03. 07." << QDate(2025, 3, 7);
}

void TestDates::parseEnteredDate()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    QCOMPARE(Dates::parseEnteredDate(text, QDate(2026, 12, 24), QLocale(locale)), expected);
}

// What the locale shows is read back as the same day, and its examples and picture agree.
void TestDates::shownDatesReadBack_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("longExample");
    QTest::addColumn<QString>("shortExample");
    QTest::newRow("en_US") << "en_US"
                           << "02/04/2002"
                           << "2/4/02";
    QTest::newRow("en_GB") << "en_GB"
                           << "04/02/2002"
                           << "4/2/02";
    QTest::newRow("de_DE") << "de_DE"
                           << "04.02.2002"
                           << "4.2.02";
    QTest::newRow("C") << "C"
                       << "4 Feb 2002"
                       << "4/2/02";
    QTest::newRow("sv_SE") << "sv_SE"
                           << "2002-02-04"
                           << "02-2-4";
    QTest::newRow("hu_HU") << "hu_HU"
                           << "2002. 02. 04."
                           << "02. 2. 4.";
}

void TestDates::shownDatesReadBack()
{
    QFETCH(QString, locale);
    QFETCH(QString, longExample);
    QFETCH(QString, shortExample);
    const QLocale previous;
    const auto restore = qScopeGuard([&previous] { QLocale::setDefault(previous); });
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(Dates::longExample(), longExample);
    QCOMPARE(Dates::shortExample(), shortExample);
    const PictureMask picture(Dates::entryPicture());
    QVERIFY2(picture.isValid(), qPrintable(picture.errorString()));
    const QDate today(2026, 12, 24);
    for (const QDate &day : {QDate(2002, 2, 4), QDate(1991, 1, 5), QDate(2025, 12, 31)}) {
        const QString shown = Dates::shortDate(day);
        QCOMPARE(Dates::parseEnteredDate(shown, today), day);
        QVERIFY2(picture.matches(shown), qPrintable(shown));
    }
    QCOMPARE(Dates::parseEnteredDate(longExample, today), QDate(2002, 2, 4));
    QCOMPARE(Dates::parseEnteredDate(shortExample, today), QDate(2002, 2, 4));
    QVERIFY(picture.matches(longExample));
    QVERIFY(picture.matches(shortExample));
}

QTEST_GUILESS_MAIN(TestDates)
#include "tst_dates.moc"

#include "core/records/CertDates.h"

#include <QTest>

using Kind = CertDates::Proposal::Kind;
using Focus = CertDates::SaveCheck::Focus;
Q_DECLARE_METATYPE(CertDates::Proposal::Kind)
Q_DECLARE_METATYPE(CertDates::SaveCheck::Focus)

namespace {

const QString mandatory = QStringLiteral("Cert is a mandatory field.");
const QString noDate
    = QStringLiteral("You have not specified either issued or expires. You should enter at least one of them.");
const QString impossible = QStringLiteral("Error during setting expires date. Set it manually.");
const QString order = QStringLiteral("Issued date should be a date before exprires date.");

QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

} // namespace

class TestCertDates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void moveYears_data();
    void moveYears();
    void proposals_data();
    void proposals();
    void checkBeforeSave_data();
    void checkBeforeSave();
};

void TestCertDates::moveYears_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<int>("years");
    QTest::addColumn<QDate>("to");
    QTest::newRow("two years on") << d(2020, 3, 15) << 2 << d(2022, 3, 15);
    QTest::newRow("29 February into a common year") << d(2020, 2, 29) << 1 << d(2021, 2, 28);
    QTest::newRow("29 February into a leap year") << d(2020, 2, 29) << 4 << d(2024, 2, 29);
    QTest::newRow("29 February back into a common year") << d(2024, 2, 29) << -2 << d(2022, 2, 28);
    QTest::newRow("28 February stays") << d(2021, 2, 28) << 3 << d(2024, 2, 28);
    QTest::newRow("no date") << QDate() << 2 << QDate();
}

void TestCertDates::moveYears()
{
    QFETCH(QDate, from);
    QFETCH(int, years);
    QFETCH(QDate, to);
    QCOMPARE(CertDates::moveYears(from, years), to);
}

void TestCertDates::proposals_data()
{
    QTest::addColumn<bool>("issuedTyped"); // else Expires was typed
    QTest::addColumn<QDate>("typed");
    QTest::addColumn<QDate>("other");
    QTest::addColumn<bool>("savedRow");
    QTest::addColumn<int>("cycle");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("question");

    QTest::newRow("issued, expires empty: set without asking")
        << true << d(2020, 3, 15) << QDate() << false << 2 << Kind::Set << d(2022, 3, 15) << QString();
    QTest::newRow("issued on a saved row without expires: set too")
        << true << d(2020, 3, 15) << QDate() << true << 2 << Kind::Set << d(2022, 3, 15) << QString();
    QTest::newRow("issued 29 February, cycle 1: 28 February")
        << true << d(2020, 2, 29) << QDate() << false << 1 << Kind::Set << d(2021, 2, 28) << QString();
    QTest::newRow("issued on a saved row with expires: asked")
        << true << d(2021, 6, 1) << d(2022, 1, 1) << true << 3 << Kind::Ask << d(2024, 6, 1)
        << QString("Would you like to set Expires date to 6/1/2024");
    QTest::newRow("issued on a new row with expires: kept")
        << true << d(2021, 6, 1) << d(2022, 1, 1) << false << 3 << Kind::None << QDate() << QString();
    QTest::newRow("expires on a saved row with issued: asked")
        << false << d(2026, 3, 15) << d(2022, 3, 15) << true << 2 << Kind::Ask << d(2024, 3, 15)
        << QString("Would you like to set Issued date to 3/15/2024");
    QTest::newRow("expires 29 February back into a common year")
        << false << d(2024, 2, 29) << d(2020, 1, 1) << true << 1 << Kind::Ask << d(2023, 2, 28)
        << QString("Would you like to set Issued date to 2/28/2023");
    QTest::newRow("expires on a new row: nothing asked")
        << false << d(2026, 3, 15) << d(2022, 3, 15) << false << 2 << Kind::None << QDate() << QString();
    QTest::newRow("expires on a saved row without issued: nothing")
        << false << d(2026, 3, 15) << QDate() << true << 2 << Kind::None << QDate() << QString();
}

void TestCertDates::proposals()
{
    QFETCH(bool, issuedTyped);
    QFETCH(QDate, typed);
    QFETCH(QDate, other);
    QFETCH(bool, savedRow);
    QFETCH(int, cycle);
    QFETCH(Kind, kind);
    QFETCH(QDate, date);
    QFETCH(QString, question);
    const CertDates::Proposal p = issuedTyped ? CertDates::afterIssuedChanged(typed, other, savedRow, cycle)
                                              : CertDates::afterExpiresChanged(typed, other, savedRow, cycle);
    QCOMPARE(p.kind, kind);
    if (kind != Kind::None)
        QCOMPARE(p.date, date);
    QCOMPARE(p.question, question);
}

void TestCertDates::checkBeforeSave_data()
{
    QTest::addColumn<QString>("cert");
    QTest::addColumn<QDate>("issued");
    QTest::addColumn<QDate>("expires");
    QTest::addColumn<int>("cycle"); // -1: no type of that name
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<Focus>("focus");
    QTest::addColumn<QDate>("expiresToSet");

    QTest::newRow("both dates, in order")
        << "CPR" << d(2020, 1, 1) << d(2022, 1, 1) << 2 << QStringList() << Focus::None << QDate();
    QTest::newRow("expires only") << "CPR" << QDate() << d(2022, 1, 1) << 2 << QStringList() << Focus::None << QDate();
    QTest::newRow("issued only: expires computed")
        << "CPR" << d(2020, 3, 15) << QDate() << 2 << QStringList() << Focus::None << d(2022, 3, 15);
    QTest::newRow("issued only, unknown type: expires stays empty")
        << "XYZ" << d(2020, 3, 15) << QDate() << -1 << QStringList() << Focus::None << QDate();
    QTest::newRow("issued 29 February, cycle 1: refused")
        << "CPR" << d(2020, 2, 29) << QDate() << 1 << QStringList{impossible} << Focus::Expires << QDate();
    QTest::newRow("issued 29 February, cycle 4: computed")
        << "CPR" << d(2020, 2, 29) << QDate() << 4 << QStringList() << Focus::None << d(2024, 2, 29);
    QTest::newRow("issued equal to expires")
        << "CPR" << d(2022, 1, 1) << d(2022, 1, 1) << 2 << QStringList{order} << Focus::Issued << QDate();
    QTest::newRow("issued after expires")
        << "CPR" << d(2023, 1, 1) << d(2022, 1, 1) << 2 << QStringList{order} << Focus::Issued << QDate();
    QTest::newRow("neither date") << "CPR" << QDate() << QDate() << 2 << QStringList{noDate} << Focus::Issued
                                  << QDate();
    QTest::newRow("no cert and no date: both messages, the focus on Issued")
        << "" << QDate() << QDate() << -1 << QStringList{mandatory, noDate} << Focus::Issued << QDate();
    QTest::newRow("no cert, dates reversed: the focus on Issued")
        << "" << d(2023, 1, 1) << d(2022, 1, 1) << -1 << QStringList{mandatory, order} << Focus::Issued << QDate();
    QTest::newRow("no cert, dates in order: the focus on Cert")
        << "" << d(2020, 1, 1) << d(2022, 1, 1) << -1 << QStringList{mandatory} << Focus::Cert << QDate();
    QTest::newRow("cycle 0 makes the computed date equal")
        << "CPR" << d(2020, 5, 5) << QDate() << 0 << QStringList{order} << Focus::Issued << d(2020, 5, 5);
}

void TestCertDates::checkBeforeSave()
{
    QFETCH(QString, cert);
    QFETCH(QDate, issued);
    QFETCH(QDate, expires);
    QFETCH(int, cycle);
    QFETCH(QStringList, messages);
    QFETCH(Focus, focus);
    QFETCH(QDate, expiresToSet);
    CertDates::SaveInput input{cert, issued, expires, cycle < 0 ? std::nullopt : std::optional<int>(cycle)};
    const CertDates::SaveCheck check = CertDates::checkBeforeSave(input);
    QCOMPARE(check.messages, messages);
    QCOMPARE(check.refused(), !messages.isEmpty());
    QCOMPARE(check.focus, focus);
    QCOMPARE(check.expiresToSet.value_or(QDate()), expiresToSet);
}

QTEST_APPLESS_MAIN(TestCertDates)
#include "tst_certdates.moc"

#include "EngineTest.h"
#include "ReminderFixture.h"
#include "core/common/Clock.h"
#include "core/reminders/ReminderQuery.h"

#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

namespace {
const QDate today(2026, 3, 10);
// Two days after the spring daylight-saving change in New York, so a bound
// computed through the clock's zone would be an hour off.
QDateTime at(int days, QTime time = QTime(0, 0))
{
    return QDateTime(today.addDays(days), time);
}
} // namespace

class TestReminderQuery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init()
    {
        SKIP_UNAVAILABLE_ENGINE();
        ReminderQuery::resetChosenSort();
    }

    void categories_data();
    void categories();
    void filters_data();
    void filters();
    void filterLines();
    void sortLines_data();
    void sortLines();
    void sortKeptAcrossInstances();
    void refreshSeesNewRowsAndNewDay();
    void daysCountFromTheQueryDay();
    void daysText_data();
    void daysText();
};

void TestReminderQuery::categories_data()
{
    QTest::addColumn<QDateTime>("expires");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<double>("days");
    QTest::addColumn<QString>("flag");

    QTest::newRow("long overdue") << at(-400) << true << -400.0 << "OverDue";
    QTest::newRow("yesterday evening") << at(-1, QTime(18, 0)) << true << -0.25 << "OverDue";
    QTest::newRow("today") << at(0) << true << 0.0 << "OverDue";
    QTest::newRow("today at noon, between bands") << at(0, QTime(12, 0)) << true << 0.5 << "";
    QTest::newRow("+1") << at(1) << true << 1.0 << "betw0130";
    QTest::newRow("+30") << at(30) << true << 30.0 << "betw0130";
    QTest::newRow("+30 at 6 pm, between bands") << at(30, QTime(18, 0)) << true << 30.75 << "";
    QTest::newRow("+31") << at(31) << true << 31.0 << "betw3160";
    QTest::newRow("+60") << at(60) << true << 60.0 << "betw3160";
    QTest::newRow("+61") << at(61) << true << 61.0 << "betw6190";
    QTest::newRow("+90") << at(90) << true << 90.0 << "betw6190";
    QTest::newRow("+90 at 6 am") << at(90, QTime(6, 0)) << false << 0.0 << "";
    QTest::newRow("+91") << at(91) << false << 0.0 << "";
}

void TestReminderQuery::categories()
{
    QFETCH(QDateTime, expires);
    QFETCH(bool, listed);
    QFETCH(double, days);
    QFETCH(QString, flag);

    ReminderFixture fx(EngineTest::engine());
    fx.addMedic(QStringLiteral("M1"), QStringLiteral("Ann"), QVariant(), QStringLiteral("Adams"));
    fx.holds(QStringLiteral("M1"), fx.addCert(QStringLiteral("CPR")), expires);
    FixedClock clock(QDateTime(today, QTime(23, 59)));
    ReminderQuery query(fx.db(), clock);
    QVERIFY2(query.open(), qPrintable(query.lastError().description));
    DataSet &ds = query.qReminder();
    QCOMPARE(ds.recordCount(), listed ? 1 : 0);
    if (!listed)
        return;
    QCOMPARE(ds.value(QStringLiteral("Days")).toDouble(), days);
    QCOMPARE(ds.value(QStringLiteral("Expires")).toDateTime(), expires);
    for (const QString f : {"OverDue", "betw0130", "betw3160", "betw6190"})
        QCOMPARE(ds.value(f).toInt(), f == flag ? -1 : 0);
}

void TestReminderQuery::filters_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QStringList>("medics");

    // Medic numbers name the day offset of their one certification.
    QTest::newRow("all") << int(ReminderSql::Filter::All)
                         << QStringList{"d-005", "d000", "d000n", "d001", "d030", "d031", "d060", "d061", "d090"};
    QTest::newRow("over") << int(ReminderSql::Filter::Over) << QStringList{"d-005", "d000"};
    QTest::newRow("1-30") << int(ReminderSql::Filter::Days1to30) << QStringList{"d001", "d030"};
    QTest::newRow("31-60") << int(ReminderSql::Filter::Days31to60) << QStringList{"d031", "d060"};
    QTest::newRow("61-90") << int(ReminderSql::Filter::Days61to90) << QStringList{"d061", "d090"};
}

void TestReminderQuery::filters()
{
    QFETCH(int, filter);
    QFETCH(QStringList, medics);

    ReminderFixture fx(EngineTest::engine());
    const int cert = fx.addCert(QStringLiteral("CPR"));
    const QList<std::pair<QString, QDateTime>> due{{"d-005", at(-5)}, {"d000", at(0)},  {"d000n", at(0, QTime(12, 0))},
                                                   {"d001", at(1)},   {"d030", at(30)}, {"d031", at(31)},
                                                   {"d060", at(60)},  {"d061", at(61)}, {"d090", at(90)},
                                                   {"d091", at(91)}};
    for (const auto &[medic, expires] : due) {
        fx.addMedic(medic, QStringLiteral("F"), QVariant(), QStringLiteral("L"));
        fx.holds(medic, cert, expires);
    }
    FixedClock clock(today);
    ReminderQuery query(fx.db(), clock);
    QVERIFY(query.open());
    QSignalSpy changed(&query, &ReminderQuery::filterChanged);
    QVERIFY2(query.setFilter(ReminderSql::Filter(filter)), qPrintable(query.lastError().description));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(query.text().line(4), ReminderSql::defaultSortLine());
    QStringList listed;
    DataSet &ds = query.qReminder();
    for (int i = 1; i <= ds.recordCount(); ++i) {
        ds.moveTo(i);
        listed << ds.value(QStringLiteral("MedicNum")).toString();
    }
    listed.sort();
    QCOMPARE(listed, medics);
}

void TestReminderQuery::filterLines()
{
    if (EngineTest::isPostgres())
        QSKIP("The query text alone: no database");
    ReminderSql sql;
    const QString initial = sql.line(3);
    QCOMPARE(initial, ReminderSql::filterLine(ReminderSql::Filter::All));
    sql.setFilter(ReminderSql::Filter::Days31to60);
    QCOMPARE(sql.line(3), QStringLiteral("WHERE ((MedicXCert.Expires BETWEEN :day31 AND :day60))"));
    QCOMPARE(sql.lines().size(), 4);
    const QVariantMap binds = sql.bindings(today);
    QCOMPARE(binds.keys(), (QStringList{"day31", "day60"}));
    QCOMPARE(binds.value("day31").toDateTime(), at(31));
    sql.setFilter(ReminderSql::Filter::All);
    QCOMPARE(sql.line(3), initial);
    QCOMPARE(ReminderSql::filterItems(), (QStringList{"all", "over", "1-30", "31-60", "61-90"}));
}

void TestReminderQuery::sortLines_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("order");

    // Rows: A1 CPR +5 (instructor), A2 ACLS +40, B1 ACLS +2, B1 CPR +70 (no issue date).
    QTest::newRow("MedicNum") << "MedicNum"
                              << "order by MedicXCert.MedicNum" << QStringList{"A1 CPR", "A2 ACLS", "B1 *", "B1 *"};
    QTest::newRow("LASTNAME") << "LASTNAME"
                              << "order by MedicXCert.MedicNum" << QStringList{"A1 CPR", "A2 ACLS", "B1 *", "B1 *"};
    QTest::newRow("CertName") << "CertName"
                              << "order by Certs.CertName, MedicXCert.MedicNum"
                              << QStringList{"A2 ACLS", "B1 ACLS", "A1 CPR", "B1 CPR"};
    QTest::newRow("Instructor") << "Instructor"
                                << "order by MedicXCert.Instructor DESC NULLS LAST, Certs.CertName"
                                << QStringList{"A1 CPR", "* ACLS", "* ACLS", "B1 CPR"};
    QTest::newRow("Expires") << "Expires"
                             << "order by MedicXCert.Expires, Certs.CertName"
                             << QStringList{"B1 ACLS", "A1 CPR", "A2 ACLS", "B1 CPR"};
    QTest::newRow("Issued") << "Issued"
                            << "order by MedicXCert.Issued NULLS FIRST, Certs.CertName"
                            << QStringList{"B1 CPR", "B1 ACLS", "A1 CPR", "A2 ACLS"};
    QTest::newRow("Days: no change") << "Days"
                                     << "" << QStringList{"A2 ACLS", "B1 ACLS", "A1 CPR", "B1 CPR"};
    QTest::newRow("OverDue: no change") << "OverDue"
                                        << "" << QStringList{"A2 ACLS", "B1 ACLS", "A1 CPR", "B1 CPR"};
}

void TestReminderQuery::sortLines()
{
    QFETCH(QString, field);
    QFETCH(QString, line);
    QFETCH(QStringList, order);

    QCOMPARE(ReminderSql::sortLineFor(field), line);
    ReminderQuery::resetChosenSort();
    ReminderFixture fx(EngineTest::engine());
    const int cpr = fx.addCert(QStringLiteral("CPR"));
    const int acls = fx.addCert(QStringLiteral("ACLS"));
    for (const QString m : {"A1", "A2", "B1"})
        fx.addMedic(m, QStringLiteral("F"), QVariant(), QStringLiteral("L"));
    fx.holds(QStringLiteral("A1"), cpr, at(5), true);
    fx.holds(QStringLiteral("A2"), acls, at(40));
    fx.holds(QStringLiteral("B1"), acls, at(2));
    fx.holds(QStringLiteral("B1"), cpr, at(70));
    fx.run(QStringLiteral("UPDATE MedicXCert SET Issued = NULL WHERE MedicNum = 'B1' AND CertID = ?"), {cpr});
    FixedClock clock(today);
    ReminderQuery query(fx.db(), clock);
    QVERIFY(query.open());
    query.setFilter(ReminderSql::Filter::Days1to30);
    QVERIFY(query.sortBy(field));
    QCOMPARE(query.text().line(4), line.isEmpty() ? ReminderSql::defaultSortLine() : line);
    QCOMPARE(query.text().line(3), ReminderSql::filterLine(ReminderSql::Filter::Days1to30));
    query.setFilter(ReminderSql::Filter::All);
    DataSet &ds = query.qReminder();
    QCOMPARE(ds.recordCount(), order.size());
    for (int i = 0; i < order.size(); ++i) {
        ds.moveTo(i + 1);
        const QString got = ds.value("MedicNum").toString() + ' ' + ds.value("CertName").toString();
        const QRegularExpression expected(QRegularExpression::wildcardToRegularExpression(
            order.at(i), QRegularExpression::UnanchoredWildcardConversion));
        QVERIFY2(QRegularExpression('^' + expected.pattern() + '$').match(got).hasMatch(),
                 qPrintable(QStringLiteral("row %1: %2, expected %3").arg(i + 1).arg(got, order.at(i))));
    }
}

void TestReminderQuery::sortKeptAcrossInstances()
{
    if (EngineTest::isPostgres())
        QSKIP("The chosen sort outlives the query object: engine-independent, checked on SQLite");
    ReminderFixture fx(ReminderFixture::Engine::SQLite);
    FixedClock clock(today);
    {
        ReminderQuery first(fx.db(), clock);
        first.sortBy(QStringLiteral("Expires"));
        first.sortBy(QStringLiteral("Days"));
    }
    ReminderQuery again(fx.db(), clock);
    QCOMPARE(again.text().line(4), QStringLiteral("order by MedicXCert.Expires, Certs.CertName"));
    QCOMPARE(again.text().line(3), ReminderSql::filterLine(ReminderSql::Filter::All));
}

void TestReminderQuery::refreshSeesNewRowsAndNewDay()
{
    ReminderFixture fx(EngineTest::engine());
    const int cert = fx.addCert(QStringLiteral("CPR"));
    fx.addMedic(QStringLiteral("M1"), QStringLiteral("F"), QVariant(), QStringLiteral("L"));
    fx.holds(QStringLiteral("M1"), cert, at(91));
    FixedClock clock(today);
    ReminderQuery query(fx.db(), clock);
    QVERIFY(query.open());
    QCOMPARE(query.qReminder().recordCount(), 0);
    clock.set(today.addDays(1));
    QVERIFY(query.refresh());
    QCOMPARE(query.qReminder().recordCount(), 1);
    QCOMPARE(query.qReminder().value("Days").toDouble(), 90.0);
    QCOMPARE(query.qReminder().value("betw6190").toInt(), -1);
}

// A row's Days are worked out when it is first read, which may be after
// midnight: they still count from the day the rows were chosen by, like the
// window's category flags and bounds.
void TestReminderQuery::daysCountFromTheQueryDay()
{
    ReminderFixture fx(EngineTest::engine());
    const int cert = fx.addCert(QStringLiteral("CPR"));
    for (const char *medic : {"M1", "M2"}) {
        fx.addMedic(QLatin1String(medic), QStringLiteral("F"), QVariant(), QStringLiteral("L"));
        fx.holds(QLatin1String(medic), cert, at(30));
    }
    FixedClock clock(today);
    ReminderQuery query(fx.db(), clock);
    QVERIFY(query.open());
    QCOMPARE(query.qReminder().recordCount(), 2);
    clock.set(today.addDays(1));
    DataSet &rows = query.qReminder();
    const Field *days = rows.findField(QStringLiteral("Days"));
    const Field *within30 = rows.findField(QStringLiteral("betw0130"));
    QVERIFY(days && within30);
    for (int row = 0; row < 2; ++row) {
        QCOMPARE(rows.peekAt(row, days->index()).toDouble(), 30.0);
        QCOMPARE(rows.valueAt(row, days->index()).toDouble(), 30.0);
        QCOMPARE(rows.valueAt(row, within30->index()).toInt(), -1);
    }
    QVERIFY(query.refresh());
    QCOMPARE(rows.valueAt(0, days->index()).toDouble(), 29.0);
}

void TestReminderQuery::daysText_data()
{
    QTest::addColumn<double>("days");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const double minute = 1.0 / 1440, second = 1.0 / 86400;
    QTest::newRow("whole") << 60.0 << us << "60";
    QTest::newRow("a second past a whole day") << 60.0 + second << us << "60";
    QTest::newRow("a minute short of today, not -0") << -1.0 + (1439 * minute) << us << "0";
    QTest::newRow("zero") << 0.0 << us << "0";
    QTest::newRow("noon") << 0.5 << us << "0.5";
    QTest::newRow("a minute to midnight rounds up") << 1.0 - minute << us << "1";
    QTest::newRow("overdue by a fraction") << -0.25 << us << "-0.3";
    QTest::newRow("long overdue, no group separator") << -1234.0 << us << "-1234";
    QTest::newRow("decimal comma") << 30.75 << QLocale(QLocale::German, QLocale::Germany) << "30,8";
    QTest::newRow("C") << 30.75 << QLocale::c() << "30.8";
}

void TestReminderQuery::daysText()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(double, days);
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    const QLocale previous;
    QLocale::setDefault(locale);
    const auto restore = qScopeGuard([&previous] { QLocale::setDefault(previous); });
    QCOMPARE(ReminderSql::daysText(days), text);
}

QTEST_GUILESS_MAIN(TestReminderQuery)
#include "tst_reminderquery.moc"

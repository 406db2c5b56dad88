#include "core/compliance/CEProgress.h"

#include <QTest>

Q_DECLARE_METATYPE(QList<CEUEntry>)

// The cycle window and the count of hours against a requirement.
class TestCEProgress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void window_data();
    void window();
    void count_data();
    void count();
    void texts();
    void hours_data();
    void hours();
};

void TestCEProgress::window_data()
{
    QTest::addColumn<QDate>("expires");
    QTest::addColumn<int>("cycle");
    QTest::addColumn<QDate>("recert");
    QTest::addColumn<QDate>("from");

    QTest::newRow("expiry less the cycle") << QDate(2026, 6, 30) << 2 << QDate() << QDate(2024, 6, 30);
    QTest::newRow("later recertification starts it")
        << QDate(2026, 6, 30) << 2 << QDate(2025, 1, 15) << QDate(2025, 1, 15);
    QTest::newRow("earlier recertification ignored")
        << QDate(2026, 6, 30) << 2 << QDate(2023, 1, 15) << QDate(2024, 6, 30);
    QTest::newRow("29 February less one year") << QDate(2024, 2, 29) << 1 << QDate() << QDate(2023, 2, 28);
    QTest::newRow("29 February less four years") << QDate(2024, 2, 29) << 4 << QDate() << QDate(2020, 2, 29);
    QTest::newRow("ending on 28 February") << QDate(2025, 2, 28) << 1 << QDate() << QDate(2024, 2, 28);
}

void TestCEProgress::window()
{
    QFETCH(QDate, expires);
    QFETCH(int, cycle);
    QFETCH(QDate, recert);
    QFETCH(QDate, from);
    const CEWindow w = CEWindow::of(expires, cycle, recert);
    QCOMPARE(w.from, from);
    QCOMPARE(w.to, expires);
    QVERIFY(w.contains(from));
    QVERIFY(w.contains(expires));
    QVERIFY(!w.contains(from.addDays(-1)));
    QVERIFY(!w.contains(expires.addDays(1)));
}

namespace {
enum Category { National = 1, Local = 2, Individual = 3, Online = 4, Unmapped = 5 };

// 20 h total: National 10, Local 5, Individual 5; online hours count up to 4 in all.
CERequirement requirement()
{
    CERequirement r;
    r.certId = 7;
    r.totalTenths = 200;
    r.parts = {{QStringLiteral("National"), 100, {National}},
               {QStringLiteral("Local"), 50, {Local}},
               {QStringLiteral("Individual"), 50, {Individual, Online}}};
    r.caps = {{Online, 40}};
    return r;
}
} // namespace

void TestCEProgress::count_data()
{
    QTest::addColumn<QList<CEUEntry>>("ceus");
    QTest::addColumn<int>("total");
    QTest::addColumn<QList<int>>("parts");
    QTest::addColumn<bool>("met");

    const QDate first(2024, 7, 1), last(2026, 6, 30);
    QTest::newRow("nothing") << QList<CEUEntry>{} << 0 << QList<int>{0, 0, 0} << false;
    QTest::newRow("every part met") << QList<CEUEntry>{{National, 10, first}, {Local, 5, last}, {Individual, 5, first}}
                                    << 200 << QList<int>{100, 50, 50} << true;
    QTest::newRow("first and last day count, the days around do not")
        << QList<CEUEntry>{{National, 3, first},
                           {National, 4, last},
                           {National, 50, first.addDays(-1)},
                           {National, 50, last.addDays(1)}}
        << 70 << QList<int>{70, 0, 0} << false;
    QTest::newRow("a category over its cap")
        << QList<CEUEntry>{{Online, 3, first}, {Online, 6, last}} << 40 << QList<int>{0, 0, 40} << false;
    QTest::newRow("cap does not cut other categories of the part")
        << QList<CEUEntry>{{Online, 9, first}, {Individual, 2, first}} << 60 << QList<int>{0, 0, 60} << false;
    QTest::newRow("hours in no mapped category count in the total only")
        << QList<CEUEntry>{{Unmapped, 12, first}, {0, 3, first}} << 150 << QList<int>{0, 0, 0} << false;
    QTest::newRow("total met, a part short")
        << QList<CEUEntry>{{National, 20, first}} << 200 << QList<int>{200, 0, 0} << false;
    QTest::newRow("record without a date ignored")
        << QList<CEUEntry>{{National, 10, QDate()}} << 0 << QList<int>{0, 0, 0} << false;
}

void TestCEProgress::count()
{
    QFETCH(QList<CEUEntry>, ceus);
    QFETCH(int, total);
    QFETCH(QList<int>, parts);
    QFETCH(bool, met);
    const CEProgress p = CEProgress::count(requirement(), CEWindow::of(QDate(2026, 6, 30), 2, QDate(2024, 7, 1)), ceus);
    QCOMPARE(p.doneTenths, total);
    QCOMPARE(p.requiredTenths, 200);
    QList<int> done;
    for (const CEPartProgress &part : p.parts)
        done << part.doneTenths;
    QCOMPARE(done, parts);
    QCOMPARE(p.met(), met);
    QCOMPARE(p.missingText().isEmpty(), met);
}

void TestCEProgress::texts()
{
    CERequirement r;
    r.totalTenths = 600;
    r.parts = {{QStringLiteral("National"), 300, {1}},
               {QStringLiteral("Local"), 150, {2}},
               {QStringLiteral("Individual"), 150, {3}}};
    const QDate day(2025, 5, 5);
    const CEProgress p
        = CEProgress::count(r, CEWindow::of(QDate(2026, 1, 1), 2), {{1, 25, day}, {2, 10, day}, {3, 7, day}});
    QCOMPARE(p.text(QStringLiteral("EMT-P")),
             QStringLiteral("EMT-P: 42 of 60 h \u2014 National 25/30, Local 10/15, Individual 7/15"));
    QCOMPARE(p.missingText(), QStringLiteral("18 h \u2014 National 5, Local 5, Individual 8"));

    CERequirement plain;
    plain.totalTenths = 125;
    const CEProgress q = CEProgress::count(plain, CEWindow::of(QDate(2026, 1, 1), 2), {{9, 13, day}});
    QCOMPARE(q.text(QStringLiteral("EMR")), QStringLiteral("EMR: 13 of 12.5 h"));
    QVERIFY(q.met());
}

void TestCEProgress::hours_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("tenths");
    QTest::newRow("whole") << "60" << true << 600;
    QTest::newRow("half") << "12.5" << true << 125;
    QTest::newRow("comma") << "12,5" << true << 125;
    QTest::newRow("trailing point") << "8." << true << 80;
    QTest::newRow("two decimals") << "12.25" << false << 0;
    QTest::newRow("negative") << "-4" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("words") << "ten" << false << 0;
}

void TestCEProgress::hours()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, tenths);
    int parsed = 0;
    QCOMPARE(CEHours::parse(text, &parsed), ok);
    if (ok) {
        QCOMPARE(parsed, tenths);
        QCOMPARE(CEHours::text(parsed), text.endsWith('.') ? text.chopped(1) : QString(text).replace(',', '.'));
    }
}

QTEST_APPLESS_MAIN(TestCEProgress)
#include "tst_ceprogress.moc"

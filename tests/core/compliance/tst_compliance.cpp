#include "../records/MedicFixture.h"
#include "EngineTest.h"
#include "core/compliance/CERequirementStore.h"
#include "core/compliance/ComplianceQuery.h"
#include "core/compliance/ComplianceReport.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {
const QDate today(2026, 3, 10);

QStringList summary(const QList<ComplianceRow> &rows)
{
    QStringList out;
    for (const ComplianceRow &row : rows)
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(row.medicNum, ComplianceRow::problemText(row.problem), row.certName,
                        row.problem == ComplianceRow::Problem::CEShort ? row.progress.missingText() : QString());
    return out;
}
} // namespace

// Requirements in the database, each medic's progress and the compliance rows, on both engines.
class TestCompliance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init() { SKIP_UNAVAILABLE_ENGINE(); }

    void requirementRoundTrip();
    void requiredTypes_data();
    void requiredTypes();
    void ceShortRows();
    void rowsMatchAnIndependentCount();
    void csvByteForByte();
    void medicProgress();
};

void TestCompliance::requirementRoundTrip()
{
    MedicFixture f(EngineTest::engine());
    const int emt = f.addCert(QStringLiteral("EMT"), true);
    const int national = f.addCategory(QStringLiteral("National")), local = f.addCategory(QStringLiteral("Local")),
              online = f.addCategory(QStringLiteral("Online"));
    CERequirement r;
    r.certId = emt;
    r.totalTenths = 400;
    r.parts = {{QStringLiteral("National"), 200, {national}}, {QStringLiteral("Local"), 125, {local, online}}};
    r.caps = {{online, 50}, {national, 300}};
    QString error;
    QVERIFY2(CERequirementStore::save(f.db(), r, &error), qPrintable(error));
    CERequirement back;
    bool found = false;
    QVERIFY2(CERequirementStore::load(f.db(), emt, &back, &found, &error), qPrintable(error));
    QVERIFY(found);
    QCOMPARE(back, r);

    // Saved again with fewer parts: nothing of the old one stays.
    r.parts.removeLast();
    r.caps.remove(online);
    QVERIFY2(CERequirementStore::save(f.db(), r, &error), qPrintable(error));
    QVERIFY(CERequirementStore::load(f.db(), emt, &back, &found, &error));
    QCOMPARE(back, r);
    QCOMPARE(f.value(QStringLiteral("SELECT count(*) FROM CERequirementParts")).toInt(), 1);

    // A category that goes leaves the requirement; a type that goes takes it along.
    QVERIFY(f.run(QStringLiteral("DELETE FROM Categories WHERE CategoryID = ?"), {national}));
    QVERIFY(CERequirementStore::load(f.db(), emt, &back, &found, &error));
    QVERIFY(back.parts.first().categoryIds.isEmpty());
    QVERIFY(back.caps.isEmpty());
    QVERIFY(f.run(QStringLiteral("DELETE FROM Certs WHERE CertID = ?"), {emt}));
    QVERIFY(CERequirementStore::load(f.db(), emt, &back, &found, &error));
    QVERIFY(!found);
    QCOMPARE(f.value(QStringLiteral("SELECT count(*) FROM CERequirementParts")).toInt(), 0);
}

void TestCompliance::requiredTypes_data()
{
    QTest::addColumn<QDate>("expires"); // invalid: not held; a null date stored when "held"
    QTest::addColumn<bool>("held");
    QTest::addColumn<QVariant>("released");
    QTest::addColumn<QStringList>("rows");

    const QString missing = QStringLiteral("M1|missing required certification|CPR|");
    const QString expired = QStringLiteral("M1|expired required certification|CPR|");
    QTest::newRow("never held") << QDate() << false << QVariant() << QStringList{missing};
    QTest::newRow("expired") << today.addDays(-3) << true << QVariant() << QStringList{expired};
    QTest::newRow("expires today: expired") << today << true << QVariant() << QStringList{expired};
    QTest::newRow("current") << today.addDays(1) << true << QVariant() << QStringList{};
    QTest::newRow("held without an expiry date") << QDate() << true << QVariant() << QStringList{};
    QTest::newRow("released yesterday: left out") << QDate() << false << QVariant(today.addDays(-1)) << QStringList{};
    QTest::newRow("released today: left out") << QDate() << false << QVariant(today) << QStringList{};
    QTest::newRow("release date ahead: still active")
        << QDate() << false << QVariant(today.addDays(1)) << QStringList{missing};
}

void TestCompliance::requiredTypes()
{
    QFETCH(QDate, expires);
    QFETCH(bool, held);
    QFETCH(QVariant, released);
    QFETCH(QStringList, rows);
    MedicFixture f(EngineTest::engine());
    f.addMedic(QStringLiteral("M1"), QStringLiteral("Ann"), QStringLiteral("Lee"));
    if (!released.isNull())
        QVERIFY(f.run(QStringLiteral("UPDATE Medics SET ReleaseDate = ? WHERE MedicNum = 'M1'"),
                      {f.date(released.toDate())}));
    const int cpr = f.addCert(QStringLiteral("CPR"), true);
    const int hazmat = f.addCert(QStringLiteral("Hazmat"), false);
    Q_UNUSED(hazmat) // not required: never a row
    if (held)
        f.holds(QStringLiteral("M1"), cpr, expires);
    QList<ComplianceRow> result;
    QString error;
    QVERIFY2(ComplianceQuery::run(f.db(), today, 90, &result, &error), qPrintable(error));
    QCOMPARE(summary(result), rows);
    if (!result.isEmpty()) {
        QCOMPARE(result.first().name, QStringLiteral("Lee, Ann"));
        QCOMPARE(result.first().expires, held ? expires : QDate());
    }
}

void TestCompliance::ceShortRows()
{
    MedicFixture f(EngineTest::engine());
    const int paramedic = f.addCert(QStringLiteral("EMT-P"), false);
    const int national = f.addCategory(QStringLiteral("NREMT")), local = f.addCategory(QStringLiteral("County"));
    const int cls = f.addClass(QStringLiteral("Airway"), national);
    CERequirement r;
    r.certId = paramedic;
    r.totalTenths = 600;
    r.parts = {{QStringLiteral("National"), 300, {national}}, {QStringLiteral("Local"), 150, {local}}};
    QString error;
    QVERIFY2(CERequirementStore::save(f.db(), r, &error), qPrintable(error));

    // Inside the 90 days, short; inside, met; beyond the 90 days; on the 90th day;
    // expiring today (expired, not in the CE check).
    const struct
    {
        const char *medic;
        QDate expires;
        int national, local;
    } cases[] = {{"A1", today.addDays(30), 25, 10},
                 {"A2", today.addDays(30), 45, 15},
                 {"A3", today.addDays(91), 0, 0},
                 {"A4", today.addDays(90), 0, 0},
                 {"A5", today, 0, 0}};
    for (const auto &c : cases) {
        f.addMedic(QLatin1String(c.medic), QStringLiteral("F"), QLatin1String(c.medic));
        f.holds(QLatin1String(c.medic), paramedic, c.expires);
        f.addCeu(QLatin1String(c.medic), cls, national, c.national, c.expires.addYears(-1));
        f.addCeu(QLatin1String(c.medic), cls, local, c.local, c.expires.addYears(-1));
    }
    // Hours before the medic's later recertification no longer count.
    f.addMedic(QStringLiteral("A6"), QStringLiteral("F"), QStringLiteral("A6"), QVariant(), today.addDays(-100));
    f.holds(QStringLiteral("A6"), paramedic, today.addDays(10));
    f.addCeu(QStringLiteral("A6"), cls, national, 60, today.addDays(-101));
    f.addCeu(QStringLiteral("A6"), cls, local, 15, today.addDays(-100));

    QList<ComplianceRow> rows;
    QVERIFY2(ComplianceQuery::run(f.db(), today, 90, &rows, &error), qPrintable(error));
    QCOMPARE(summary(rows), (QStringList{QStringLiteral("A1|CE hours short|EMT-P|25 h \u2014 National 5, Local 5"),
                                         QStringLiteral("A4|CE hours short|EMT-P|60 h \u2014 National 30, Local 15"),
                                         QStringLiteral("A6|CE hours short|EMT-P|45 h \u2014 National 30")}));
}

void TestCompliance::rowsMatchAnIndependentCount()
{
    MedicFixture f(EngineTest::engine());
    QRandomGenerator random(20260310);
    const int req = f.addCert(QStringLiteral("BLS"), true), opt = f.addCert(QStringLiteral("ACLS"), false);
    const int cat = f.addCategory(QStringLiteral("Any"));
    const int cls = f.addClass(QStringLiteral("Class"), cat);
    CERequirement r;
    r.certId = opt;
    r.totalTenths = 100;
    QString error;
    QVERIFY(CERequirementStore::save(f.db(), r, &error));
    const int north = f.addSite(QStringLiteral("North")), south = f.addSite(QStringLiteral("South"));
    int missing = 0, expired = 0, shortCE = 0;
    QStringList expectedOrder;
    for (int i = 0; i < 60; ++i) {
        const QString number = QStringLiteral("N%1").arg(i, 3, 10, QLatin1Char('0'));
        f.addMedic(number, QStringLiteral("F"), QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0')));
        const bool released = random.bounded(6) == 0;
        if (released)
            QVERIFY(f.run(QStringLiteral("UPDATE Medics SET ReleaseDate = ? WHERE MedicNum = ?"),
                          {f.date(today.addDays(-random.bounded(1, 400))), number}));
        f.link(number, random.bounded(2) ? north : south, true);
        const int reqState = random.bounded(3); // 0 none, 1 expired, 2 current
        if (reqState > 0)
            f.holds(number, req, reqState == 1 ? today.addDays(-random.bounded(0, 50)) : today.addDays(5));
        const int expiresIn = random.bounded(1, 200);
        f.holds(number, opt, today.addDays(expiresIn));
        const int hours = random.bounded(0, 15);
        f.addCeu(number, cls, cat, hours, today.addDays(expiresIn - 300));
        if (released)
            continue;
        missing += reqState == 0;
        expired += reqState == 1;
        shortCE += expiresIn <= 90 && hours < 10;
    }
    QList<ComplianceRow> rows;
    QVERIFY2(ComplianceQuery::run(f.db(), today, 90, &rows, &error), qPrintable(error));
    int seen[3] = {0, 0, 0};
    for (const ComplianceRow &row : rows)
        ++seen[int(row.problem)];
    QCOMPARE(seen[0], missing);
    QCOMPARE(seen[1], expired);
    QCOMPARE(seen[2], shortCE);
    // By site, then name.
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const ComplianceRow &a = rows.at(i - 1), &b = rows.at(i);
        QVERIFY(a.site < b.site || (a.site == b.site && a.name <= b.name));
        QVERIFY(!b.site.isEmpty());
    }
}

void TestCompliance::csvByteForByte()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    MedicFixture f(EngineTest::engine());
    const int cpr = f.addCert(QStringLiteral("CPR"), true);
    const int emt = f.addCert(QStringLiteral("EMT \"Basic\""), false);
    const int cat = f.addCategory(QStringLiteral("National"));
    const int cls = f.addClass(QStringLiteral("Class"), cat);
    CERequirement r;
    r.certId = emt;
    r.totalTenths = 125;
    r.parts = {{QStringLiteral("National"), 80, {cat}}};
    QString error;
    QVERIFY(CERequirementStore::save(f.db(), r, &error));
    const int site = f.addSite(QStringLiteral("Main, East"));
    QVERIFY(f.run(QStringLiteral("INSERT INTO Medics (MedicNum, LASTNAME, FIRSTNAME, Middle) VALUES "
                                 "('7', 'O''Neil', 'Sam', 'J')")));
    f.link(QStringLiteral("7"), site, true);
    f.holds(QStringLiteral("7"), cpr, QDate(2026, 1, 2));
    f.holds(QStringLiteral("7"), emt, QDate(2026, 4, 1));
    f.addCeu(QStringLiteral("7"), cls, cat, 6, QDate(2025, 1, 1));
    f.addMedic(QStringLiteral("8"), QStringLiteral("Bo"), QStringLiteral("Ray"));

    QList<ComplianceRow> rows;
    QVERIFY2(ComplianceQuery::run(f.db(), today, 90, &rows, &error), qPrintable(error));
    const QByteArray expected = "\"MedicNum\",\"Name\",\"Site\",\"Problem\",\"Certification\",\"Expires\","
                                "\"HoursDone\",\"HoursRequired\"\r\n"
                                "\"7\",\"O'Neil, Sam J\",\"Main, East base\",\"expired required certification\","
                                "\"CPR\",\"1/2/2026\",\"\",\"\"\r\n"
                                "\"7\",\"O'Neil, Sam J\",\"Main, East base\",\"CE hours short\","
                                "\"EMT \"\"Basic\"\"\",\"4/1/2026\",\"6\",\"12.5\"\r\n"
                                "\"8\",\"Ray, Bo\",\"\",\"missing required certification\",\"CPR\",\"\",\"\",\"\"\r\n";
    QCOMPARE(ComplianceReport::csv(rows), expected);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("compliance.csv"));
    QVERIFY2(ComplianceReport::writeCsv(file, rows, &error), qPrintable(error));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), expected);
    QCOMPARE(written.permissions() & (QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
    QCOMPARE(ComplianceReport::csv({}),
             QByteArray("\"MedicNum\",\"Name\",\"Site\",\"Problem\",\"Certification\",\"Expires\",\"HoursDone\","
                        "\"HoursRequired\"\r\n"));
}

void TestCompliance::medicProgress()
{
    MedicFixture f(EngineTest::engine());
    const int p = f.addCert(QStringLiteral("EMT-P"), true), cpr = f.addCert(QStringLiteral("CPR"), true);
    const int national = f.addCategory(QStringLiteral("National"));
    const int cls = f.addClass(QStringLiteral("Class"), national);
    CERequirement r;
    r.certId = p;
    r.totalTenths = 600;
    r.parts = {{QStringLiteral("National"), 300, {national}}};
    QString error;
    QVERIFY(CERequirementStore::save(f.db(), r, &error));
    f.addMedic(QStringLiteral("M1"), QStringLiteral("Ann"), QStringLiteral("Lee"));
    f.holds(QStringLiteral("M1"), p, QDate(2026, 6, 30));
    f.holds(QStringLiteral("M1"), cpr, QDate(2026, 6, 30)); // no requirement: no line
    f.addCeu(QStringLiteral("M1"), cls, national, 25, QDate(2024, 6, 30));
    f.addCeu(QStringLiteral("M1"), cls, national, 9, QDate(2024, 6, 29)); // the day before the window
    QList<MedicCEProgress> progress;
    QVERIFY2(MedicCEProgress::forMedic(f.db(), QStringLiteral("M1"), &progress, &error), qPrintable(error));
    QCOMPARE(MedicCEProgress::lines(progress), QStringList{QStringLiteral("EMT-P: 25 of 60 h \u2014 National 25/30")});
}

QTEST_MAIN(TestCompliance)
#include "tst_compliance.moc"

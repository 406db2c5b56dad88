// The compliance rows over the demonstration file of vantrel-sample (10,000
// medics, CEU rows, LastStateRecertDate set) with requirements on three types,
// some medics released and some certifications expiring on 29 February,
// against one SQLite statement that gives the same rows. Both are checked to
// give the same rows before either is timed.
#include "core/compliance/CERequirementStore.h"
#include "core/compliance/ComplianceQuery.h"
#include "core/data/Dialect.h"
#include "core/data/TDM.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "BenchSupport.h"

#include <algorithm>
#include <memory>

namespace {

const QString kKey = QStringLiteral("bench-compliance-key");
// 29 February 2028 lies inside the 90 days.
const QDate kToday(2028, 1, 15);
constexpr int kDays = 90;

// The same rows as ComplianceQuery::run. SQLite's date(x, '-N years') takes
// 29 February to 1 March where QDate::addYears gives 28 February: corrected.
const char *const kReference = R"SQL(
WITH active AS (
  SELECT MedicNum, LASTNAME, FIRSTNAME, Middle, date(LastStateRecertDate) AS recert FROM Medics
  WHERE ReleaseDate IS NULL OR date(ReleaseDate) > :today),
site AS (
  SELECT x.MedicNum, MIN(s.SiteName) AS SiteName FROM MedicXSite x INNER JOIN Sites s ON s.SiteID = x.SiteID
  WHERE x.main = :yes GROUP BY x.MedicNum),
req AS (
  SELECT a.MedicNum, c.CertName, CASE WHEN x.MedicNum IS NULL THEN 0 ELSE 1 END AS problem,
         date(x.Expires) AS expires, NULL AS done, NULL AS required
  FROM active a CROSS JOIN Certs c
  LEFT JOIN MedicXCert x ON x.MedicNum = a.MedicNum AND x.CertID = c.CertID
  WHERE COALESCE(c.Required, 0) <> 0 AND (x.MedicNum IS NULL OR date(x.Expires) <= :today)),
due AS (
  SELECT x.MedicNum, x.CertID, c.CertName, date(x.Expires) AS expires, a.recert,
         CASE WHEN strftime('%m-%d', x.Expires) = '02-29'
                   AND strftime('%m-%d', date(x.Expires, '-' || COALESCE(c.RenewalCycle, 0) || ' years')) <> '02-29'
              THEN date(x.Expires, '-' || COALESCE(c.RenewalCycle, 0) || ' years', '-1 day')
              ELSE date(x.Expires, '-' || COALESCE(c.RenewalCycle, 0) || ' years') END AS cycleStart
  FROM MedicXCert x INNER JOIN active a ON a.MedicNum = x.MedicNum INNER JOIN Certs c ON c.CertID = x.CertID
  INNER JOIN CERequirements r ON r.CertID = x.CertID
  WHERE date(x.Expires) > :today AND date(x.Expires) <= :last),
win AS (
  SELECT MedicNum, CertID, CertName, expires,
         CASE WHEN recert IS NOT NULL AND recert > cycleStart THEN recert ELSE cycleStart END AS wfrom FROM due),
cat AS (
  SELECT w.MedicNum, w.CertID, COALESCE(u.CategoryID, 0) AS CategoryID, SUM(COALESCE(u.Hours, 0)) * 10 AS raw
  FROM win w INNER JOIN MedicCEUs u ON u.MedicNum = w.MedicNum
  WHERE date(u.DateCompleted) BETWEEN w.wfrom AND w.expires
  GROUP BY w.MedicNum, w.CertID, COALESCE(u.CategoryID, 0)),
capped AS (
  SELECT cat.MedicNum, cat.CertID, rc.PartID,
         CASE WHEN rc.CapTenths IS NOT NULL AND rc.CapTenths < cat.raw THEN rc.CapTenths ELSE cat.raw END AS tenths
  FROM cat LEFT JOIN CERequirementCategories rc ON rc.CertID = cat.CertID AND rc.CategoryID = cat.CategoryID),
totals AS (SELECT MedicNum, CertID, SUM(tenths) AS done FROM capped GROUP BY MedicNum, CertID),
partDone AS (
  SELECT MedicNum, CertID, PartID, SUM(tenths) AS done FROM capped WHERE PartID IS NOT NULL
  GROUP BY MedicNum, CertID, PartID),
shortParts AS (
  SELECT w.MedicNum, w.CertID FROM win w INNER JOIN CERequirementParts p ON p.CertID = w.CertID
  LEFT JOIN partDone d ON d.MedicNum = w.MedicNum AND d.CertID = w.CertID AND d.PartID = p.PartID
  WHERE COALESCE(d.done, 0) < p.PartTenths GROUP BY w.MedicNum, w.CertID),
ce AS (
  SELECT w.MedicNum, w.CertName, 2 AS problem, w.expires, COALESCE(t.done, 0) AS done, r.TotalTenths AS required
  FROM win w INNER JOIN CERequirements r ON r.CertID = w.CertID
  LEFT JOIN totals t ON t.MedicNum = w.MedicNum AND t.CertID = w.CertID
  LEFT JOIN shortParts s ON s.MedicNum = w.MedicNum AND s.CertID = w.CertID
  WHERE COALESCE(t.done, 0) < r.TotalTenths OR s.MedicNum IS NOT NULL),
named AS (
  SELECT MedicNum, trim(LASTNAME) AS family,
         trim(COALESCE(trim(FIRSTNAME), '') || ' ' || COALESCE(trim(Middle), '')) AS given FROM active)
SELECT p.MedicNum,
       CASE WHEN n.given = '' THEN COALESCE(n.family, '') WHEN COALESCE(n.family, '') = '' THEN n.given
            ELSE n.family || ', ' || n.given END AS Name,
       COALESCE(site.SiteName, '') AS Site, p.problem, p.CertName, p.expires, p.done, p.required
FROM (SELECT * FROM req UNION ALL SELECT * FROM ce) p
INNER JOIN named n ON n.MedicNum = p.MedicNum
LEFT JOIN site ON site.MedicNum = p.MedicNum
ORDER BY site.SiteName IS NULL, lower(site.SiteName), lower(Name), p.MedicNum, lower(p.CertName), p.problem
)SQL";

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<TDM> dm;
    QString error;
};

bool exec(QSqlQuery &q, const QString &sql, QString *error)
{
    if (q.exec(sql))
        return true;
    *error = q.lastError().text() + QStringLiteral(": ") + sql;
    return false;
}

int idOf(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0).toInt() : 0;
}

// Requirements on EMT-P (the registry's paramedic model), EMT-B and CPR; every
// 13th medic released (some in the future); every tenth EMT-P expiring on 29
// February with hours on the 28th of two years before.
bool prepare(Fixture &f)
{
    const QSqlDatabase db = f.dm->ADOConnection();
    const int airway = idOf(db, QStringLiteral("SELECT CategoryID FROM Categories WHERE CatName = 'Airway'"));
    const int cardiology = idOf(db, QStringLiteral("SELECT CategoryID FROM Categories WHERE CatName = 'Cardiology'"));
    const int trauma = idOf(db, QStringLiteral("SELECT CategoryID FROM Categories WHERE CatName = 'Trauma'"));
    const int operations = idOf(db, QStringLiteral("SELECT CategoryID FROM Categories WHERE CatName = 'Operations'"));
    const int paramedic = idOf(db, QStringLiteral("SELECT CertID FROM Certs WHERE CertName = 'EMT-P'"));
    const int basic = idOf(db, QStringLiteral("SELECT CertID FROM Certs WHERE CertName = 'EMT-B'"));
    const int cpr = idOf(db, QStringLiteral("SELECT CertID FROM Certs WHERE CertName = 'CPR'"));
    if (!airway || !cardiology || !trauma || !operations || !paramedic || !basic || !cpr) {
        f.error = QStringLiteral("the sample lacks a category or type the benchmark names");
        return false;
    }
    CERequirement p{paramedic,
                    600,
                    {{QStringLiteral("National"), 300, {airway}},
                     {QStringLiteral("Local"), 150, {cardiology, trauma}},
                     {QStringLiteral("Individual"), 150, {operations}}},
                    {{operations, 40}}};
    CERequirement b{basic, 40, {{QStringLiteral("National"), 20, {airway, cardiology}}}, {}};
    CERequirement c{cpr, 8, {}, {{airway, 20}}};
    for (const CERequirement &r : {p, b, c})
        if (!CERequirementStore::save(db, r, &f.error))
            return false;
    QSqlQuery q(db);
    return exec(q,
                QStringLiteral("UPDATE Medics SET ReleaseDate = CASE WHEN rowid % 2 = 0 THEN '2027-06-01 00:00:00' "
                               "ELSE '2028-03-01 00:00:00' END WHERE rowid % 13 = 0"),
                &f.error)
           && exec(q,
                   QStringLiteral("UPDATE MedicXCert SET Expires = '2028-02-29 00:00:00' WHERE CertID = %1 "
                                  "AND rowid % 10 = 0")
                       .arg(paramedic),
                   &f.error)
           && exec(
               q,
               QStringLiteral("INSERT INTO MedicCEUs (MedicNum, ClassID, CategoryID, Hours, DateCompleted, Refresh) "
                              "SELECT x.MedicNum, (SELECT MIN(ClassID) FROM Classes), %1, 30, "
                              "'2026-02-28 00:00:00', 0 FROM MedicXCert x WHERE x.CertID = %2 "
                              "AND x.Expires = '2028-02-29 00:00:00'")
                   .arg(airway)
                   .arg(paramedic),
               &f.error);
}

// Made on first use; closed in main() while the application still exists.
std::unique_ptr<Fixture> g_fixture;

Fixture &fixture()
{
    if (g_fixture)
        return *g_fixture;
    g_fixture = std::make_unique<Fixture>();
    Fixture &f = *g_fixture;
    const QString tool
        = QStandardPaths::findExecutable(QStringLiteral("vantrel-sample"), {QCoreApplication::applicationDirPath()});
    if (tool.isEmpty()) {
        f.error = QStringLiteral("vantrel-sample is not built beside the benchmark");
        return f;
    }
    QProcess run;
    run.start(tool,
              {QStringLiteral("--out"), f.dir.path(), QStringLiteral("--medics"), QString::number(benchMedicCount()),
               QStringLiteral("--today"), kToday.toString(Qt::ISODate), QStringLiteral("--key"), kKey});
    if (!run.waitForFinished(1800000) || run.exitCode() != 0) {
        f.error = QString::fromLocal8Bit(run.readAllStandardError());
        return f;
    }
    const auto [user, password] = TDM::workgroupLogin(kKey);
    f.dm = std::make_unique<TDM>();
    if (!f.dm->open(user, password, f.dir.path())) {
        f.error = f.dm->openError();
        f.dm.reset();
        return f;
    }
    if (!prepare(f))
        f.dm.reset();
    return f;
}

QVariantMap referenceBinds(const QSqlDatabase &db)
{
    return {{QStringLiteral("today"), kToday.toString(Qt::ISODate)},
            {QStringLiteral("last"), kToday.addDays(kDays).toString(Qt::ISODate)},
            {QStringLiteral("yes"), Dialect::forDatabase(db).toDb(true, FieldKind::YesNo)}};
}

// One line per row, as both sides give it.
QStringList lines(const QList<ComplianceRow> &rows)
{
    QStringList out;
    for (const ComplianceRow &r : rows) {
        const bool ce = r.problem == ComplianceRow::Problem::CEShort;
        out << QStringList{r.medicNum,
                           r.name,
                           r.site,
                           QString::number(int(r.problem)),
                           r.certName,
                           r.expires.toString(Qt::ISODate),
                           ce ? QString::number(r.progress.doneTenths) : QString(),
                           ce ? QString::number(r.progress.requiredTenths) : QString()}
                   .join(QLatin1Char('|'));
    }
    return out;
}

QStringList lines(const QList<QVariantList> &rows)
{
    QStringList out;
    for (const QVariantList &r : rows) {
        QStringList cells;
        for (const QVariant &v : r)
            cells << (v.isNull() ? QString() : v.toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Equal as sets of rows: the program orders names by the locale's collation, the statement by lower().
bool sameRows(QStringList a, QStringList b, QString *why)
{
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    if (a == b)
        return true;
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a.at(i) != b.at(i)) {
            *why = QStringLiteral("rows differ: %1 / %2").arg(a.at(i), b.at(i));
            return false;
        }
    *why = QStringLiteral("%1 rows against %2").arg(a.size()).arg(b.size());
    return false;
}

bool checked(benchmark::State &state, Fixture &f)
{
    if (!f.dm) {
        state.SkipWithError(qPrintable(f.error));
        return false;
    }
    static bool compared = false, equal = false;
    static QString why;
    if (!compared) {
        compared = true;
        const QSqlDatabase db = f.dm->ADOConnection();
        QList<ComplianceRow> rows;
        QList<QVariantList> reference;
        equal = ComplianceQuery::run(db, kToday, kDays, &rows, &why)
                && readForwardOnly(db, QString::fromUtf8(kReference), referenceBinds(db), &reference, &why)
                && sameRows(lines(rows), lines(reference), &why);
    }
    if (!equal)
        state.SkipWithError(qPrintable(why));
    return equal;
}

void BM_ComplianceQuery(benchmark::State &state)
{
    Fixture &f = fixture();
    if (!checked(state, f))
        return;
    const QSqlDatabase db = f.dm->ADOConnection();
    QList<ComplianceRow> rows;
    QString error;
    for (auto _ : state) {
        if (!ComplianceQuery::run(db, kToday, kDays, &rows, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        benchmark::DoNotOptimize(rows.size());
    }
    int ce = 0;
    for (const ComplianceRow &r : rows)
        ce += r.problem == ComplianceRow::Problem::CEShort;
    state.counters["rows"] = double(rows.size());
    state.counters["ceRows"] = double(ce);
}
BENCHMARK(BM_ComplianceQuery)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReferenceStatement(benchmark::State &state)
{
    Fixture &f = fixture();
    if (!checked(state, f))
        return;
    const QSqlDatabase db = f.dm->ADOConnection();
    const QVariantMap binds = referenceBinds(db);
    QList<QVariantList> rows;
    QString error;
    for (auto _ : state) {
        if (!readForwardOnly(db, QString::fromUtf8(kReference), binds, &rows, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        benchmark::DoNotOptimize(rows.size());
    }
    state.counters["rows"] = double(rows.size());
}
BENCHMARK(BM_ReferenceStatement)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_fixture.reset();
    return 0;
}

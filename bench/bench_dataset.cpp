#include "core/data/DataSet.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "BenchSupport.h"

namespace {

// The medics (VANTREL_BENCH_MEDICS, 10,000 by default) with 4 certifications each, and 20 certification types.
void fillSample(QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral(
        "CREATE TABLE Medics (MedicNum TEXT COLLATE NOCASE NOT NULL PRIMARY KEY, LASTNAME TEXT COLLATE NOCASE, "
        "Middle TEXT, FIRSTNAME TEXT, ADDRESS TEXT, CITY TEXT, STATE TEXT, ZIP TEXT, Homephone TEXT, WorkPhone TEXT, "
        "CellPhone TEXT, PagerNum TEXT, email TEXT, DOB TEXT, Status INTEGER, SSN4 TEXT, LastStateRecertDate TEXT, "
        "Notes TEXT, HireDate TEXT, ReleaseDate TEXT, InitialCertDate TEXT)"));
    q.exec(QStringLiteral("CREATE TABLE Certs (CertID INTEGER PRIMARY KEY, CertName TEXT, CertFull TEXT, "
                          "RenewalCycle INTEGER, Required INTEGER NOT NULL DEFAULT 0)"));
    q.exec(QStringLiteral("CREATE TABLE MedicXCert (MedicNum TEXT NOT NULL, CertID INTEGER NOT NULL, Expires TEXT, "
                          "PRIMARY KEY (MedicNum, CertID))"));
    db.transaction();
    QSqlQuery ins(db);
    ins.prepare(QStringLiteral("INSERT INTO Medics (MedicNum, LASTNAME, FIRSTNAME, ADDRESS, CITY, STATE, ZIP, "
                               "Homephone, email, DOB, Status, HireDate) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (int i = 0; i < benchMedicCount(); ++i) {
        const QString n = QString::number(i);
        for (const QVariant &v :
             {QVariant(medicNumber(i)), QVariant(QStringLiteral("Last%1").arg((i * 7919) % benchMedicCount())),
              QVariant(QStringLiteral("First") + n), QVariant(n + QStringLiteral(" Main Street")),
              QVariant(QStringLiteral("Trenton")), QVariant(QStringLiteral("NJ")), QVariant(QStringLiteral("08022")),
              QVariant(QStringLiteral("(609) 123-1234")), QVariant(QStringLiteral("m%1@example.com").arg(i)),
              QVariant(QStringLiteral("1980-02-04 00:00:00")), QVariant(1 + i % 2),
              QVariant(QStringLiteral("2001-06-01 00:00:00"))})
            ins.addBindValue(v);
        ins.exec();
    }
    for (int c = 1; c <= 20; ++c)
        q.exec(QStringLiteral(
                   "INSERT INTO Certs (CertID, CertName, CertFull, RenewalCycle) VALUES (%1, 'C%1', 'Cert %1', 2)")
                   .arg(c));
    ins.prepare(
        QStringLiteral("INSERT INTO MedicXCert (MedicNum, CertID, Expires) VALUES (?, ?, '2025-01-01 00:00:00')"));
    for (int i = 0; i < benchMedicCount(); ++i)
        for (int c = 0; c < 4; ++c) {
            ins.addBindValue(medicNumber(i));
            ins.addBindValue(1 + (i + c * 5) % 20);
            ins.exec();
        }
    db.commit();
}

QSqlDatabase sampleDatabase()
{
    return scratchDatabase(QStringLiteral("bench"), fillSample);
}

void BM_OpenMedics(benchmark::State &state)
{
    const QSqlDatabase db = sampleDatabase();
    for (auto _ : state) {
        DataSet ds(db);
        ds.setSql(QStringLiteral("Select * from Medics order by lastname"));
        ds.setUpdateTable(QStringLiteral("Medics"), {QStringLiteral("MedicNum")});
        ds.open();
        benchmark::DoNotOptimize(ds.recordCount());
    }
}
BENCHMARK(BM_OpenMedics)->Unit(benchmark::kMillisecond);

// The reference: the same statement through a plain forward-only query reading
// every value, checked to give the data set's values before it is timed.
void BM_OpenMedicsForwardOnly(benchmark::State &state)
{
    const QSqlDatabase db = sampleDatabase();
    DataSet ds(db);
    ds.setSql(QStringLiteral("Select * from Medics order by lastname"));
    ds.setUpdateTable(QStringLiteral("Medics"), {QStringLiteral("MedicNum")});
    ds.open();
    QList<QVariantList> rows;
    QString error;
    if (!sameAsForwardOnly(ds, &rows, &error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    for (auto _ : state) {
        if (!readForwardOnly(db, ds.sql(), {}, &rows, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        benchmark::DoNotOptimize(rows.size());
    }
    state.counters["medics"] = benchMedicCount();
}
BENCHMARK(BM_OpenMedicsForwardOnly)->Unit(benchmark::kMillisecond);

void BM_NextWithLookup(benchmark::State &state)
{
    const QSqlDatabase db = sampleDatabase();
    DataSet certs(db);
    certs.setTable(QStringLiteral("Certs"), QStringLiteral("CertName"));
    certs.open();
    DataSet ds(db);
    ds.setTable(QStringLiteral("MedicXCert"), QStringLiteral("MedicNum, CertID"));
    Field &name = ds.addLookupField(
        QStringLiteral("CertName"),
        {{QStringLiteral("CertID")}, &certs, {QStringLiteral("CertID")}, QStringLiteral("CertName")});
    ds.open();
    for (auto _ : state) {
        ds.first();
        for (int i = 0; i < 1000; ++i) {
            ds.next();
            benchmark::DoNotOptimize(name.asString());
        }
    }
}
BENCHMARK(BM_NextWithLookup)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}

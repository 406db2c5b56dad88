// The work-table fill of a reminder run, against SQL run by the sqlite3 tool
// that builds the same work table (checked row for row, every column, before
// anything is timed): once on a generated file where every medic has
// certifications due, once on the demonstration file of vantrel-sample.
//
// VANTREL_BENCH_MEDICS sets the medic count (10,000 by default);
// VANTREL_BENCH_SAMPLE_DIR keeps the sample file between runs.
// For whole-process timing: `bench_fill --fill-once` fills the sample file
// once, `bench_fill --reference-script` prints the reference SQL.
#include "core/common/Dates.h"
#include "core/data/Dialect.h"
#include "core/data/Schema.h"
#include "core/data/TDM.h"
#include "core/reminders/OutputSource.h"
#include "core/reminders/ReminderSql.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "FillReference.h"
#include "SampleDatabase.h"

#include <cstdio>
#include <memory>

namespace {

const QDate today(2026, 3, 10);
using namespace FillReference;

struct Database
{
    QTemporaryDir temporary;
    QString dir;
    std::unique_ptr<TDM> owned;
    TDM *dm = nullptr;
    QString error;
    bool checked = false;
    QString file() const { return QDir(dir).filePath(TDM::databaseFileName()); }
};

// Each medic: a main site, one overdue certification, one due in 1-30 days,
// one in 61-90 days and one that is not due; every 50th medic has one more,
// expiring at a time of day.
Database &database()
{
    static Database db = [] {
        Database d;
        d.dir = d.temporary.path();
        const QString user = QStringLiteral("bench");
        const QString password = QStringLiteral("bench-password");
        if (!TDM::createDatabase(d.dir, user, password, &d.error))
            return d;
        d.owned = std::make_unique<TDM>();
        d.dm = d.owned.get();
        if (!d.dm->open(user, password, d.dir)) {
            d.error = d.dm->openError();
            return d;
        }
        QSqlDatabase c = d.dm->ADOConnection();
        QSqlQuery q(c);
        q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        for (const char *cert : {"ACLS", "BLS", "CPR", "EMT", "PALS", "PHTLS"}) {
            q.prepare(QStringLiteral("INSERT INTO Certs (CertName, CertFull, RenewalCycle) VALUES (?, ?, 2)"));
            q.addBindValue(QLatin1String(cert));
            q.addBindValue(QLatin1String(cert));
            q.exec();
        }
        for (int s = 1; s <= 20; ++s) {
            q.prepare(QStringLiteral("INSERT INTO Sites (Site, SiteName, SupervisorFirst, SupervisorLast, email) "
                                     "VALUES (?, ?, 'Sue', 'Visor', ?)"));
            q.addBindValue(QStringLiteral("S%1").arg(s));
            q.addBindValue(QStringLiteral("Station %1").arg(s));
            q.addBindValue(s % 3 ? QVariant(QStringLiteral("s%1@example.org").arg(s)) : QVariant());
            q.exec();
        }
        QSqlQuery medic(c), site(c), cert(c);
        medic.prepare(QStringLiteral("INSERT INTO Medics (MedicNum, FIRSTNAME, Middle, LASTNAME, ADDRESS, CITY, STATE, "
                                     "ZIP, email) VALUES (?, 'Ann', ?, 'Adams', '1 Elm St', 'Springfield', 'IL', "
                                     "'62701', ?)"));
        site.prepare(QStringLiteral("INSERT INTO MedicXSite (MedicNum, SiteID, main) VALUES (?, ?, 1)"));
        cert.prepare(QStringLiteral("INSERT INTO MedicXCert (MedicNum, CertID, Instructor, Issued, Expires) "
                                    "VALUES (?, ?, 0, ?, ?)"));
        const int medics = benchMedicCount();
        for (int m = 0; m < medics; ++m) {
            const QString number = medicNumber(m);
            medic.addBindValue(number);
            medic.addBindValue(m % 2 ? QVariant(QStringLiteral("B")) : QVariant());
            medic.addBindValue(m % 4 ? QVariant(QStringLiteral("m%1@example.org").arg(m)) : QVariant());
            medic.exec();
            // Every 7th medic has no main site.
            if (m % 7) {
                site.addBindValue(number);
                site.addBindValue(m % 20 + 1);
                site.exec();
            }
            const int offsets[] = {-(m % 300), 1 + m % 30, 61 + m % 30, 200};
            for (int c = 0; c < 4; ++c) {
                cert.addBindValue(number);
                cert.addBindValue((m + c) % 5 + 1);
                cert.addBindValue(stamp(QDateTime(today.addDays(offsets[c] - 730), QTime(0, 0))));
                cert.addBindValue(stamp(QDateTime(today.addDays(offsets[c]), QTime(0, 0))));
                cert.exec();
            }
            if (m % 50 == 0) {
                cert.addBindValue(number);
                cert.addBindValue(6);
                cert.addBindValue(stamp(QDateTime(today.addDays(-700), QTime(0, 0))));
                cert.addBindValue(stamp(QDateTime(today.addDays(m % 92 - 1), QTime((m / 50) % 24, 30, 15))));
                cert.exec();
            }
        }
        q.exec(QStringLiteral("COMMIT"));
        return d;
    }();
    return db;
}

// The program's fill and the reference give the same work table; checked once a database.
// vantrel-sample's file, with the expiry dates spread around the day the fill runs on.
Database &sampleDatabase()
{
    static Database db = [] {
        Database d;
        SampleDatabase &sample = SampleDatabase::get(today);
        d.dir = sample.dir;
        d.dm = sample.dm.get();
        d.error = sample.error;
        return d;
    }();
    return db;
}

bool check(Database &db, const QString &script, QString *error)
{
    if (db.checked)
        return true;
    OutputSource output(db.dm->ADOConnection());
    if (!output.fillOutputSource(ReminderSql(), today)) {
        *error = output.lastError().description;
        return false;
    }
    const QStringList program = dump(db.dm->ADOConnection());
    if (!runReference(db.file(), script, error))
        return false;
    const QStringList reference = dump(db.dm->ADOConnection());
    if (program.isEmpty() || program.size() != output.rowCount()) {
        *error = QStringLiteral("the program's fill left %1 rows, read back %2")
                     .arg(program.size())
                     .arg(output.rowCount());
        return false;
    }
    for (qsizetype i = 0; i < qMax(program.size(), reference.size()); ++i)
        if (program.value(i) != reference.value(i)) {
            *error = QStringLiteral("work tables differ at row %1 (%2 / %3 rows):\nprogram:   %4\nreference: %5")
                         .arg(i + 1)
                         .arg(program.size())
                         .arg(reference.size())
                         .arg(program.value(i), reference.value(i));
            return false;
        }
    db.checked = true;
    return true;
}

// Each iteration runs the program's fill and the reference in turn; the time
// is the program's, "ratio" is program / reference over the same iterations.
void BM_Fill(benchmark::State &state, Database &(*source)())
{
    Database &db = source();
    QString error;
    const QString script = db.dm ? referenceScript(today, &error) : QString();
    if (!db.dm || script.isEmpty() || !check(db, script, &error)) {
        std::fprintf(stderr, "bench_fill: %s\n", qPrintable(db.dm ? error : db.error));
        state.SkipWithError(qPrintable(db.dm ? error : db.error));
        return;
    }
    OutputSource output(db.dm->ADOConnection());
    double programSeconds = 0, referenceSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (!output.fillOutputSource(ReminderSql(), today)) {
            state.SkipWithError(qPrintable(output.lastError().description));
            return;
        }
        const double fill = timer.nsecsElapsed() / 1e9;
        timer.restart();
        if (!runReference(db.file(), script, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        referenceSeconds += timer.nsecsElapsed() / 1e9;
        programSeconds += fill;
        state.SetIterationTime(fill);
    }
    state.counters["medics"] = benchMedicCount();
    state.counters["rows"] = double(output.rowCount());
    state.counters["letterRows"] = double(output.countOutputSource(OutputSource::Split::Letters));
    state.counters["reference_ms"] = benchmark::Counter(referenceSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = programSeconds / referenceSeconds;
}
BENCHMARK_CAPTURE(BM_Fill, generated, &database)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_Fill, sample, &sampleDatabase)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The category texts carry the short date format of en_US, M/d/yyyy.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("--reference-script") || mode == QLatin1String("--fill-once")
        || mode == QLatin1String("--check")) {
        Database &db = sampleDatabase();
        QString error;
        const QString script = db.dm ? referenceScript(today, &error) : QString();
        bool ok = !script.isEmpty();
        if (ok && mode == QLatin1String("--reference-script"))
            std::fputs(script.toUtf8().constData(), stdout);
        if (ok && mode == QLatin1String("--check"))
            ok = check(db, script, &error);
        if (ok && mode == QLatin1String("--fill-once")) {
            OutputSource output(db.dm->ADOConnection());
            ok = output.fillOutputSource(ReminderSql(), today);
            error = output.lastError().description;
        }
        if (!ok)
            std::fprintf(stderr, "bench_fill: %s\n", qPrintable(db.dm ? error : db.error));
        return ok ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

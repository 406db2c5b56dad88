// Moving in from the Windows version: vantrel-import of a medic.mdb of
// 10,000 medics with their sites, certifications and CEU records, against
// mdbtools' mdb-export of every table piped into sqlite3's .import of the
// same rows into the same empty schema. Both run as processes, timed whole;
// the import's peak memory is its own process's. The two databases are
// checked to hold the same number of rows in every table before anything
// is reported.
//
// VANTREL_BENCH_MEDICS sets the medic count (10,000 by default).
#include "core/data/TDM.h"
#include "core/migrate/JetImport.h"
#include "core/settings/TIniParams.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "LegacyMedicFile.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

namespace {

struct Spawned
{
    int exitCode = -1;
    double seconds = 0;
    double cpuSeconds = 0; // user and system time, of its children too
    double peakMB = 0;
};

// Runs a program and waits for it, with its own resource use.
Spawned spawn(const QStringList &arguments)
{
    Spawned s;
    QList<QByteArray> bytes;
    for (const QString &a : arguments)
        bytes << a.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    // The benchmark's own output only.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&pid, argv.front(), &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0)
        return s;
    int status = 0;
    struct rusage usage = {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return s;
    s.seconds = timer.nsecsElapsed() / 1e9;
    s.peakMB = usage.ru_maxrss / 1024.0;
    s.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                   + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    s.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return s;
}

QDateTime at(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// The Windows medic.mdb, written by a run of this program of its own
// (--fixture), so that its rows never take up room in this process: a child
// starts as a copy of it, and the import's peak memory must be its own.
void writeFixture(const QString &path)
{
    const int medics = benchMedicCount();
    LegacyMedicFile file;
    for (int c = 1; c <= 10; ++c)
        file.add("Certs", {{"CertID", c},
                           {"CertName", QStringLiteral("CERT-%1").arg(c)},
                           {"CertFull", QStringLiteral("Certification type number %1").arg(c)},
                           {"RenewalCycle", 1 + c % 4},
                           {"Required", c % 2 == 0},
                           {"reminder", 60}});
    for (int s = 1; s <= 20; ++s)
        file.add("Sites", {{"SiteID", s},
                           {"Site", QStringLiteral("S%1").arg(s)},
                           {"SiteName", QStringLiteral("Station %1").arg(s)},
                           {"SupervisorFirst", "Harriet"},
                           {"SupervisorLast", "Quill"},
                           {"SiteCity", "Alderton"},
                           {"SiteState", "NY"},
                           {"SiteZip", "12001"},
                           {"email", QStringLiteral("station%1@example.org").arg(s)}});
    for (int c = 1; c <= 4; ++c)
        file.add("Categories", {{"CategoryID", c}, {"CatName", QStringLiteral("Category %1").arg(c)}});
    for (int c = 1; c <= 8; ++c)
        file.add("Classes", {{"ClassID", c},
                             {"CategoryID", 1 + c % 4},
                             {"ClassTitle", QStringLiteral("Class %1").arg(c)},
                             {"ClassHours", c}});
    const QString longNotes = QStringLiteral("{\\rtf1\\ansi ") + QString(5000, QLatin1Char('n')) + QLatin1Char('}');
    int ceu = 0;
    for (int i = 0; i < medics; ++i) {
        const QString number = medicNumber(i);
        file.add("Medics", {{"MedicNum", number},
                            {"LASTNAME", QStringLiteral("Lastname%1").arg(i)},
                            {"FIRSTNAME", "Firstname"},
                            {"Middle", "Q"},
                            {"ADDRESS", "1234 Some Street"},
                            {"CITY", "Alderton"},
                            {"STATE", "NY"},
                            {"ZIP", "12001"},
                            {"Homephone", "(518) 555-0100"},
                            {"email", QStringLiteral("m%1@example.org").arg(i)},
                            {"DOB", at(1950 + i % 40, 1 + i % 12, 1 + i % 28)},
                            {"Status", 1 + i % 2},
                            {"SSN4", QStringLiteral("%1").arg(i % 10000, 4, 10, QLatin1Char('0'))},
                            {"HireDate", at(1990 + i % 15, 1 + i % 12, 1)},
                            {"Notes", i % 20 == 0 ? longNotes : QStringLiteral("Short note %1").arg(i)}});
        file.add("MedicXSite", {{"MedicNum", number}, {"SiteID", 1 + i % 20}, {"main", true}});
        if (i % 2)
            file.add("MedicXSite", {{"MedicNum", number}, {"SiteID", 1 + (i + 7) % 20}, {"main", false}});
        for (int c = 0; c < 4; ++c)
            file.add("MedicXCert", {{"MedicNum", number},
                                    {"CertID", 1 + (i + c) % 10},
                                    {"Issued", at(2001, 1 + c, 1 + i % 28)},
                                    {"Expires", at(2004, 1 + c, 1 + i % 28)},
                                    {"CertNum", QStringLiteral("N%1-%2").arg(i).arg(c)}});
        for (int c = 0; c < 3; ++c)
            file.add("MedicCEUs", {{"MedicCEUID", ++ceu},
                                   {"MedicNum", number},
                                   {"ClassID", 1 + (i + c) % 8},
                                   {"CategoryID", 1 + c},
                                   {"Hours", 2},
                                   {"DateCompleted", at(2003, 1 + c, 15)}});
    }
    file.add("Utils", {{"id", "0d107d09f5bbe40cade3de5c71e9e9b7"}});
    file.write(path);
}

struct Fixture
{
    QTemporaryDir dir;
    QString file;
};

const Fixture &fixture()
{
    static const Fixture f = [] {
        Fixture x;
        const QString path = x.dir.filePath("windows-medic.mdb");
        if (spawn({QCoreApplication::applicationFilePath(), "--fixture", path}).exitCode == 0 && QFile::exists(path))
            x.file = path;
        return x;
    }();
    return f;
}

QMap<QString, int> counts(const QString &folder)
{
    QMap<QString, int> out;
    TDM dm;
    const auto [user, password] = TDM::workgroupLogin(TIniParams::defaultWorkgroupKey());
    if (!dm.open(user, password, folder))
        return out;
    for (const QString &table : JetImport::tableNames()) {
        QSqlQuery q(dm.ADOConnection());
        out.insert(table,
                   q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(table)) && q.next() ? q.value(0).toInt() : -1);
    }
    return out;
}

void BM_ImportAgainstMdbExport(benchmark::State &state)
{
    const Fixture &f = fixture();
    if (f.file.isEmpty()) {
        state.SkipWithError("the Windows medic.mdb could not be written");
        return;
    }
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/vantrel-import");
    for (const char *needed : {"mdb-export", "sqlite3"})
        if (QStandardPaths::findExecutable(needed).isEmpty()) {
            state.SkipWithError(needed);
            return;
        }
    double ours = 0;
    double yardstick = 0;
    double oursCpu = 0;
    double yardstickCpu = 0;
    double peak = 0;
    int runs = 0;
    for (auto _ : state) {
        QTemporaryDir out;
        QTemporaryDir reference;
        const Spawned imported = spawn({tool, "--from", f.file, "--out", out.path()});
        // The yardstick: the same empty schema, then every table exported and imported as it is.
        QString error;
        const auto [user, password] = TDM::workgroupLogin(TIniParams::defaultWorkgroupKey());
        QElapsedTimer timer;
        timer.start();
        if (!TDM::createDatabase(reference.path(), user, password, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        const QString db = QDir(reference.path()).filePath("medic.mdb");
        QString script = QStringLiteral("sqlite3 '%1' 'DELETE FROM Utils' && ").arg(db);
        QStringList steps;
        for (const QString &table : JetImport::tableNames())
            steps << QStringLiteral("mdb-export -T '%Y-%m-%d %H:%M:%S' '%1' %2 | sqlite3 '%3' '.import --csv --skip 1 "
                                    "/dev/stdin %2'")
                         .arg(f.file, table, db);
        script += steps.join(QStringLiteral(" && "));
        const Spawned piped = spawn({"sh", "-c", script});
        const double pipedSeconds = timer.nsecsElapsed() / 1e9;
        if (imported.exitCode != 0 || piped.exitCode != 0) {
            state.SkipWithError("an import failed");
            return;
        }
        const QMap<QString, int> a = counts(out.path());
        const QMap<QString, int> b = counts(reference.path());
        if (a != b || a.value("Medics") != benchMedicCount()) {
            state.SkipWithError("the two databases hold different rows");
            return;
        }
        state.SetIterationTime(imported.seconds);
        ours += imported.seconds;
        yardstick += pipedSeconds;
        oursCpu += imported.cpuSeconds;
        yardstickCpu += piped.cpuSeconds;
        peak = std::max(peak, imported.peakMB);
        ++runs;
    }
    state.counters["medics"] = benchMedicCount();
    state.counters["import_ms"] = ours * 1000 / runs;
    state.counters["mdbexport_sqlite3_ms"] = yardstick * 1000 / runs;
    state.counters["ratio"] = ours / yardstick;
    // Less open to what else the machine is doing than the times on the clock.
    state.counters["import_cpu_ms"] = oursCpu * 1000 / runs;
    state.counters["mdbexport_sqlite3_cpu_ms"] = yardstickCpu * 1000 / runs;
    state.counters["peak_MB"] = peak;
}

} // namespace

BENCHMARK(BM_ImportAgainstMdbExport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

int main(int argc, char **argv)
{
    // `bench_import --fixture FILE` only writes the Windows medic.mdb, for
    // timing or profiling vantrel-import on its own.
    if (argc == 3 && qstrcmp(argv[1], "--fixture") == 0) {
        QCoreApplication app(argc, argv);
        writeFixture(QString::fromLocal8Bit(argv[2]));
        return QFile::exists(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }
    return runBenchmarks<QCoreApplication>(argc, argv);
}

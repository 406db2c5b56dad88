// Documents: 100 files of 1 MB stored with a certification and read back
// (each checked against its SHA-256) by CertFileStore on SQLite's
// incremental blob I/O, beside sqlite3's own readfile()/writefile() doing
// the same in one shell run, each file committed on its own. Goal: at most 1.5 times the shell's time. The
// counters give the program's peak resident size while it adds and opens
// one 20 MB file.

#include "core/common/Clock.h"
#include "core/data/TDM.h"
#include "core/documents/CertFileStore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

constexpr int kFiles = 100;
constexpr qint64 kSize = 1024 * 1024;

struct Corpus
{
    QTemporaryDir dir;
    QStringList files;
    QStringList hashes;
    Corpus()
    {
        QDir().mkpath(dir.filePath("in"));
        for (int i = 0; i < kFiles; ++i) {
            QByteArray bytes(kSize, Qt::Uninitialized);
            for (qint64 j = 0; j < kSize; ++j)
                bytes[j] = char((j * 131 + i * 7) ^ (j >> 9));
            const QString path = dir.filePath(QStringLiteral("in/scan%1.pdf").arg(i));
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
            files << path;
            hashes << QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        }
    }
};

Corpus &corpus()
{
    static Corpus c;
    return c;
}

const QString kUser = QStringLiteral("bench");
const QString kPassword = QStringLiteral("bench-password");

// A fresh medic.mdb with one medic holding one certification.
std::unique_ptr<TDM> freshDatabase(const QString &folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QString error;
    TDM::createDatabase(folder, kUser, kPassword, &error);
    auto dm = std::make_unique<TDM>();
    dm->open(kUser, kPassword, folder);
    QSqlQuery q(dm->ADOConnection());
    q.exec("INSERT INTO Medics (MedicNum) VALUES ('1')");
    q.exec("INSERT INTO Certs (CertName, CertFull, RenewalCycle) VALUES ('EMT', 'EMT', 2)");
    q.exec("INSERT INTO MedicXCert (MedicNum, CertID) SELECT '1', CertID FROM Certs");
    return dm;
}

void BM_CertFileStore(benchmark::State &state)
{
    Corpus &c = corpus();
    const QString out = c.dir.filePath("out-store");
    for (auto _ : state) {
        state.PauseTiming();
        auto dm = freshDatabase(c.dir.filePath("db-store"));
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        const qint64 certId = QSqlQuery(dm->ADOConnection()).exec("SELECT 1") ? 1 : 0;
        state.ResumeTiming();
        SystemClock clock;
        CertFileStore store(dm->ADOConnection(), clock);
        QList<qint64> ids;
        for (const QString &path : std::as_const(c.files)) {
            CertFileInfo info;
            QString error;
            if (!store.add(CertFileOwner::cert("1", certId), path, kUser, &info, &error)) {
                state.SkipWithError(qPrintable(error));
                return;
            }
            ids << info.fileId;
        }
        // Read back as Open reads a document for the viewer's copy (Save as
        // adds the durable replace of QSaveFile, which writefile() does not do).
        for (int i = 0; i < ids.size(); ++i) {
            QString error;
            QFile copy(QDir(out).filePath(QStringLiteral("scan%1.pdf").arg(i)));
            if (!copy.open(QIODevice::WriteOnly) || !store.read(ids.at(i), copy, &error)) {
                state.SkipWithError(qPrintable(error));
                return;
            }
        }
    }
    state.SetBytesProcessed(state.iterations() * kFiles * kSize * 2);
}

// The same bytes in and out through the sqlite3 shell's file functions.
void BM_Sqlite3ReadfileWritefile(benchmark::State &state)
{
    Corpus &c = corpus();
    const QString db = c.dir.filePath("shell.db");
    const QString out = c.dir.filePath("out-shell");
    // Each file in a transaction of its own, as the program commits each one.
    QString script = QStringLiteral("CREATE TABLE f (id INTEGER PRIMARY KEY, name TEXT, content BLOB);\n");
    for (int i = 0; i < kFiles; ++i)
        script += QStringLiteral("INSERT INTO f (name, content) VALUES ('scan%1.pdf', readfile('%2'));\n")
                      .arg(i)
                      .arg(c.files.at(i));
    script += QStringLiteral("SELECT writefile('%1/' || name, content) FROM f;\n").arg(out);
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(db);
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        state.ResumeTiming();
        QProcess shell;
        shell.start(QStringLiteral("sqlite3"), {db});
        shell.write(script.toUtf8());
        shell.closeWriteChannel();
        if (!shell.waitForFinished(120000) || shell.exitCode() != 0) {
            state.SkipWithError("sqlite3 failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * kFiles * kSize * 2);
}

// Both ways give back the files as they went in.
bool sameResults()
{
    Corpus &c = corpus();
    for (const char *folder : {"out-store", "out-shell"})
        for (int i = 0; i < kFiles; ++i) {
            QFile f(c.dir.filePath(QStringLiteral("%1/scan%2.pdf").arg(QLatin1String(folder)).arg(i)));
            if (!f.open(QIODevice::ReadOnly)
                || QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex() != c.hashes.at(i))
                return false;
        }
    return true;
}

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Peak resident size grown while one 20 MB file is added and opened.
void BM_TwentyMegabytesPeakMemory(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.tif");
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        const QByteArray mb(kSize, 'x');
        for (int i = 0; i < 20; ++i)
            f.write(mb);
    }
    auto dm = freshDatabase(dir.filePath("db"));
    SystemClock clock;
    CertFileStore store(dm->ADOConnection(), clock);
    // The MIME database loads once per program; not the document's cost.
    QMimeDatabase().mimeTypeForFile(path);
    const long before = peakKiB();
    long added = before;
    for (auto _ : state) {
        CertFileInfo info;
        QString error;
        if (!store.add(CertFileOwner::cert("1", 1), path, kUser, &info, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        added = peakKiB();
        if (!store.saveAs(info.fileId, dir.filePath("back.tif"), &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
    state.counters["add_growth_MiB"] = double(added - before) / 1024.0;
    state.counters["open_growth_MiB"] = double(peakKiB() - added) / 1024.0;
}

} // namespace

BENCHMARK(BM_CertFileStore)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Sqlite3ReadfileWritefile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TwentyMegabytesPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (!sameResults()) {
        fprintf(stderr, "The store and the shell gave back different files.\n");
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}

// Opening medic.mdb on the demonstration file vantrel-sample writes for
// 10,000 and 100,000 medics. The open reads every page of the file once
// (SQLite's quick_check) before anything is written to it; the check by
// itself is measured too. The file is in the page cache after the first run:
// a cold start adds reading the file from disk.
#include "core/data/TDM.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "BenchSupport.h"

#include <memory>

namespace {

const QString kKey = QStringLiteral("bench-open-key");

struct Sample
{
    QTemporaryDir dir;
    QString error;
};

Sample &sample(int medics)
{
    static QMap<int, std::shared_ptr<Sample>> samples;
    auto &slot = samples[medics];
    if (slot)
        return *slot;
    slot = std::make_shared<Sample>();
    const QString tool
        = QStandardPaths::findExecutable(QStringLiteral("vantrel-sample"), {QCoreApplication::applicationDirPath()});
    if (tool.isEmpty()) {
        slot->error = QStringLiteral("vantrel-sample is not built beside the benchmark");
        return *slot;
    }
    QProcess run;
    run.start(tool, {QStringLiteral("--out"), slot->dir.path(), QStringLiteral("--medics"), QString::number(medics),
                     QStringLiteral("--today"), QStringLiteral("2026-03-10"), QStringLiteral("--key"), kKey});
    if (!run.waitForFinished(1800000) || run.exitCode() != 0)
        slot->error = QString::fromLocal8Bit(run.readAllStandardError());
    return *slot;
}

void BM_Open(benchmark::State &state)
{
    Sample &s = sample(static_cast<int>(state.range(0)));
    if (!s.error.isEmpty()) {
        state.SkipWithError(qPrintable(s.error));
        return;
    }
    const auto [user, password] = TDM::workgroupLogin(kKey);
    for (auto _ : state) {
        TDM dm;
        if (!dm.open(user, password, s.dir.path())) {
            state.SkipWithError(qPrintable(dm.openError()));
            return;
        }
    }
    state.counters["MB"] = double(QFileInfo(s.dir.filePath(TDM::databaseFileName())).size()) / 1e6;
}
BENCHMARK(BM_Open)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QuickCheck(benchmark::State &state)
{
    Sample &s = sample(static_cast<int>(state.range(0)));
    if (!s.error.isEmpty()) {
        state.SkipWithError(qPrintable(s.error));
        return;
    }
    const auto [user, password] = TDM::workgroupLogin(kKey);
    TDM dm;
    if (!dm.open(user, password, s.dir.path())) {
        state.SkipWithError(qPrintable(dm.openError()));
        return;
    }
    QSqlQuery q(dm.ADOConnection());
    for (auto _ : state) {
        if (!q.exec(QStringLiteral("PRAGMA quick_check(1)")) || !q.next() || q.value(0).toString() != "ok") {
            state.SkipWithError(qPrintable(q.lastError().text()));
            return;
        }
        q.finish();
    }
}
BENCHMARK(BM_QuickCheck)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}

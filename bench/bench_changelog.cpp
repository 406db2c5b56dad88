#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/data/ChangeLog.h"
#include "core/data/DataSet.h"
#include "core/data/TDM.h"
#include "gui/records/TfrmHistory.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "QuietBoxes.h"

#include <cstdio>
#include <memory>

namespace {

const QString user = QStringLiteral("bench");
const QString password = QStringLiteral("bench-password");
constexpr int savesPerRun = 1000;
constexpr int historyRows = 1000;

// A database of `medics` medics in a folder of its own; without the change
// log table when `logged` is false, so the same saves run unlogged.
std::unique_ptr<QTemporaryDir> makeDatabase(int medics, bool logged)
{
    auto dir = std::make_unique<QTemporaryDir>();
    TDM::createDatabase(dir->path(), user, password, nullptr);
    TDM dm;
    dm.open(user, password, dir->path());
    QSqlQuery q(dm.ADOConnection());
    q.exec(QStringLiteral("BEGIN IMMEDIATE"));
    q.prepare(QStringLiteral("INSERT INTO Medics (MedicNum, LASTNAME, FIRSTNAME, ADDRESS, CITY, STATE, ZIP, Status) "
                             "VALUES (?, ?, 'Pat', '1 Elm St', 'Trenton', 'NJ', '08601', 1)"));
    for (int i = 0; i < medics; ++i) {
        q.addBindValue(medicNumber(i));
        q.addBindValue(QStringLiteral("Last%1").arg(i));
        q.exec();
    }
    if (!logged)
        q.exec(QStringLiteral("DROP TABLE ChangeLog"));
    q.exec(QStringLiteral("COMMIT"));
    return dir;
}

// 1,000 saves of one changed column of a medic through the medic data set's
// table writer, as the medic window posts them.
void medicSaves(benchmark::State &state, bool logged)
{
    const auto dir = makeDatabase(1000, logged);
    TDM dm;
    dm.open(user, password, dir->path());
    DataSet medics(dm.ADOConnection());
    medics.setSql(QStringLiteral("SELECT * FROM Medics ORDER BY MedicNum"));
    medics.setUpdateTable(QStringLiteral("Medics"), {QStringLiteral("MedicNum")});
    medics.open();
    int n = 0;
    for (auto _ : state) {
        for (int i = 0; i < savesPerRun; ++i) {
            medics.edit();
            medics.fieldByName(QStringLiteral("CITY")).setValue(QStringLiteral("City %1").arg(++n));
            if (!medics.post()) {
                state.SkipWithError(qPrintable(medics.lastError().description));
                return;
            }
        }
    }
    state.counters["saves"] = savesPerRun;
}

void BM_MedicSavesLogged(benchmark::State &state)
{
    medicSaves(state, true);
}
BENCHMARK(BM_MedicSavesLogged)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MedicSavesUnlogged(benchmark::State &state)
{
    medicSaves(state, false);
}
BENCHMARK(BM_MedicSavesUnlogged)->Unit(benchmark::kMillisecond)->Iterations(3);

// The history window of a medic with 1,000 log rows among 100,000 medics
// (VANTREL_BENCH_MEDICS), each of the others with a row of its own.
void BM_OpenHistoryWindow(benchmark::State &state)
{
    const int medics = qEnvironmentVariableIsSet("VANTREL_BENCH_MEDICS") ? benchMedicCount() : 100000;
    static std::unique_ptr<QTemporaryDir> dir;
    if (!dir) {
        dir = makeDatabase(medics, true);
        TDM dm;
        dm.open(user, password, dir->path());
        QSqlQuery q(dm.ADOConnection());
        q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        q.prepare(QStringLiteral("INSERT INTO ChangeLog (ChangedAt, ChangedBy, TableName, RowKey, Action, ColumnName, "
                                 "OldValue, NewValue, MedicNum) VALUES (?, 'Dana Q. Okafor (dana)', ?, ?, 'update', "
                                 "?, 'old value', 'new value', ?)"));
        const QDateTime start(QDate(2020, 1, 1), QTime(8, 0));
        const auto add = [&](int medic, int k) {
            q.addBindValue(start.addSecs(qint64(k) * 600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            q.addBindValue(k % 2 ? QStringLiteral("MedicXCert") : QStringLiteral("Medics"));
            q.addBindValue(k % 2 ? medicNumber(medic) + QStringLiteral("/1") : medicNumber(medic));
            q.addBindValue(k % 2 ? QStringLiteral("Expires") : QStringLiteral("ADDRESS"));
            q.addBindValue(medicNumber(medic));
            q.exec();
        };
        for (int i = 1; i < medics; ++i)
            add(i, i);
        for (int k = 0; k < historyRows; ++k)
            add(0, k);
        q.exec(QStringLiteral("COMMIT"));
    }
    TDM dm;
    dm.open(user, password, dir->path());
    FixedClock clock;
    QuietBoxes boxes("BM_OpenHistoryWindow");
    AppContext context;
    context.setClock(clock);
    context.setBoxes(boxes);
    for (auto _ : state) {
        TfrmHistory window(context, dm.ADOConnection(), medicNumber(0), QStringLiteral("Pat Last0"));
        window.load();
        window.show();
        QApplication::processEvents();
        if (window.grid->rowCount() != historyRows) {
            state.SkipWithError("wrong row count");
            return;
        }
    }
}
BENCHMARK(BM_OpenHistoryWindow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

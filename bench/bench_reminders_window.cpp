// Opening the Reminders window on the demonstration file of vantrel-sample
// (VANTREL_BENCH_MEDICS medics, 10,000 by default; about 2.7 certifications
// due per medic). VANTREL_BENCH_SAMPLE_DIR names a folder holding a
// medic.mdb/medic.mdw made with the key "bench-workgroup-key" (a copy: opening
// may write to it); without it the sample is made in a temporary folder.
#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/common/MessageBoxes.h"
#include "core/data/TDM.h"
#include "core/reminders/ReminderQuery.h"
#include "core/settings/MemorySecretStore.h"
#include "core/settings/TIniParams.h"
#include "gui/reminders/TfrmReminders.h"

#include <QApplication>
#include <QTemporaryDir>

#include "BenchSupport.h"
#include "QuietBoxes.h"
#include "SampleDatabase.h"

#include <cstdio>
#include <memory>

namespace {

const QDate today(2026, 3, 10);

struct Program
{
    QTemporaryDir temporary;
    QString error;
    TDM *dm = nullptr;
    MemorySecretStore secrets;
    std::unique_ptr<TIniParams> ini;
    FixedClock clock{today};
    QuietBoxes boxes{"bench_reminders_window"};
    AppContext context;

    Program()
    {
        SampleDatabase &sample = SampleDatabase::get(today);
        error = sample.error;
        dm = sample.dm.get();
        if (!dm)
            return;
        ini = std::make_unique<TIniParams>(secrets, temporary.filePath(QStringLiteral("medics.ini")));
        context.setDm(*dm);
        context.setIni(*ini);
        context.setClock(clock);
        context.setBoxes(boxes);
    }
};

Program &program()
{
    static Program p;
    return p;
}

// Creating and showing the window: the query read, the grid filled and its columns fitted.
void BM_OpenRemindersWindow(benchmark::State &state)
{
    Program &p = program();
    if (!p.error.isEmpty()) {
        state.SkipWithError(qPrintable(p.error));
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        TfrmReminders window(p.context);
        window.show();
        QApplication::processEvents();
        rows = window.query().qReminder().recordCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_OpenRemindersWindow)->Unit(benchmark::kMillisecond);

// The window's query by itself, without a grid: the share of reading the rows.
void BM_OpenReminderQuery(benchmark::State &state)
{
    Program &p = program();
    if (!p.error.isEmpty()) {
        state.SkipWithError(qPrintable(p.error));
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        ReminderQuery query(p.dm->ADOConnection(), p.clock);
        query.open();
        rows = query.qReminder().recordCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_OpenReminderQuery)->Unit(benchmark::kMillisecond);

// The reference: the window's statement through a plain forward-only query
// reading every value, checked to give the window's values before it is timed.
void BM_OpenRemindersWindowForwardOnly(benchmark::State &state)
{
    Program &p = program();
    if (!p.error.isEmpty()) {
        state.SkipWithError(qPrintable(p.error));
        return;
    }
    TfrmReminders window(p.context);
    window.show();
    QApplication::processEvents();
    const DataSet &set = window.query().qReminder();
    QList<QVariantList> rows;
    QString error;
    if (!sameAsForwardOnly(set, &rows, &error)) {
        fprintf(stderr, "bench_reminders_window: %s\n", qPrintable(error));
        state.SkipWithError(qPrintable(error));
        return;
    }
    QVariantMap binds;
    for (const QString &name : set.params())
        binds.insert(name, set.param(name));
    for (auto _ : state) {
        if (!readForwardOnly(set.database(), set.sql(), binds, &rows, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        benchmark::DoNotOptimize(rows.size());
    }
    state.counters["rows"] = double(rows.size());
}
BENCHMARK(BM_OpenRemindersWindowForwardOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return runBenchmarks<QApplication>(argc, argv);
}

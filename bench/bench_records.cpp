// The certification types and sites windows over the demonstration file that
// vantrel-sample writes for 10,000 medics: opening each window until it is
// ready, and the count of holders the delete question of a type needs, for a
// type that most medics hold.
#include "core/common/AppContext.h"
#include "core/common/MessageBoxes.h"
#include "core/common/Switchboard.h"
#include "core/data/DataSet.h"
#include "core/data/TDM.h"
#include "core/data/WriteTransaction.h"
#include "core/records/CertsData.h"
#include "gui/data/DBNavigator.h"
#include "gui/records/TfrmCerts.h"
#include "gui/records/TfrmSites.h"

#include <QApplication>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

#include "BenchSupport.h"
#include "QuietBoxes.h"

#include <cstdio>
#include <memory>

namespace {

const QDate today(2026, 3, 10);
constexpr int medicCount = 10000;
// Of the sample's medics, this many also hold the type "MOST".
constexpr int mostHolders = 9000;

class NoMainWindow final : public Switchboard
{
public:
    void press(Window) override {}
    QObject *instance(Window) const override { return nullptr; }
};

struct Sample
{
    QTemporaryDir dir;
    std::unique_ptr<TDM> dm;
    QVariant mostId;
    QString error;
};

Sample &sample()
{
    static Sample s = [] {
        Sample d;
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("vantrel-sample"),
                                                            {QCoreApplication::applicationDirPath()});
        if (tool.isEmpty()) {
            d.error = QStringLiteral("vantrel-sample is not built beside the benchmark");
            return d;
        }
        const QString key = QStringLiteral("bench-workgroup-key");
        QProcess run;
        run.start(tool, {QStringLiteral("--out"), d.dir.path(), QStringLiteral("--medics"), QString::number(medicCount),
                         QStringLiteral("--today"), today.toString(Qt::ISODate), QStringLiteral("--key"), key});
        if (!run.waitForFinished(600000) || run.exitCode() != 0) {
            d.error = QString::fromLocal8Bit(run.readAllStandardError());
            return d;
        }
        const auto [user, password] = TDM::workgroupLogin(key);
        d.dm = std::make_unique<TDM>();
        if (!d.dm->open(user, password, d.dir.path())) {
            d.error = d.dm->openError();
            d.dm.reset();
            return d;
        }
        QSqlDatabase db = d.dm->ADOConnection();
        WriteTransaction txn(db);
        QSqlQuery q(db);
        q.exec(QStringLiteral("INSERT INTO Certs (CertName, CertFull, RenewalCycle, Required, reminder) "
                              "VALUES ('MOST', 'Held by most medics', 2, 1, 30)"));
        q.exec(QStringLiteral("SELECT CertID FROM Certs WHERE CertName = 'MOST'"));
        q.next();
        d.mostId = q.value(0);
        QSqlQuery medics(db);
        medics.exec(QStringLiteral("SELECT MedicNum FROM Medics ORDER BY MedicNum"));
        q.prepare(QStringLiteral("INSERT INTO MedicXCert (MedicNum, CertID, Issued, Expires) "
                                 "VALUES (?, ?, '2025-01-01 00:00:00', '2027-01-01 00:00:00')"));
        for (int i = 0; i < mostHolders && medics.next(); ++i) {
            q.addBindValue(medics.value(0));
            q.addBindValue(d.mostId);
            q.exec();
        }
        txn.commit();
        return d;
    }();
    return s;
}

struct Program
{
    Program()
    {
        context.setDm(*sample().dm);
        context.setBoxes(boxes);
        context.setSwitchboard(switchboard);
    }
    QuietBoxes boxes{"bench_records", false, true};
    NoMainWindow switchboard;
    AppContext context;
};

template<class Window> void BM_OpenWindow(benchmark::State &state)
{
    if (!sample().dm) {
        state.SkipWithError(qPrintable(sample().error));
        return;
    }
    Program program;
    for (auto _ : state) {
        Window window(program.context);
        window.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.isVisible());
    }
}
BENCHMARK_TEMPLATE(BM_OpenWindow, TfrmCerts)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_OpenWindow, TfrmSites)->Unit(benchmark::kMillisecond)->UseRealTime();

// The count of the delete question, for the type held by most medics.
void BM_HolderCount(benchmark::State &state)
{
    if (!sample().dm) {
        state.SkipWithError(qPrintable(sample().error));
        return;
    }
    CertsData data(*sample().dm);
    int holders = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(holders = data.holderCount(sample().mostId));
    state.counters["holders"] = holders;
}
BENCHMARK(BM_HolderCount)->Unit(benchmark::kMillisecond)->UseRealTime();

// The navigator's Delete on that type, up to the question answered No.
void BM_DeleteQuestion(benchmark::State &state)
{
    if (!sample().dm) {
        state.SkipWithError(qPrintable(sample().error));
        return;
    }
    Program program;
    TfrmCerts window(program.context);
    window.show();
    QApplication::processEvents();
    window.data().ADOQueryCerts->locate(QStringLiteral("CertName"), QStringLiteral("MOST"));
    QToolButton *remove
        = window.findChild<DBNavigator *>(QStringLiteral("wwDBNavigator1"))->button(DBNavigator::Button::Delete);
    for (auto _ : state)
        remove->click();
    state.counters["types"] = window.data().ADOQueryCerts->recordCount();
}
BENCHMARK(BM_DeleteQuestion)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return runBenchmarks<QApplication>(argc, argv);
}

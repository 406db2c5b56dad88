// Pressing "Generate Letters" in the reminders window until its dialog shows
// (the filter set back to all, the work table filled, the counts known), on
// the demonstration file of vantrel-sample. The dialog is cancelled at once.
// The yardstick is the sqlite3 tool building the same work table (checked
// equal to the one the press left); "ratio" is press / yardstick.
//
// VANTREL_BENCH_MEDICS sets the medic count (10,000 by default);
// VANTREL_BENCH_SAMPLE_DIR keeps the sample file between runs.
// bench/with-accessibility.sh runs it with a screen reader's bus, as a
// screen-reader user has it.
#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/common/MessageBoxes.h"
#include "core/common/Switchboard.h"
#include "core/data/TDM.h"
#include "core/reports/CapturingPrinting.h"
#include "core/settings/MemorySecretStore.h"
#include "core/settings/TIniParams.h"
#include "gui/reminders/TfrmReminders.h"
#include "gui/reminders/TfrmReminders_GenLetters.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "BenchSupport.h"
#include "FillReference.h"
#include "QuietBoxes.h"
#include "SampleDatabase.h"

#include <cstdio>
#include <optional>

namespace {

const QDate today(2026, 3, 10);

class NoSwitchboard final : public Switchboard
{
public:
    void press(Window) override {}
    QObject *instance(Window) const override { return nullptr; }
};

// Notes when the generation dialog first shows and cancels it.
class DialogWatch final : public QObject
{
public:
    std::optional<qint64> shownAt;
    QElapsedTimer clock;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !shownAt)
            if (auto *dialog = qobject_cast<TfrmReminders_GenLetters *>(watched)) {
                shownAt = clock.nsecsElapsed();
                QTimer::singleShot(0, dialog->btnCancel, &QPushButton::click);
            }
        return false;
    }
};

void BM_GenerateLettersToDialog(benchmark::State &state)
{
    SampleDatabase &db = SampleDatabase::get(today);
    if (!db.dm) {
        state.SkipWithError(qPrintable(db.error));
        return;
    }
    QTemporaryDir dir;
    MemorySecretStore secrets;
    TIniParams ini(secrets, dir.filePath(QStringLiteral("medics.ini")));
    ini.setFirstName(QStringLiteral("Pat"));
    ini.setLastName(QStringLiteral("Clerk"));
    ini.setEmail(QStringLiteral("pat@example.org"));
    ini.setUseOutlook(false);
    ini.setSmtpServer(QStringLiteral("127.0.0.1"));
    ini.setSmtpUser(QStringLiteral("pclerk"));
    ini.setCmpLogoFileName(QStringLiteral("nologo.bmp"));
    for (int i = 0; i < TIniParams::MessageCount; ++i)
        ini.setMessage(TIniParams::Message(i), QStringLiteral("Message %1").arg(i));

    FixedClock clock{today};
    QuietBoxes boxes{"bench_generate", false, false};
    CapturingPrinting printing;
    NoSwitchboard switchboard;
    AppContext context;
    context.setDm(*db.dm);
    context.setIni(ini);
    context.setClock(clock);
    context.setBoxes(boxes);
    context.setPrinting(printing);
    context.setSwitchboard(switchboard);

    TfrmReminders window(context);
    window.show();
    QApplication::processEvents();
    QString error;
    const QString script = FillReference::referenceScript(today, &error);
    if (script.isEmpty()) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    DialogWatch watch;
    qApp->installEventFilter(&watch);
    double pressSeconds = 0, referenceSeconds = 0;
    bool checked = false;
    for (auto _ : state) {
        watch.shownAt.reset();
        watch.clock.start();
        window.btnGenDocs->click();
        if (!watch.shownAt) {
            state.SkipWithError("the generation dialog did not show");
            break;
        }
        const double press = double(*watch.shownAt) / 1e9;
        QApplication::processEvents();
        const QStringList program = checked ? QStringList() : FillReference::dump(db.dm->ADOConnection());
        QElapsedTimer timer;
        timer.start();
        if (!FillReference::runReference(db.file(), script, &error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        referenceSeconds += double(timer.nsecsElapsed()) / 1e9;
        if (!checked && (program.isEmpty() || program != FillReference::dump(db.dm->ADOConnection()))) {
            state.SkipWithError("the press and the yardstick left different work tables");
            break;
        }
        checked = true;
        pressSeconds += press;
        state.SetIterationTime(press);
    }
    qApp->removeEventFilter(&watch);
    state.counters["reference_ms"] = benchmark::Counter(referenceSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = referenceSeconds > 0 ? pressSeconds / referenceSeconds : 0;
    state.counters["medics"] = benchMedicCount();
    state.counters["accessibility"] = QAccessible::isActive() ? 1 : 0;
}
BENCHMARK(BM_GenerateLettersToDialog)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The category texts carry the short date format of en_US, M/d/yyyy.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    return runBenchmarks<QApplication>(argc, argv);
}

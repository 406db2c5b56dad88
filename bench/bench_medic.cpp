#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/common/MessageBoxes.h"
#include "core/data/DataSet.h"
#include "core/data/TDM.h"
#include "core/records/MedicData.h"
#include "gui/data/DBLookupCombo.h"
#include "gui/data/DBNavigator.h"
#include "gui/data/DBRadioGroup.h"
#include "gui/records/TfrmMedic.h"

#include <QApplication>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>

#include "BenchSupport.h"
#include "QuietBoxes.h"

#include <cstdio>

namespace {

const QString user = QStringLiteral("bench");
const QString password = QStringLiteral("bench-password");

// The medics (VANTREL_BENCH_MEDICS, 10,000 by default), each linked to a main site and holding three certifications.
QString database()
{
    static QTemporaryDir dir;
    static bool built = false;
    if (built)
        return dir.path();
    built = true;
    TDM::createDatabase(dir.path(), user, password, nullptr);
    TDM dm;
    dm.open(user, password, dir.path());
    QSqlQuery q(dm.ADOConnection());
    q.exec(QStringLiteral("BEGIN IMMEDIATE"));
    for (int s = 0; s < 20; ++s) {
        q.prepare(QStringLiteral("INSERT INTO Sites (Site, SiteName) VALUES (?, ?)"));
        q.addBindValue(QStringLiteral("S%1").arg(s));
        q.addBindValue(QStringLiteral("Station %1").arg(s));
        q.exec();
    }
    for (int c = 0; c < 6; ++c) {
        q.prepare(QStringLiteral("INSERT INTO Certs (CertName, CertFull, RenewalCycle, Required) VALUES (?, ?, 2, ?)"));
        q.addBindValue(QStringLiteral("C%1").arg(c));
        q.addBindValue(QStringLiteral("Certification %1").arg(c));
        q.addBindValue(c % 2);
        q.exec();
    }
    for (int i = 0; i < benchMedicCount(); ++i) {
        const QString number = QStringLiteral("M%1").arg(i, 5, 10, QLatin1Char('0'));
        q.prepare(QStringLiteral("INSERT INTO Medics (MedicNum, LASTNAME, FIRSTNAME, ADDRESS, CITY, STATE, ZIP, "
                                 "Homephone, email, DOB, Status) VALUES (?, ?, ?, '1 Elm St', 'Trenton', 'NJ', "
                                 "'08601', '609-555-1234', ?, '1980-02-04 00:00:00', 1)"));
        q.addBindValue(number);
        q.addBindValue(QStringLiteral("Last%1").arg((i * 7919) % benchMedicCount()));
        q.addBindValue(QStringLiteral("First%1").arg(i));
        q.addBindValue(QStringLiteral("m%1@example.org").arg(i));
        q.exec();
        q.prepare(QStringLiteral("INSERT INTO MedicXSite (MedicNum, SiteID, main) VALUES (?, ?, 1)"));
        q.addBindValue(number);
        q.addBindValue(1 + i % 20);
        q.exec();
        for (int c = 0; c < 3; ++c) {
            q.prepare(QStringLiteral("INSERT INTO MedicXCert (MedicNum, CertID, Issued, Expires) VALUES (?, ?, "
                                     "'2024-01-01 00:00:00', ?)"));
            q.addBindValue(number);
            q.addBindValue(1 + (i + c) % 6);
            q.addBindValue(QStringLiteral("2026-%1-15 00:00:00").arg(1 + (i + c) % 12, 2, 10, QLatin1Char('0')));
            q.exec();
        }
    }
    q.exec(QStringLiteral("COMMIT"));
    return dir.path();
}

struct Program
{
    Program()
    {
        dm.open(user, password, database());
        context.setDm(dm);
        context.setClock(clock);
        context.setBoxes(boxes);
    }
    TDM dm;
    FixedClock clock{QDate(2026, 3, 10)};
    QuietBoxes boxes{"bench_medic"};
    AppContext context;
};

// Creating and showing the window: every list opened, the "Find by" list filled.
void BM_OpenMedicWindow(benchmark::State &state)
{
    Program program;
    for (auto _ : state) {
        TfrmMedic window(program.context);
        window.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.data().ADOQueryMnum->recordCount());
    }
}
BENCHMARK(BM_OpenMedicWindow)->Unit(benchmark::kMillisecond);

// The reference: the statements of the two lists over every medic the window
// opens (the medics and the "Find by" list), through
// plain forward-only queries reading every value, checked to give the window's
// values before they are timed.
void BM_OpenMedicWindowForwardOnly(benchmark::State &state)
{
    Program program;
    TfrmMedic window(program.context);
    window.show();
    QApplication::processEvents();
    const MedicData &data = window.data();
    const QList<const DataSet *> sets{data.ADOQueryMedic, data.ADOQueryMnum};
    QList<QVariantList> rows;
    QString error;
    for (const DataSet *set : sets)
        if (set->isActive() && !set->sql().isEmpty() && !sameAsForwardOnly(*set, &rows, &error)) {
            fprintf(stderr, "bench_medic: %s\n", qPrintable(error));
            state.SkipWithError(qPrintable(error));
            return;
        }
    for (auto _ : state)
        for (const DataSet *set : sets) {
            if (!set->isActive() || set->sql().isEmpty())
                continue;
            QVariantMap binds;
            for (const QString &name : set->params())
                binds.insert(name, set->param(name));
            if (!readForwardOnly(set->database(), set->sql(), binds, &rows, &error)) {
                state.SkipWithError(qPrintable(error));
                return;
            }
            benchmark::DoNotOptimize(rows.size());
        }
    state.counters["medics"] = benchMedicCount();
}
BENCHMARK(BM_OpenMedicWindowForwardOnly)->Unit(benchmark::kMillisecond);

// "Find by" switched to "Last Name" and back, each refilling the drop-down.
void BM_FindByLastName(benchmark::State &state)
{
    Program program;
    TfrmMedic window(program.context);
    window.show();
    QApplication::processEvents();
    auto *choice = window.findChild<DBRadioGroup *>(QStringLiteral("RadioGroup1"));
    int index = 0;
    for (auto _ : state) {
        index = 1 - index;
        choice->button(index)->click();
        benchmark::DoNotOptimize(window.findChild<DBLookupCombo *>(QStringLiteral("wwDBLookupCombo2"))->count());
    }
}
BENCHMARK(BM_FindByLastName)->Unit(benchmark::kMillisecond);

// Opening the "Find by" list over every medic and closing it again.
void BM_FindByDropDown(benchmark::State &state)
{
    Program program;
    TfrmMedic window(program.context);
    window.show();
    QApplication::processEvents();
    auto *combo = window.findChild<DBLookupCombo *>(QStringLiteral("wwDBLookupCombo2"));
    for (auto _ : state) {
        static_cast<QComboBox *>(combo)->showPopup();
        QApplication::processEvents();
        combo->hidePopup();
    }
}
BENCHMARK(BM_FindByDropDown)->Unit(benchmark::kMillisecond);

// Paging through medics: the sites, both certification lists and the CEU lists follow.
void BM_NextMedic(benchmark::State &state)
{
    Program program;
    TfrmMedic window(program.context);
    window.show();
    QApplication::processEvents();
    auto *next = window.findChild<DBNavigator *>(QStringLiteral("wwDBNavigator1"))->button(DBNavigator::Button::Next);
    DataSet *medic = window.currentMedic();
    for (auto _ : state) {
        if (medic->eof())
            medic->first();
        next->click();
    }
}
BENCHMARK(BM_NextMedic)->Unit(benchmark::kMillisecond);

// Edit and Cancel from the navigator: entering edit re-reads the "Find by" list
// and the sites, leaving it makes the sites read-only again.
void BM_EditAndCancel(benchmark::State &state)
{
    Program program;
    TfrmMedic window(program.context);
    window.show();
    QApplication::processEvents();
    auto *navigator = window.findChild<DBNavigator *>(QStringLiteral("wwDBNavigator1"));
    for (auto _ : state) {
        navigator->button(DBNavigator::Button::Edit)->click();
        navigator->button(DBNavigator::Button::Cancel)->click();
    }
}
BENCHMARK(BM_EditAndCancel)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform warns at every popup that it cannot grab the keyboard.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
        if (!message.startsWith(QLatin1String("This plugin does not support")))
            fprintf(stderr, "%s\n", qPrintable(message));
    });
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

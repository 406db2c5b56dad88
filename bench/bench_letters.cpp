#include "core/reminders/LetterReport.h"
#include "core/reports/ReportRenderer.h"
#include "core/reports/VariantRows.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include "BenchSupport.h"

namespace {

// A logo of the default picture's size, written where the run can read it.
QString logoFile()
{
    static QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("nologo.bmp"));
    if (!QFileInfo::exists(file)) {
        QImage logo(240, 120, QImage::Format_RGB32);
        logo.fill(Qt::lightGray);
        logo.save(file);
    }
    return file;
}

LetterTexts texts()
{
    LetterTexts t;
    t.medicOverDue = QStringLiteral("Our records indicate that the following certifications have expired.\r\n"
                                    "Please renew them at once and send copies to your supervisor.");
    t.medic30 = QStringLiteral("The following certifications expire within 30 days:");
    t.medic60 = QStringLiteral("The following certifications expire within 60 days:");
    t.medic90 = QStringLiteral("The following certifications expire within 90 days:");
    t.medicSalutation = QStringLiteral("Sincerely,");
    t.supervisorOverDue = QStringLiteral("overdue for:");
    t.supervisor30 = QStringLiteral("due within 30 days for:");
    t.supervisor60 = QStringLiteral("due within 60 days for:");
    t.supervisor90 = QStringLiteral("due within 90 days for:");
    t.supervisorSalutation = QStringLiteral("Thank you,");
    t.userFullName = QStringLiteral("Mary T. Office");
    t.userTitle = QStringLiteral("Training Coordinator");
    t.logoFileName = logoFile();
    return t;
}

VariantRows letterRows(int count)
{
    VariantRows rows;
    for (int i = 0; i < count; ++i) {
        const QString n = QString::number(1000 + i);
        rows.append({{QStringLiteral("MedicNum"), n},
                     {QStringLiteral("FIRSTNAME"), QStringLiteral("John")},
                     {QStringLiteral("FullName"), QStringLiteral("John Q Smith ") + n},
                     {QStringLiteral("ADDRESS"), QStringLiteral("12 Elm Street")},
                     {QStringLiteral("CITY"), QStringLiteral("Springfield")},
                     {QStringLiteral("STATE"), QStringLiteral("IL")},
                     {QStringLiteral("ZIP"), QStringLiteral("62701")},
                     {QStringLiteral("certOD"), QStringLiteral("ACLS\t\t1/2/2026\r\nCPR\t\t1/5/2026\r\n")},
                     {QStringLiteral("cert30"), i % 2 ? QVariant(QStringLiteral("PALS\t\t2/1/2026\r\n")) : QVariant()},
                     {QStringLiteral("cert60"), QStringLiteral("EMT-B\t\t3/1/2026\r\n")},
                     {QStringLiteral("SupervisorFirst"), QStringLiteral("Jane")},
                     {QStringLiteral("SupervisorName"), QStringLiteral("Boss")},
                     {QStringLiteral("SiteName"), QStringLiteral("North Station")},
                     {QStringLiteral("SiteAddress"), QStringLiteral("1 Station Road")},
                     {QStringLiteral("SiteCity"), QStringLiteral("Springfield")},
                     {QStringLiteral("SiteState"), QStringLiteral("IL")},
                     {QStringLiteral("SiteZip"), QStringLiteral("62702")}});
    }
    return rows;
}

void BM_LayoutLetters(benchmark::State &state)
{
    LetterReport report;
    report.prepare(texts());
    const VariantRows rows = letterRows(int(state.range(0)));
    for (auto _ : state) {
        const ReportDocument doc = report.layout(rows);
        benchmark::DoNotOptimize(doc.pages.size());
    }
    state.counters["pages"] = double(2 * state.range(0));
}

void BM_LayoutAndWriteLettersPdf(benchmark::State &state)
{
    LetterReport report;
    report.prepare(texts());
    const VariantRows rows = letterRows(int(state.range(0)));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("letters.pdf"));
    qint64 bytes = 0;
    for (auto _ : state) {
        const ReportDocument doc = report.layout(rows);
        if (!ReportRenderer::writePdf(doc, file)) {
            state.SkipWithError("PDF not written");
            break;
        }
        bytes = QFileInfo(file).size();
    }
    state.counters["pages"] = double(2 * state.range(0));
    state.counters["pdf_MB"] = double(bytes) / 1e6;
}

} // namespace

BENCHMARK(BM_LayoutLetters)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutAndWriteLettersPdf)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    // Fonts need a GUI application, even without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return runBenchmarks<QGuiApplication>(argc, argv);
}

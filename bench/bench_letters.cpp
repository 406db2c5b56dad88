#include "core/reminders/LetterReport.h"
#include "core/reminders/ReminderRows.h"
#include "core/reports/ReportRenderer.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "BenchSupport.h"

namespace {

// Letter rows of the runs: VANTREL_BENCH_LETTER_ROWS, 1,000 (2,000 pages) when unset.
int letterRowCount()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("VANTREL_BENCH_LETTER_ROWS", &ok);
    return ok && n > 0 ? n : 1000;
}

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

ReminderRow letterRow(int i)
{
    const QString n = QString::number(1000 + i);
    return {.medicNum = n,
            .firstName = QStringLiteral("John"),
            .fullName = QStringLiteral("John Q Smith ") + n,
            .address = QStringLiteral("12 Elm Street"),
            .city = QStringLiteral("Springfield"),
            .state = QStringLiteral("IL"),
            .zip = QStringLiteral("62701"),
            .siteName = QStringLiteral("North Station"),
            .siteAddress = QStringLiteral("1 Station Road"),
            .siteCity = QStringLiteral("Springfield"),
            .siteState = QStringLiteral("IL"),
            .siteZip = QStringLiteral("62702"),
            .supervisorFirst = QStringLiteral("Jane"),
            .supervisorName = QStringLiteral("Boss"),
            .certOD = QStringLiteral("ACLS\t\t1/2/2026\r\nCPR\t\t1/5/2026\r\n"),
            .cert30 = i % 2 ? QStringLiteral("PALS\t\t2/1/2026\r\n") : QString(),
            .cert60 = QStringLiteral("EMT-B\t\t3/1/2026\r\n")};
}

QList<ReminderRow> letterRows(int count)
{
    QList<ReminderRow> rows;
    for (int i = 0; i < count; ++i)
        rows.append(letterRow(i));
    return rows;
}

// The rows as the letters read them, built a row at a time so that set-up never holds two copies.
std::shared_ptr<const ReminderRows> programRows(int count)
{
    auto rows = std::make_shared<ReminderRows>();
    for (int i = 0; i < count; ++i)
        rows->append(letterRow(i));
    return rows;
}

// The yardstick: the letters' texts, rules and logos drawn straight onto a
// QPdfWriter at the places the letter layout puts them, with no page model in
// between. It knows the bench rows' shape (no line too wide, every letter on one
// page); sameOutput() checks it against the program before anything is timed.
class BareLetters
{
public:
    explicit BareLetters(const LetterTexts &texts) : m_texts(texts)
    {
        m_logo.load(texts.logoFileName);
        m_font = QFont(QStringLiteral("Times New Roman"));
        m_font.setStyleHint(QFont::Serif, QFont::PreferMatch);
        m_font.setPointSizeF(10);
        QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
        device.setDotsPerMeterX(qRound(Dpi / 0.0254));
        device.setDotsPerMeterY(qRound(Dpi / 0.0254));
        m_line = QFontMetricsF(m_font, &device).lineSpacing() * 25.4 / Dpi;
    }

    bool write(const QList<ReminderRow> &rows, const QString &fileName)
    {
        QPdfWriter writer(fileName);
        writer.setTitle(QStringLiteral("Reminders"));
        writer.setCreator(QStringLiteral("Vantrel"));
        writer.setResolution(int(Dpi));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));
        QPainter painter;
        if (!painter.begin(&writer))
            return false;
        painter.setRenderHint(QPainter::LosslessImageRendering);
        QPen pen(Qt::black);
        pen.setWidthF(0);
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.setFont(m_font);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (i > 0)
                writer.newPage();
            page(painter, rows[i], true);
            writer.newPage();
            page(painter, rows[i], false);
        }
        return painter.end();
    }

private:
    static constexpr double Dpi = 1200;
    static constexpr double Left = 12.7;
    static constexpr double Top = 3.3;

    static QRectF px(const QRectF &mm)
    {
        return QRectF(mm.left() * Dpi / 25.4, mm.top() * Dpi / 25.4, mm.width() * Dpi / 25.4, mm.height() * Dpi / 25.4);
    }

    // Lines at band position x, y; returns how much they make the band grow.
    double lines(QPainter &painter, double x, double y, double width, const QStringList &lines)
    {
        const QRectF box = px(QRectF(x, 0, width, 0).translated(Left, y));
        const double step = m_line * Dpi / 25.4;
        for (qsizetype i = 0; i < lines.size(); ++i)
            painter.drawText(QRectF(box.left(), box.top() + double(i) * step, box.width(), step),
                             Qt::AlignLeft | Qt::TextSingleLine | Qt::TextDontClip, lines[i]);
        return double(lines.size()) * m_line - m_line;
    }

    void page(QPainter &painter, const ReminderRow &r, bool medic)
    {
        const double width = 215.9 - 2 * Left;
        double y = Top;
        const double mmPerPx = 25.4 / 96;
        const QRectF logo(0, 0, std::min(m_logo.width() * mmPerPx, 63.5), std::min(m_logo.height() * mmPerPx, 31.75));
        painter.drawImage(px(logo.translated(Left, y)), m_logo,
                          QRectF(0, 0, logo.width() / mmPerPx, logo.height() / mmPerPx));
        const QString supervisor = r.supervisorFirst + QStringLiteral(" ") + r.supervisorName;
        const QStringList address
            = medic ? QStringList{r.fullName,
                                  r.address,
                                  r.city + QStringLiteral(", ") + r.state + QStringLiteral(" ") + r.zip,
                                  QString(),
                                  QStringLiteral("Medic Number ") + r.medicNum + QStringLiteral("."),
                                  QString(),
                                  QString(),
                                  QStringLiteral("Dear ") + r.firstName + QStringLiteral(":"),
                                  QString(),
                                  QStringLiteral("Our records show:")}
                    : QStringList{supervisor,
                                  r.siteName,
                                  r.siteAddress,
                                  r.siteCity + QStringLiteral(", ") + r.siteState + QStringLiteral(" ") + r.siteZip,
                                  QString(),
                                  QString(),
                                  QStringLiteral("Dear ") + r.supervisorFirst + QStringLiteral(":"),
                                  QString(),
                                  QStringLiteral("Our records show ") + r.fullName + QStringLiteral(", Medic Number: ")
                                      + r.medicNum + QStringLiteral(" is"),
                                  QString()};
        y += 39.5 + lines(painter, 0, y + 33.2, width, address);

        const QString crlf = QStringLiteral("\r\n");
        const struct
        {
            const QString &list;
            double height;
            const QString &message;
        } categories[] = {
            {r.certOD, medic ? 4.6 : 5.3, medic ? m_texts.medicOverDue : m_texts.supervisorOverDue},
            {r.cert30, 5.3, medic ? m_texts.medic30 : m_texts.supervisor30},
            {r.cert60, 5.3, medic ? m_texts.medic60 : m_texts.supervisor60},
            {r.cert90, 5.3, medic ? m_texts.medic90 : m_texts.supervisor90},
        };
        for (const auto &category : categories) {
            if (category.list.isEmpty())
                continue;
            y += category.height + lines(painter, 0, y, width, category.message.split(crlf));
            QStringList names;
            QStringList dates;
            for (const QString &line : category.list.split(crlf, Qt::SkipEmptyParts)) {
                names.append(line.section(QLatin1Char('\t'), 0, 0));
                dates.append(line.section(QLatin1Char('\t'), 2));
            }
            lines(painter, 21.2, y, width - 21.2, {QStringLiteral("Cert")});
            lines(painter, 46.6, y, width - 46.6, {QStringLiteral("Expires")});
            const QRectF rule = px(QRectF(21.2, 3.7 + 1.2, 48.9, 0).translated(Left, y));
            painter.drawLine(rule.topLeft(), rule.bottomRight());
            lines(painter, 21.2, y + 5.3, 46.6 - 21.2 - 1.5, names);
            y += 10.6 + lines(painter, 46.6, y + 5.3, width - 46.6, dates);
        }
        if (medic) {
            lines(painter, 0, y, width,
                  {QStringLiteral("A notice has been set to ") + supervisor + QStringLiteral(".")});
            y += 9.9 + lines(painter, 0, y + 4.2, width, m_texts.medicSalutation.split(crlf));
        } else {
            y += 4.6 + lines(painter, 0, y, width, m_texts.supervisorSalutation.split(crlf));
        }
        lines(painter, 0, y + 15.9, width, {m_texts.userFullName});
        lines(painter, 0, y + 21.2, width, {m_texts.userTitle});
    }

    LetterTexts m_texts;
    QImage m_logo;
    QFont m_font;
    double m_line = 0;
};

bool writeProgramPdf(const LetterReport &report, const std::shared_ptr<const ReminderRows> &rows, const QString &file)
{
    return ReportRenderer::writePdf(report.source(rows), file);
}

// What a PDF shows, by poppler: every page's size and every word with its box,
// and every picture with its size and resolution.
QString shown(const QString &file, QString *error)
{
    const auto run = [error](const QString &program, const QStringList &arguments) {
        QProcess p;
        p.start(program, arguments);
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            *error = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
            return QString();
        }
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    QStringList out;
    // The metadata holds the moment of writing; the pages are what counts.
    for (const QString &line : run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")})
                                   .split(QLatin1Char('\n'))) {
        if (!line.contains(QLatin1String("<meta")))
            out.append(line);
    }
    // Object numbers and stored sizes depend on the writing order, not on what is shown.
    const QStringList images
        = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file}).split(QLatin1Char('\n'));
    for (const QString &line : images) {
        const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() >= 14)
            out.append((f.mid(0, 10) + f.mid(12, 2)).join(QLatin1Char(' ')));
    }
    return out.join(QLatin1Char('\n'));
}

// The yardstick and the program must give the same pages before their times mean anything.
bool sameOutput(const LetterReport &report, const QList<ReminderRow> &rows, QString *error)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("program.pdf"));
    const QString bare = dir.filePath(QStringLiteral("bare.pdf"));
    if (!writeProgramPdf(report, std::make_shared<const ReminderRows>(rows), program)
        || !BareLetters(texts()).write(rows, bare)) {
        *error = QStringLiteral("PDF not written");
        return false;
    }
    const QString a = shown(program, error);
    const QString b = shown(bare, error);
    if (!error->isEmpty())
        return false;
    if (a != b || !a.contains(QStringLiteral("<page "))) {
        *error = QStringLiteral("the bare writer's pages differ from the program's");
        return false;
    }
    return true;
}

void BM_LayoutLetters(benchmark::State &state)
{
    LetterReport report;
    report.prepare(texts());
    const auto rows = programRows(int(state.range(0)));
    for (auto _ : state) {
        const ReportDocument doc = report.layout(*rows);
        benchmark::DoNotOptimize(doc.pages.size());
    }
    state.counters["pages"] = double(2 * state.range(0));
}

void BM_LayoutAndWriteLettersPdf(benchmark::State &state)
{
    LetterReport report;
    report.prepare(texts());
    const auto rows = programRows(int(state.range(0)));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("letters.pdf"));
    qint64 bytes = 0;
    for (auto _ : state) {
        if (!writeProgramPdf(report, rows, file)) {
            state.SkipWithError("PDF not written");
            break;
        }
        bytes = QFileInfo(file).size();
    }
    state.counters["pages"] = double(2 * state.range(0));
    state.counters["pdf_MB"] = double(bytes) / 1e6;
}

void BM_BareWriterLettersPdf(benchmark::State &state)
{
    const QList<ReminderRow> rows = letterRows(int(state.range(0)));
    BareLetters bare(texts());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bare.pdf"));
    for (auto _ : state) {
        if (!bare.write(rows, file)) {
            state.SkipWithError("PDF not written");
            break;
        }
    }
    state.counters["pages"] = double(2 * state.range(0));
    state.counters["pdf_MB"] = double(QFileInfo(file).size()) / 1e6;
}

// Both writers in turns, so a busy moment of the shared machine hits both alike;
// ratio is the median of the pairs' program / bare times.
void BM_LettersPdfVsBareWriter(benchmark::State &state)
{
    LetterReport report;
    report.prepare(texts());
    const QList<ReminderRow> list = letterRows(int(state.range(0)));
    QString error;
    if (!sameOutput(report, list, &error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    const auto rows = std::make_shared<const ReminderRows>(list);
    BareLetters bare(texts());
    QTemporaryDir dir;
    const QString programFile = dir.filePath(QStringLiteral("program.pdf"));
    const QString bareFile = dir.filePath(QStringLiteral("bare.pdf"));
    QList<double> programMs;
    QList<double> bareMs;
    QList<double> ratios;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const bool wroteBare = bare.write(list, bareFile);
        bareMs.append(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        const bool wroteProgram = writeProgramPdf(report, rows, programFile);
        programMs.append(double(timer.nsecsElapsed()) / 1e6);
        if (!wroteBare || !wroteProgram) {
            state.SkipWithError("PDF not written");
            return;
        }
        ratios.append(programMs.last() / bareMs.last());
    }
    const auto median = [](QList<double> v) {
        std::sort(v.begin(), v.end());
        return v.isEmpty() ? 0.0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    state.counters["pages"] = double(2 * state.range(0));
    state.counters["program_ms"] = median(programMs);
    state.counters["bare_ms"] = median(bareMs);
    state.counters["ratio"] = median(ratios);
}

} // namespace

int main(int argc, char **argv)
{
    // Fonts need a GUI application, even without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int rows = letterRowCount();
    benchmark::RegisterBenchmark("BM_LayoutLetters", BM_LayoutLetters)->Arg(rows)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_LayoutAndWriteLettersPdf", BM_LayoutAndWriteLettersPdf)
        ->Arg(rows)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("BM_BareWriterLettersPdf", BM_BareWriterLettersPdf)
        ->Arg(rows)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("BM_LettersPdfVsBareWriter", BM_LettersPdfVsBareWriter)
        ->Arg(rows)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    return runBenchmarks<QGuiApplication>(argc, argv);
}

#include "core/reminders/LetterReport.h"
#include "core/reminders/ReminderRows.h"
#include "core/reports/ReportLayout.h"
#include "core/reports/ReportPageSink.h"
#include "core/reports/ReportRenderer.h"
#include "core/reports/TfrmRptMedics.h"
#include "core/reports/VariantRows.h"

#include "PdfPages.h"

#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A report laid out while it is painted gives the pages of the report laid out
// whole, and lets each page go before the next one comes.
class TestReportStream : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void streamedEqualsWholeDocument_data();
    void streamedEqualsWholeDocument();
    void streamedPdfEqualsWholeDocumentPdf_data();
    void streamedPdfEqualsWholeDocumentPdf();
    void sinkGetsEachPageAloneWhileRowsAreStillUnread();
    void stoppedSinkEndsTheLayout();
};

namespace {

// Reads rows for the layout and remembers the furthest one it was asked for.
class WatchedRows final : public RowSource
{
public:
    explicit WatchedRows(const QList<ReminderRow> &rows) : m_rows(rows) {}
    int rowCount() const override { return m_rows.rowCount(); }
    QVariant value(int row, const QString &field) const override
    {
        furthest = std::max(furthest, row);
        return m_rows.value(row, field);
    }
    mutable int furthest = -1;

private:
    ReminderRows m_rows;
};

QList<ReminderRow> letterRows(int count)
{
    QList<ReminderRow> rows;
    for (int i = 0; i < count; ++i) {
        QString many;
        // Every third medic holds more certifications than one page lists.
        for (int c = 0; c < (i % 3 == 2 ? 70 : 2); ++c)
            many += QStringLiteral("Cert %1\t\t1/%2/2026\r\n").arg(c).arg(c % 28 + 1);
        rows.append({.medicNum = QString::number(1000 + i),
                     .firstName = QStringLiteral("John"),
                     .fullName = QStringLiteral("John Smith %1").arg(i),
                     .supervisorFirst = QStringLiteral("Jane"),
                     .supervisorName = QStringLiteral("Boss"),
                     .certOD = many,
                     .cert60 = i % 2 ? QStringLiteral("ACLS\t\t3/1/2026\r\n") : QString()});
    }
    return rows;
}

QList<QVariantMap> certRows(int count)
{
    QList<QVariantMap> rows;
    for (int i = 0; i < count; ++i)
        rows.append({{QStringLiteral("SiteName"), QStringLiteral("Site %1").arg(i / 40)},
                     {QStringLiteral("MedicNum"), QStringLiteral("M%1").arg(i / 7)},
                     {QStringLiteral("FullName"), QStringLiteral("Medic %1").arg(i / 7)},
                     {QStringLiteral("CertName"), QStringLiteral("Cert %1").arg(i % 7)},
                     {QStringLiteral("Expires"), QDateTime(QDate(2026, 1, 1).addDays(i), QTime(0, 0))},
                     {QStringLiteral("Exp"), QStringLiteral("Current")},
                     {QStringLiteral("Req"), QStringLiteral("Required")}});
    return rows;
}

LetterTexts letterTexts()
{
    LetterTexts t;
    t.medicOverDue = QStringLiteral("These have expired:\r\nPlease renew them.");
    t.medic60 = QStringLiteral("These expire within 60 days:");
    t.medicSalutation = QStringLiteral("Sincerely,");
    t.supervisorOverDue = QStringLiteral("overdue for:");
    t.supervisor60 = QStringLiteral("due within 60 days for:");
    t.supervisorSalutation = QStringLiteral("Thank you,");
    t.userFullName = QStringLiteral("Mary Office");
    t.userTitle = QStringLiteral("Coordinator");
    t.today = QDate(2026, 3, 10);
    return t;
}

QImage logo()
{
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    return image;
}

// A report both laid out whole and as a source that lays it out on demand.
struct Both
{
    ReportDocument whole;
    ReportSource streamed;
};

Both report(const QString &kind)
{
    const QDateTime printedAt(QDate(2026, 3, 10), QTime(9, 30));
    if (kind == QLatin1String("letters")) {
        static QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("logo.png"));
        logo().save(file);
        LetterTexts texts = letterTexts();
        texts.logoFileName = file;
        LetterReport letters;
        letters.prepare(texts);
        const QList<ReminderRow> rows = letterRows(7);
        return {letters.layout(rows), letters.source(rows)};
    }
    TfrmRptMedics medics;
    const ReportDefinition def = medics.definition();
    const auto rows = std::make_shared<const VariantRows>(certRows(200));
    return {ReportLayout::run(def, *rows, printedAt), ReportLayout::source(def, rows, printedAt)};
}

void addReports()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("minimumPages");
    // Letters: pages forced by every row and by lists too long for one page.
    QTest::newRow("letters") << QStringLiteral("letters") << 16;
    // The certification report: page numbers in the footer, group headers repeated on new pages.
    QTest::newRow("certification report") << QStringLiteral("certification report") << 4;
}

QStringList describe(const ReportPage &page)
{
    QStringList out;
    for (const ReportItem &item : page.items)
        out.append(QStringLiteral("%1 %2 %3,%4 %5x%6 %7 %8")
                       .arg(int(item.kind))
                       .arg(item.name)
                       .arg(item.box.left())
                       .arg(item.box.top())
                       .arg(item.box.width())
                       .arg(item.box.height())
                       .arg(item.text(), item.image.isNull() ? QString() : QString::number(item.image.cacheKey())));
    return out;
}

// Every page's size and every word with its box, as poppler reads them.
QString pdfWords(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    // The metadata holds the moment of writing.
    lines.removeIf([](const QString &line) { return line.contains(QLatin1String("<meta")); });
    return lines.join(QLatin1Char('\n'));
}

} // namespace

void TestReportStream::streamedEqualsWholeDocument_data()
{
    addReports();
}

void TestReportStream::streamedEqualsWholeDocument()
{
    QFETCH(QString, kind);
    QFETCH(int, minimumPages);
    const Both both = report(kind);
    QVERIFY(both.streamed.laidOutOnDemand());
    QVERIFY2(both.whole.pageCount() >= minimumPages, qPrintable(QString::number(both.whole.pageCount())));
    QCOMPARE(both.streamed.pageCount(), both.whole.pageCount());
    QCOMPARE(both.streamed.format().title, both.whole.title);
    QCOMPARE(both.streamed.format().pageLayout(), both.whole.pageLayout());

    const ReportDocument collected = both.streamed.document();
    QCOMPARE(collected.pageCount(), both.whole.pageCount());
    for (int p = 0; p < both.whole.pageCount(); ++p)
        QCOMPARE(describe(collected.pages[p]), describe(both.whole.pages[p]));
}

void TestReportStream::streamedPdfEqualsWholeDocumentPdf_data()
{
    addReports();
}

void TestReportStream::streamedPdfEqualsWholeDocumentPdf()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QFETCH(QString, kind);
    const Both both = report(kind);
    QTemporaryDir dir;
    const QString streamed = dir.filePath(QStringLiteral("streamed.pdf"));
    const QString whole = dir.filePath(QStringLiteral("whole.pdf"));
    QString error;
    QVERIFY2(ReportRenderer::writePdf(both.streamed, streamed, &error), qPrintable(error));
    QVERIFY2(ReportRenderer::writePdf(both.whole, whole, &error), qPrintable(error));
    QCOMPARE(pdfPages(streamed), both.whole.pageCount());
    QCOMPARE(pdfPages(whole), both.whole.pageCount());
    const QString words = pdfWords(whole);
    QVERIFY(words.count(QLatin1String("<page ")) == both.whole.pageCount());
    QCOMPARE(pdfWords(streamed), words);
}

void TestReportStream::sinkGetsEachPageAloneWhileRowsAreStillUnread()
{
    struct Sink final : ReportPageSink
    {
        const WatchedRows *rows = nullptr;
        QList<ReportItem> previous;
        QList<int> numbers;
        QList<int> furthestRow;
        bool previousReleased = true;
        bool addPage(const ReportPage &page, int pageNumber) override
        {
            // Only this copy may still hold the last page: the layout has let go of it.
            if (!numbers.isEmpty() && !previous.isDetached())
                previousReleased = false;
            previous = page.items;
            numbers.append(pageNumber);
            furthestRow.append(rows->furthest);
            return true;
        }
    };

    LetterReport letters;
    letters.prepare(letterTexts());
    QList<ReminderRow> rows = letterRows(12);
    for (ReminderRow &row : rows)
        row.certOD = QStringLiteral("CPR\t\t1/10/2026\r\n");
    WatchedRows watched(rows);
    Sink sink;
    sink.rows = &watched;
    QVERIFY(ReportLayout::run(letters.definition(), watched, QDateTime(), sink));

    QCOMPARE(sink.numbers.size(), 24);
    for (int p = 0; p < sink.numbers.size(); ++p) {
        QCOMPARE(sink.numbers[p], p + 1);
        // Two pages a row: a row's supervisor page is done when the next row starts.
        QVERIFY2(sink.furthestRow[p] <= p / 2 + 1,
                 qPrintable(QStringLiteral("page %1 came after row %2").arg(p + 1).arg(sink.furthestRow[p])));
    }
    QVERIFY(sink.previousReleased);
}

void TestReportStream::stoppedSinkEndsTheLayout()
{
    const Both both = report(QStringLiteral("certification report"));
    QTemporaryDir dir;
    QPdfWriter writer(dir.filePath(QStringLiteral("stopped.pdf")));
    QList<int> progress;
    QVERIFY(!ReportRenderer::render(both.streamed, writer, [&progress](int pages) {
        progress.append(pages);
        return pages < 2;
    }));
    QCOMPARE(progress, (QList<int>{1, 2}));

    // The whole run again afterwards: a source can be laid out any number of times.
    progress.clear();
    QPdfWriter again(dir.filePath(QStringLiteral("again.pdf")));
    QVERIFY(ReportRenderer::render(both.streamed, again, [&progress](int pages) {
        progress.append(pages);
        return true;
    }));
    QCOMPARE(progress.size(), both.whole.pageCount());
}

QTEST_MAIN(TestReportStream)
#include "tst_reportstream.moc"

#include "core/reports/CapturingPrinting.h"
#include "core/reports/ReportLayout.h"
#include "core/reports/ReportRenderer.h"
#include "core/reports/VariantRows.h"

#include "FileSafety.h"
#include "PdfPages.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

class TestReportRenderer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void paintsAtPaperPositions();
    void pdfHoldsEveryPage();
    void unwritablePdfReportsAndLeavesNothing();
    void pdfRights_data();
    void pdfRights();
    void fullDiskKeepsOldPdf();
    void capturingPrintingKeepsDocuments();
};

namespace {

ReportDocument numberedPages(int rows)
{
    ReportDefinition def;
    def.title = QStringLiteral("Numbers");
    def.detail.name = QStringLiteral("detail");
    def.detail.height = 50;
    def.detail.elements.append(ReportElement::field(QStringLiteral("n"), {0, 0}, QStringLiteral("n"),
                                                    reportFont(QStringLiteral("Times New Roman"), 10)));
    VariantRows data;
    for (int i = 0; i < rows; ++i)
        data.append({{QStringLiteral("n"), i}});
    return ReportLayout::run(def, data);
}

} // namespace

void TestReportRenderer::paintsAtPaperPositions()
{
    ReportPage page;
    ReportItem square;
    square.kind = ReportItem::Kind::Rect;
    square.box = QRectF(25.4, 50.8, 25.4, 12.7); // 1 x 0.5 inch, 1 inch from the left, 2 from the top
    square.fill = Qt::black;
    page.items.append(square);
    ReportItem text;
    text.kind = ReportItem::Kind::Text;
    text.box = QRectF(127, 127, 50, 20);
    text.lines = {QStringLiteral("MMMM"), QStringLiteral("MMMM")};
    text.lineHeight = 10;
    text.font = reportFont(QStringLiteral("Times New Roman"), 24);
    page.items.append(text);

    QImage image(850, 1100, QImage::Format_RGB32); // Letter at 100 dpi
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        ReportRenderer::paintPage(painter, page, 100, 100);
    }
    QCOMPARE(QColor(image.pixel(150, 225)), QColor(Qt::black));
    QCOMPARE(QColor(image.pixel(95, 225)), QColor(Qt::white));
    QCOMPARE(QColor(image.pixel(150, 255)), QColor(Qt::white));

    // Each line of text in its own 10 mm strip, starting at the box.
    const auto inked = [&image](int top, int bottom) {
        for (int y = top; y < bottom; ++y) {
            for (int x = 500; x < 700; ++x) {
                if (qGray(image.pixel(x, y)) < 128)
                    return true;
            }
        }
        return false;
    };
    QVERIFY(!inked(480, 500));
    QVERIFY(inked(500, 539));
    QVERIFY(inked(539, 578));
    QVERIFY(!inked(580, 620));
}

void TestReportRenderer::pdfHoldsEveryPage()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.pdf"));
    const ReportDocument doc = numberedPages(11); // five rows of 50 mm to a Letter page
    QCOMPARE(doc.pageCount(), 3);
    QString error;
    QVERIFY2(ReportRenderer::writePdf(doc, file, &error), qPrintable(error));
    QVERIFY(QFileInfo(file).size() > 0);
    QFile pdf(file);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
    QCOMPARE(pdfPages(file), 3);
}

void TestReportRenderer::unwritablePdfReportsAndLeavesNothing()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("no such folder/out.pdf"));
    QString error;
    QVERIFY(!ReportRenderer::writePdf(numberedPages(1), file, &error));
    QVERIFY2(error.startsWith(QStringLiteral("Can not write ")), qPrintable(error));
    QVERIFY(error.contains(QStringLiteral("out.pdf")));
    QVERIFY(!QFile::exists(file));
}

void TestReportRenderer::pdfRights_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("expected");
    QTest::newRow("umask 022") << 022 << 0640;
    QTest::newRow("umask 000") << 0 << 0660;
}

void TestReportRenderer::pdfRights()
{
    QFETCH(int, mask);
    QFETCH(int, expected);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("letters.pdf"));
    QString error;
    {
        UmaskScope umask(static_cast<mode_t>(mask));
        QVERIFY2(ReportRenderer::writePdf(numberedPages(1), file, &error), qPrintable(error));
    }
    QCOMPARE(static_cast<int>(FileSafety::mode(file)), expected);
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    QVERIFY2(ReportRenderer::writePdf(numberedPages(1), file, &error), qPrintable(error));
    QCOMPARE(static_cast<int>(FileSafety::mode(file)), 0604);
}

void TestReportRenderer::fullDiskKeepsOldPdf()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("letters.pdf"));
    QVERIFY(FileSafety::put(file, "old letters"));
    QString error;
    bool written = true;
    {
        FileSizeLimit limit(5);
        QVERIFY(limit.isSet());
        written = ReportRenderer::writePdf(numberedPages(1), file, &error);
    }
    QVERIFY(!written);
    QVERIFY2(error.endsWith(QLatin1String(": File too large")), qPrintable(error));
    QCOMPARE(FileSafety::contents(file), QByteArray("old letters"));
}

void TestReportRenderer::capturingPrintingKeepsDocuments()
{
    CapturingPrinting printing;
    const ReportDocument doc = numberedPages(6);
    QVERIFY(printing.print(doc));
    printing.preview(doc, Printing::Preview::Modal);
    QCOMPARE(printing.printed.size(), 1);
    QCOMPARE(printing.previewed.size(), 1);
    QCOMPARE(printing.previewModes, QList<Printing::Preview>{Printing::Preview::Modal});
    QCOMPARE(printing.last().title, QStringLiteral("Numbers"));

    printing.printSucceeds = false;
    QVERIFY(!printing.print(doc));
    QCOMPARE(printing.lastError(), QStringLiteral("No default printer is set up."));
    QCOMPARE(printing.printed.size(), 1);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("saved.pdf"));
    QVERIFY(printing.saveAsPdf(doc, file));
    QCOMPARE(pdfPages(file), 2);
    QCOMPARE(printing.saved.size(), 1);
    QCOMPARE(printing.saved[0].fileName, file);
    QVERIFY(!printing.saveAsPdf(doc, dir.filePath(QStringLiteral("missing/saved.pdf"))));
    QVERIFY(printing.lastError().startsWith(QStringLiteral("Can not write ")));
}

QTEST_MAIN(TestReportRenderer)
#include "tst_reportrenderer.moc"

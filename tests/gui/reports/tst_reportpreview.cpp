#include "gui/reports/QtPrinting.h"
#include "gui/reports/ReportPreview.h"

#include "PdfPages.h"
#include "Recorders.h"
#include "ScriptedMessageBoxes.h"
#include "core/reports/ReportLayout.h"
#include "core/reports/VariantRows.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

class TestReportPreview : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void previewOutlivesTheCallersDocument();
    void pagesByButtonsAndKeys();
    void saveAsPdf_data();
    void saveAsPdf();
    void modalPreviewReturnsWhenClosed();
    void printWithoutDefaultPrinterFails();
    void printsEveryPageWithProgress();

private:
    ScriptedMessageBoxes m_boxes;
    ScriptedFileDialogs m_files;
};

namespace {

ReportDocument threePages()
{
    ReportDefinition def;
    def.title = QStringLiteral("Reminders");
    def.detail.name = QStringLiteral("detail");
    def.detail.height = 100;
    def.detail.forceNewPage = true;
    ReportElement box = ReportElement::rect(QStringLiteral("box"), QRectF(0, 0, 100, 50), 0, Qt::black, Qt::black);
    def.detail.elements.append(box);
    VariantRows rows;
    for (int i = 0; i < 3; ++i)
        rows.append({{QStringLiteral("n"), i}});
    return ReportLayout::run(def, rows);
}

// Notes the printing-progress window each time it is shown, with the pages it counts to.
class ProgressWatcher final : public QObject
{
public:
    int shown = 0;
    int maximum = -1;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *progress = qobject_cast<QProgressDialog *>(watched);
        if (progress && progress->objectName() == QLatin1String("PrintProgress")) {
            if (event->type() == QEvent::Show) {
                ++shown;
                maximum = progress->maximum();
            }
        }
        return false;
    }
};

template<typename T> T *child(QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no %s", name);
    return found;
}

} // namespace

void TestReportPreview::previewOutlivesTheCallersDocument()
{
    QtPrinting printing(nullptr, m_files, m_boxes);
    {
        const ReportDocument doc = threePages();
        printing.preview(doc);
    }
    QPointer<ReportPreview> preview = printing.lastPreview();
    QVERIFY(preview);
    QVERIFY(preview->isVisible());
    QCOMPARE(preview->size(), QSize(831, 625));
    // The run goes on while the preview is open; pages only, no thumbnail list.
    QVERIFY(!preview->isModal());
    QVERIFY(preview->findChildren<QAbstractItemView *>().isEmpty());
    QCOMPARE(preview->windowTitle(), QStringLiteral("Reminders"));
    QCOMPARE(preview->document().pageCount(), 3);

    // The page really paints: the black box sits at the paper's top-left margin.
    QWidget *view = child<QWidget>(preview, "pageView");
    const QImage shot = view->grab().toImage();
    const double px = view->logicalDpiX() / 25.4;
    QCOMPARE(QColor(shot.pixel(12 + int(30 * px), 12 + int(30 * px))), QColor(Qt::black));
    QCOMPARE(QColor(shot.pixel(12 + int(150 * px), 12 + int(30 * px))), QColor(Qt::white));

    child<QToolButton>(preview, "btnClose")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!preview);
    QVERIFY(!printing.lastPreview());
}

void TestReportPreview::pagesByButtonsAndKeys()
{
    auto *preview = new ReportPreview(threePages(), m_files, m_boxes);
    QPointer<ReportPreview> guard = preview;
    preview->show();
    QVERIFY(QTest::qWaitForWindowExposed(preview));
    auto *label = child<QLabel>(preview, "lblPage");
    auto *prior = child<QToolButton>(preview, "btnPriorPage");
    auto *next = child<QToolButton>(preview, "btnNextPage");
    QCOMPARE(label->text(), QStringLiteral("Page 1 of 3"));
    QVERIFY(!prior->isEnabled());

    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(label->text(), QStringLiteral("Page 2 of 3"));
    QTest::keyClick(preview, Qt::Key_PageDown);
    QCOMPARE(label->text(), QStringLiteral("Page 3 of 3"));
    QVERIFY(!next->isEnabled());
    QTest::keyClick(preview, Qt::Key_PageDown);
    QCOMPARE(preview->currentPage(), 2);
    QTest::keyClick(preview, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(label->text(), QStringLiteral("Page 1 of 3"));
    QTest::mouseClick(child<QToolButton>(preview, "btnLastPage"), Qt::LeftButton);
    QCOMPARE(preview->currentPage(), 2);

    for (QToolButton *b : preview->findChildren<QToolButton *>())
        QVERIFY2(!b->accessibleName().isEmpty(), qPrintable(b->objectName()));

    QTest::keyClick(preview, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!guard);
}

void TestReportPreview::saveAsPdf_data()
{
    QTest::addColumn<QString>("answer"); // relative to a fresh folder; "-" cancels
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("error");
    QTest::addColumn<bool>("existing"); // letters.pdf is there already
    QTest::addColumn<bool>("replace");  // the answer to the replace question
    QTest::newRow("chosen name") << "letters.pdf"
                                 << "letters.pdf" << false << false << false;
    QTest::newRow("suffix added") << "letters"
                                  << "letters.pdf" << false << false << false;
    QTest::newRow("cancelled") << "-"
                               << "" << false << false << false;
    QTest::newRow("no such folder") << "missing/letters.pdf"
                                    << "" << true << false << false;
    // One question, about the file written, whether or not the suffix was typed.
    QTest::newRow("existing, typed without suffix, replaced") << "letters"
                                                              << "letters.pdf" << false << true << true;
    QTest::newRow("existing, typed without suffix, kept") << "letters"
                                                          << "" << false << true << false;
    QTest::newRow("existing, kept") << "letters.pdf"
                                    << "" << false << true << false;
}

void TestReportPreview::saveAsPdf()
{
    QFETCH(QString, answer);
    QFETCH(QString, written);
    QFETCH(bool, error);
    QFETCH(bool, existing);
    QFETCH(bool, replace);
    QTemporaryDir dir;
    m_boxes.clear();
    m_files.asked.clear();
    m_files.replaceAsked.clear();
    const QString old = dir.filePath(QStringLiteral("letters.pdf"));
    if (existing) {
        QFile file(old);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old");
        replace ? m_boxes.answerYes() : m_boxes.answerNo();
    }
    m_files.answers.enqueue(answer == QStringLiteral("-") ? QString() : dir.filePath(answer));

    ReportPreview preview(threePages(), m_files, m_boxes);
    preview.setAttribute(Qt::WA_DeleteOnClose, false);
    preview.show();
    QTest::mouseClick(child<QToolButton>(&preview, "btnSavePdf"), Qt::LeftButton);

    QCOMPARE(m_files.asked, QStringList{QStringLiteral("Save as PDF")});
    QCOMPARE(m_files.replaceAsked, QList<bool>{false});
    if (!written.isEmpty())
        QCOMPARE(pdfPages(dir.filePath(written)), 3);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), written.isEmpty() && !existing ? 0 : 1);
    if (existing) {
        QCOMPARE(m_boxes.texts(), QStringList{QDir::toNativeSeparators(old)
                                              + QStringLiteral(" already exists.\r\nDo you want to replace it?")});
        if (!replace) {
            QFile file(old);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("old"));
        }
        return;
    }
    QCOMPARE(m_boxes.shown().size(), error ? 1 : 0);
    if (error) {
        QCOMPARE(m_boxes.shown().first().kind, ScriptedMessageBoxes::Kind::Error);
        QVERIFY(m_boxes.lastText().startsWith(QStringLiteral("Can not write ")));
    }
}

void TestReportPreview::modalPreviewReturnsWhenClosed()
{
    QtPrinting printing(nullptr, m_files, m_boxes);
    bool closedFromInside = false;
    QTimer::singleShot(0, [&printing, &closedFromInside] {
        QVERIFY(printing.lastPreview());
        QVERIFY(printing.lastPreview()->isModal());
        closedFromInside = printing.lastPreview()->close();
    });
    printing.preview(threePages(), Printing::Preview::Modal);
    QVERIFY(closedFromInside);
    QVERIFY(!printing.lastPreview());
}

void TestReportPreview::printWithoutDefaultPrinterFails()
{
    if (!QPrinterInfo::defaultPrinter().isNull())
        QSKIP("a default printer is set up here");
    QtPrinting printing(nullptr, m_files, m_boxes);
    QVERIFY(!printing.print(threePages()));
    QCOMPARE(printing.lastError(), QStringLiteral("No default printer is set up."));

    QTemporaryDir dir;
    QVERIFY(printing.saveAsPdf(threePages(), dir.filePath(QStringLiteral("direct.pdf"))));
    QCOMPARE(pdfPages(dir.filePath(QStringLiteral("direct.pdf"))), 3);
    QVERIFY(printing.lastError().isEmpty());
}

void TestReportPreview::printsEveryPageWithProgress()
{
    // A PDF printer stands in for paper: the same QPrinter path the default printer takes.
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    ProgressWatcher watcher;
    qApp->installEventFilter(&watcher);
    QString error;
    const bool printed = QtPrinting::printOn(printer, threePages(), nullptr, &error);
    qApp->removeEventFilter(&watcher);
    QVERIFY2(printed, qPrintable(error));
    QCOMPARE(pdfPages(dir.filePath(QStringLiteral("printed.pdf"))), 3);
    QVERIFY(watcher.shown >= 1);
    QCOMPARE(watcher.maximum, 3);
}

QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"

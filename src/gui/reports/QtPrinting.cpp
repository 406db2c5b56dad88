#include "gui/reports/QtPrinting.h"

#include "core/reports/ReportRenderer.h"
#include "gui/reports/ReportPreview.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>

QtPrinting::QtPrinting(QWidget *parent, FileDialogs &files, MessageBoxes &boxes)
    : m_parent(parent), m_files(files), m_boxes(boxes)
{}

bool QtPrinting::print(const ReportSource &report)
{
    m_lastError.clear();
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        m_lastError = QStringLiteral("No default printer is set up.");
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(report.format().title);
    return printOn(printer, report, m_parent, &m_lastError);
}

bool QtPrinting::printOn(QPrinter &printer, const ReportSource &report, QWidget *parent, QString *error)
{
    // Items carry paper positions; the printer's own margins are taken off at paint time.
    printer.setFullPage(true);
    QProgressDialog progress(QStringLiteral("Printing \"%1\"...").arg(report.format().title), QStringLiteral("Cancel"),
                             0, 0, parent);
    progress.setObjectName(QStringLiteral("PrintProgress"));
    progress.setWindowTitle(QStringLiteral("Printing"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setValue(0);
    // Pages laid out on demand are counted by a first pass that keeps none of them.
    progress.setMaximum(report.pageCount());
    const bool done = ReportRenderer::render(report, printer, [&progress](int pages) {
        progress.setValue(pages);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return !progress.wasCanceled();
    });
    if (done && printer.printerState() != QPrinter::Error)
        return true;
    if (progress.wasCanceled()) {
        printer.abort();
        if (error)
            *error = QStringLiteral("Printing was cancelled.");
    } else if (error) {
        *error = QStringLiteral("The report could not be printed on %1.").arg(printer.printerName());
    }
    return false;
}

void QtPrinting::preview(const ReportSource &report, Preview mode)
{
    auto *window = new ReportPreview(report.document(), m_files, m_boxes, m_parent);
    m_lastPreview = window;
    if (mode == Preview::Modeless) {
        window->show();
        window->raise();
        window->activateWindow();
        return;
    }
    QEventLoop loop;
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    loop.exec();
}

bool QtPrinting::saveAsPdf(const ReportSource &report, const QString &fileName)
{
    m_lastError.clear();
    return ReportRenderer::writePdf(report, fileName, &m_lastError);
}

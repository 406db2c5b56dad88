#include "gui/reports/ReportPreview.h"

#include "core/common/FileDialogs.h"
#include "core/common/MessageBoxes.h"
#include "core/reports/ReportRenderer.h"
#include "gui/common/AccessibleRoles.h"
#include "gui/reports/QtPrinting.h"
#include "gui/reports/ReportPageView.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

ReportPreview::ReportPreview(ReportDocument document, FileDialogs &files, MessageBoxes &boxes, QWidget *parent)
    : QWidget(parent, Qt::Window), m_document(std::move(document)), m_files(files), m_boxes(boxes)
{
    AccessibleRoles::install();
    setObjectName(QStringLiteral("ReportPreview"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(m_document.title.isEmpty() ? QStringLiteral("Preview") : m_document.title);
    buildUi();
    resize(m_document.previewSize);
    updatePageControls();
}

void ReportPreview::buildUi()
{
    const auto button = [this](const QString &name, const QString &text, const QString &accessible) {
        auto *b = new QToolButton(this);
        b->setText(text);
        b->setObjectName(name);
        b->setAccessibleName(accessible);
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return b;
    };
    m_first = button(QStringLiteral("btnFirstPage"), QStringLiteral("|<"), QStringLiteral("First page"));
    m_prior = button(QStringLiteral("btnPriorPage"), QStringLiteral("<"), QStringLiteral("Previous page"));
    m_next = button(QStringLiteral("btnNextPage"), QStringLiteral(">"), QStringLiteral("Next page"));
    m_last = button(QStringLiteral("btnLastPage"), QStringLiteral(">|"), QStringLiteral("Last page"));
    m_first->setToolTip(QStringLiteral("First page (Home)"));
    m_prior->setToolTip(QStringLiteral("Previous page (Page Up)"));
    m_next->setToolTip(QStringLiteral("Next page (Page Down)"));
    m_last->setToolTip(QStringLiteral("Last page (End)"));
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("lblPage"));
    auto *zoomOut = button(QStringLiteral("btnZoomOut"), QStringLiteral("-"), QStringLiteral("Zoom out"));
    auto *actual = button(QStringLiteral("btnActualSize"), QStringLiteral("100 %"), QStringLiteral("Actual size"));
    auto *fit = button(QStringLiteral("btnFitWidth"), QStringLiteral("Fit &width"), QStringLiteral("Fit width"));
    auto *zoomIn = button(QStringLiteral("btnZoomIn"), QStringLiteral("+"), QStringLiteral("Zoom in"));
    auto *print = button(QStringLiteral("btnPrint"), QStringLiteral("&Print..."), QStringLiteral("Print"));
    auto *pdf = button(QStringLiteral("btnSavePdf"), QStringLiteral("Save as P&DF..."), QStringLiteral("Save as PDF"));
    auto *closeButton = button(QStringLiteral("btnClose"), QStringLiteral("&Close"), QStringLiteral("Close"));
    zoomOut->setToolTip(QStringLiteral("Zoom out (Ctrl+-)"));
    zoomIn->setToolTip(QStringLiteral("Zoom in (Ctrl++)"));
    print->setToolTip(QStringLiteral("Choose a printer and print (Ctrl+P)"));
    pdf->setToolTip(QStringLiteral("Save the report as a PDF file (Ctrl+S)"));

    auto *bar = new QHBoxLayout;
    for (QWidget *w :
         {static_cast<QWidget *>(m_first), static_cast<QWidget *>(m_prior), static_cast<QWidget *>(m_pageLabel),
          static_cast<QWidget *>(m_next), static_cast<QWidget *>(m_last)})
        bar->addWidget(w);
    bar->addSpacing(12);
    for (QToolButton *w : {zoomOut, actual, fit, zoomIn})
        bar->addWidget(w);
    bar->addStretch();
    for (QToolButton *w : {print, pdf, closeButton})
        bar->addWidget(w);

    m_view = new ReportPageView(m_document, this);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrollPages"));
    m_scroll->setAccessibleName(QStringLiteral("Pages"));
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setFocusPolicy(Qt::StrongFocus);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);
    m_view->resize(m_view->sizeHint());

    connect(m_first, &QToolButton::clicked, this, [this] { showPage(0); });
    connect(m_prior, &QToolButton::clicked, this, [this] { showPage(currentPage() - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { showPage(currentPage() + 1); });
    connect(m_last, &QToolButton::clicked, this, [this] { showPage(m_document.pageCount() - 1); });
    connect(zoomOut, &QToolButton::clicked, this, [this] { zoomBy(1 / 1.25); });
    connect(zoomIn, &QToolButton::clicked, this, [this] { zoomBy(1.25); });
    connect(actual, &QToolButton::clicked, this, [this] { zoomBy(1 / m_view->zoom()); });
    connect(fit, &QToolButton::clicked, this, &ReportPreview::fitWidth);
    connect(print, &QToolButton::clicked, this, &ReportPreview::printDocument);
    connect(pdf, &QToolButton::clicked, this, &ReportPreview::savePdf);
    connect(closeButton, &QToolButton::clicked, this, &QWidget::close);

    const auto shortcut = [this](const QKeySequence &keys, auto slot) {
        auto *s = new QShortcut(keys, this);
        connect(s, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::Key_PageDown), [this] { showPage(currentPage() + 1); });
    shortcut(QKeySequence(Qt::Key_PageUp), [this] { showPage(currentPage() - 1); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { showPage(0); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_End), [this] { showPage(m_document.pageCount() - 1); });
    shortcut(QKeySequence::ZoomIn, [this] { zoomBy(1.25); });
    shortcut(QKeySequence::ZoomOut, [this] { zoomBy(1 / 1.25); });
    shortcut(QKeySequence::Print, [this] { printDocument(); });
    shortcut(QKeySequence::Save, [this] { savePdf(); });
    shortcut(QKeySequence(Qt::Key_Escape), [this] { close(); });
}

int ReportPreview::currentPage() const
{
    return m_view->page();
}

void ReportPreview::showPage(int page)
{
    m_view->setPage(page);
    m_scroll->verticalScrollBar()->setValue(0);
    updatePageControls();
}

void ReportPreview::zoomBy(double factor)
{
    m_view->setZoom(m_view->zoom() * factor);
}

void ReportPreview::fitWidth()
{
    const double paperPx = m_document.paperSizeMm().width() * m_view->logicalDpiX() / 25.4;
    const int room = m_scroll->viewport()->width() - 24;
    if (paperPx > 0 && room > 0)
        m_view->setZoom(room / paperPx);
}

void ReportPreview::updatePageControls()
{
    const int count = m_document.pageCount();
    const int page = currentPage();
    m_pageLabel->setText(QStringLiteral("Page %1 of %2").arg(count == 0 ? 0 : page + 1).arg(count));
    m_first->setEnabled(page > 0);
    m_prior->setEnabled(page > 0);
    m_next->setEnabled(page + 1 < count);
    m_last->setEnabled(page + 1 < count);
}

void ReportPreview::savePdf()
{
    const QString suggested
        = (m_document.title.isEmpty() ? QStringLiteral("Report") : m_document.title) + QStringLiteral(".pdf");
    // The dialog would ask about the name as typed, before ".pdf" is added; the question is about the file written.
    QString fileName
        = m_files.saveFile(QStringLiteral("Save as PDF"), suggested, QStringLiteral("PDF files (*.pdf)"), false);
    if (fileName.isEmpty())
        return;
    if (!fileName.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".pdf");
    if (QFileInfo::exists(fileName)
        && !m_boxes.confirm(QDir::toNativeSeparators(fileName)
                            + QStringLiteral(" already exists.\r\nDo you want to replace it?")))
        return;
    QString error;
    if (!ReportRenderer::writePdf(m_document, fileName, &error))
        m_boxes.error(error);
}

void ReportPreview::printDocument()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_document.title);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Print"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    if (!QtPrinting::printOn(printer, m_document, this, &error))
        m_boxes.error(error);
}

void ReportPreview::closeEvent(QCloseEvent *event)
{
    Q_EMIT closed();
    QWidget::closeEvent(event);
}

#pragma once

#include "core/reports/ReportDocument.h"

#include <QWidget>

class FileDialogs;
class MessageBoxes;
class QLabel;
class QToolButton;
class QScrollArea;
class ReportPageView;

// The preview window of a report. It owns its copy of the document and deletes
// itself when closed, so it may stay open after the code that opened it is done.
class ReportPreview final : public QWidget
{
    Q_OBJECT
public:
    ReportPreview(ReportDocument document, FileDialogs &files, MessageBoxes &boxes, QWidget *parent = nullptr);

    const ReportDocument &document() const { return m_document; }
    int currentPage() const; // 0-based

    void showPage(int page);
    void zoomBy(double factor);
    void fitWidth();
    void savePdf();
    void printDocument();

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildUi();
    void updatePageControls();

    ReportDocument m_document;
    FileDialogs &m_files;
    MessageBoxes &m_boxes;
    ReportPageView *m_view = nullptr;
    QScrollArea *m_scroll = nullptr;
    QToolButton *m_first = nullptr;
    QToolButton *m_prior = nullptr;
    QToolButton *m_next = nullptr;
    QToolButton *m_last = nullptr;
    QLabel *m_pageLabel = nullptr;
};

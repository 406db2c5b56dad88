#pragma once

#include "core/reports/Printing.h"

#include <QPointer>

class FileDialogs;
class MessageBoxes;
class QPrinter;
class QWidget;
class ReportPreview;

// Printing through Qt: the default printer, the preview window and PDF files.
class QtPrinting final : public Printing
{
public:
    // files and boxes serve the preview's "Save as PDF"; they must outlive every preview.
    QtPrinting(QWidget *parent, FileDialogs &files, MessageBoxes &boxes);

    bool print(const ReportSource &report) override;
    void preview(const ReportSource &report, Preview mode = Preview::Modeless) override;
    bool saveAsPdf(const ReportSource &report, const QString &fileName) override;
    QString lastError() const override { return m_lastError; }

    // The newest preview window while it is open.
    ReportPreview *lastPreview() const { return m_lastPreview; }

    // Prints on an already chosen printer with a progress window the user may cancel.
    static bool printOn(QPrinter &printer, const ReportSource &report, QWidget *parent, QString *error);

private:
    QWidget *m_parent;
    FileDialogs &m_files;
    MessageBoxes &m_boxes;
    QPointer<ReportPreview> m_lastPreview;
    QString m_lastError;
};

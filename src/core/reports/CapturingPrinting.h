#pragma once

#include "core/reports/Printing.h"

#include <QList>

// Keeps every report it is given, laid out whole, instead of showing or printing
// it; PDF files are really written, page by page as the program writes them. Used by tests and by runs without a
// display or printer.
class CapturingPrinting final : public Printing
{
public:
    struct Saved
    {
        ReportDocument document;
        QString fileName;
    };

    QList<ReportDocument> printed;
    QList<ReportDocument> previewed;
    QList<Preview> previewModes;
    QList<Saved> saved;

    // What print() answers; a refusal reports printError.
    bool printSucceeds = true;
    QString printError = QStringLiteral("No default printer is set up.");

    bool print(const ReportSource &report) override;
    void preview(const ReportSource &report, Preview mode = Preview::Modeless) override;
    bool saveAsPdf(const ReportSource &report, const QString &fileName) override;
    QString lastError() const override { return m_lastError; }

    // The newest document handed over in any way, or an empty one.
    ReportDocument last() const { return m_last; }
    void clear();

private:
    ReportDocument m_last;
    QString m_lastError;
};

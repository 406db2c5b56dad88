#pragma once

#include "core/reports/Printing.h"

#include <QList>

// Keeps every document it is given instead of showing or printing it; PDF files
// are really written. Used by tests and by runs without a display or printer.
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

    bool print(const ReportDocument &document) override;
    void preview(const ReportDocument &document, Preview mode = Preview::Modeless) override;
    bool saveAsPdf(const ReportDocument &document, const QString &fileName) override;
    QString lastError() const override { return m_lastError; }

    // The newest document handed over in any way, or an empty one.
    ReportDocument last() const { return m_last; }
    void clear();

private:
    ReportDocument m_last;
    QString m_lastError;
};

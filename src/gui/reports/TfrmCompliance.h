#pragma once

#include "core/compliance/ComplianceQuery.h"

#include <QWidget>

class AppContext;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

// The compliance report window: who lacks a required certification, and whose
// certification expires within the days given without its CE hours. The rows
// show in the window; preview, print, PDF and CSV take the same rows.
class TfrmCompliance : public QWidget
{
    Q_OBJECT

public:
    static constexpr int HelpContext = 1800;
    static constexpr int DefaultDays = 90;

    explicit TfrmCompliance(AppContext &context, QWidget *parent = nullptr);

    const QList<ComplianceRow> &rows() const { return m_rows; }
    // Reads the rows again for the days now set; false (and a message) when the database cannot be read.
    bool refresh();

    QLabel *lblDays = nullptr;
    QSpinBox *edtDays = nullptr;
    QPushButton *btnRefresh = nullptr;
    QTableWidget *grdRows = nullptr;
    QLabel *lblCount = nullptr;
    QPushButton *btnPreview = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnPdf = nullptr;
    QPushButton *btnCsv = nullptr;
    QPushButton *btnClose = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    void fillGrid();
    void btnPreviewClick();
    void btnPrintClick();
    void btnPdfClick();
    void btnCsvClick();

    AppContext &m_context;
    QList<ComplianceRow> m_rows;
    int m_rowsDays = -1; // the days m_rows were read for
    bool m_placed = false;
};

#pragma once

#include "core/records/ChangeHistory.h"

#include <QDialog>

class AppContext;
class QPushButton;
class QTableWidget;

// The change history of one medic: the medic's own row, sites,
// certifications and CEU records, newest first, to print or save as PDF.
class TfrmHistory : public QDialog
{
    Q_OBJECT

public:
    TfrmHistory(AppContext &context, const QSqlDatabase &db, const QString &medicNum, const QString &medicName,
                QWidget *parent = nullptr);

    // False with the error shown when the log could not be read.
    bool load();
    ReportDocument report() const;

    QTableWidget *grid = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnPdf = nullptr;
    QPushButton *btnClose = nullptr;

private:
    void btnPrintClick();
    void btnPdfClick();

    AppContext &m_context;
    ChangeHistory m_history;
    QString m_medicNum;
    QString m_medicName;
};

#pragma once

#include "core/records/ChangeHistory.h"

#include <QDialog>

class AppContext;
class DataSet;
class QPushButton;
class QTableWidget;

// One certification's earlier cycles: the issue and expiry dates and
// numbers it had before each renewal, newest first, to print or save as PDF.
class TfrmCertCycles : public QDialog
{
    Q_OBJECT

public:
    struct Certification
    {
        QString medicNum;
        QString medicName;
        qint64 certId = 0;
        QString certName;
        QVariant issued;
        QVariant expires;
        QVariant certNum;
    };

    // The current certification of the editor's rows, for the medic it shows;
    // certId 0 when there is none.
    static Certification current(const DataSet &certifications, const DataSet &medic);

    TfrmCertCycles(AppContext &context, const QSqlDatabase &db, const Certification &cert, QWidget *parent = nullptr);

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
    Certification m_cert;
};

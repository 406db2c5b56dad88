#pragma once

#include "core/reminders/ReminderHistory.h"

#include <QDialog>

class AppContext;
class QPushButton;
class QTableWidget;

// The reminder history of one medic: every notice the log holds, newest
// first, to print or to save as PDF.
class TfrmReminderHistory : public QDialog
{
    Q_OBJECT

public:
    TfrmReminderHistory(AppContext &context, const QSqlDatabase &db, const QString &medicNum, const QString &medicName,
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
    ReminderHistory m_history;
    QString m_medicNum;
    QString m_medicName;
};

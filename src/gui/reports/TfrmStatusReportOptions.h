#pragma once

#include "core/reports/TfrmRptMedics.h"

#include <QDialog>

#include <functional>

class AppContext;
class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;

// Print, e-mail or both for the medic shown in the medic window. The medic is
// read from the window's fields each time, not from the saved record.
class TfrmStatusReportOptions : public QDialog
{
    Q_OBJECT

public:
    using Text = std::function<QString()>;

    TfrmStatusReportOptions(AppContext &context, Text medicNumber, Text medicEmail, QWidget *parent = nullptr);

    // The status report, then (for Email or Both) the status e-mail.
    void generate();
    void runStatusReport();
    void runStatusEmail();

    QGroupBox *RadioGroup1 = nullptr;
    QButtonGroup *RadioGroup1Items = nullptr;
    QPushButton *ButtonGenerate = nullptr;
    QPushButton *ButtonClose = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    AppContext &m_context;
    Text m_medicNumber;
    Text m_medicEmail;
    TfrmRptMedics m_report;
};

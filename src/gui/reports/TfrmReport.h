#pragma once

#include "core/reports/ReportSql.h"
#include "core/reports/TfrmRptMedics.h"

#include <QWidget>

class AppContext;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;

// The certification report's criteria window: expiry dates, certification and
// "Required Only"; "Preview Report" shows the report.
class TfrmReport : public QWidget
{
    Q_OBJECT

public:
    static constexpr int HelpContext = 1400;

    explicit TfrmReport(AppContext &context, QWidget *parent = nullptr);

    // The criteria as the controls hold them now.
    ReportSql::Criteria criteria() const;

    QGroupBox *rdoDates = nullptr;
    QButtonGroup *rdoDatesItems = nullptr;
    QLabel *lblFrom = nullptr;
    QDateEdit *FromDateTimePicker = nullptr;
    QLabel *lblTo = nullptr;
    QDateEdit *ToDateTimePicker = nullptr;
    QComboBox *cbCerts = nullptr;
    QCheckBox *chkReqOnly = nullptr;
    QPushButton *btnClose = nullptr;
    QPushButton *btnPreview = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    void rdoDatesClick(int index);
    void chkReqOnlyClick(bool checked);
    void cbCertsChange();
    void btnPreviewClick();

    AppContext &m_context;
    TfrmRptMedics m_report;
    bool m_datesSet = false;
    bool m_placed = false;
};

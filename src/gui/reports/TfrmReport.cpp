#include "gui/reports/TfrmReport.h"

#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/common/Dates.h"
#include "core/common/MessageBoxes.h"
#include "core/data/TDM.h"
#include "gui/common/MdiPlacement.h"
#include "gui/data/DataEntry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmReport::TfrmReport(AppContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    buildUi();
}

void TfrmReport::buildUi()
{
    setObjectName(QStringLiteral("TfrmReport"));
    setWindowTitle(QStringLiteral("Report"));
    resize(275, 213);

    rdoDates = new QGroupBox(QStringLiteral("Expire Date:"), this);
    rdoDates->setObjectName(QStringLiteral("rdoDates"));
    rdoDatesItems = new QButtonGroup(rdoDates);
    auto *radios = new QVBoxLayout;
    const QStringList items{QStringLiteral("All Dates"), QStringLiteral("Prior to Today"),
                            QStringLiteral("After Today"), QStringLiteral("Date Range:")};
    for (int i = 0; i < items.size(); ++i) {
        auto *radio = new QRadioButton(items[i], rdoDates);
        radio->setObjectName(QStringLiteral("rdoDates%1").arg(i));
        rdoDatesItems->addButton(radio, i);
        radios->addWidget(radio);
    }
    rdoDatesItems->button(0)->setChecked(true);

    const auto dateEdit = [this](const char *name, const QString &format) {
        auto *edit = new QDateEdit(m_context.clock().today(), rdoDates);
        edit->setObjectName(QLatin1String(name));
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(format);
        // Two-digit years from 1950 on.
        edit->setMinimumDate(QDate(1950, 1, 1));
        edit->setEnabled(false);
        return edit;
    };
    // Both bounds are typed as every other date is shown.
    FromDateTimePicker = dateEdit("FromDateTimePicker", Dates::shortDateFormat());
    ToDateTimePicker = dateEdit("ToDateTimePicker", Dates::shortDateFormat());
    lblFrom = new QLabel(QStringLiteral("From:"), rdoDates);
    lblFrom->setObjectName(QStringLiteral("lblFrom"));
    lblFrom->setBuddy(FromDateTimePicker);
    lblFrom->setEnabled(false);
    lblTo = new QLabel(QStringLiteral("To:"), rdoDates);
    lblTo->setObjectName(QStringLiteral("lblTo"));
    lblTo->setBuddy(ToDateTimePicker);
    lblTo->setEnabled(false);
    auto *range = new QGridLayout;
    range->addWidget(lblFrom, 0, 0);
    range->addWidget(FromDateTimePicker, 0, 1);
    range->addWidget(lblTo, 1, 0);
    range->addWidget(ToDateTimePicker, 1, 1);
    auto *dates = new QVBoxLayout(rdoDates);
    dates->addLayout(radios);
    dates->addLayout(range);

    cbCerts = new QComboBox(this);
    cbCerts->setObjectName(QStringLiteral("cbCerts"));
    cbCerts->setAccessibleName(QStringLiteral("Certification"));
    cbCerts->setEditable(true);
    cbCerts->lineEdit()->setAccessibleName(QStringLiteral("Certification"));
    cbCerts->setInsertPolicy(QComboBox::NoInsert);
    cbCerts->addItem(ReportSql::AllCerts);
    QString error;
    cbCerts->addItems(ReportSql::certNames(m_context.dm().ADOConnection(), &error));
    if (!error.isEmpty())
        m_context.boxes().error(error);
    cbCerts->setCurrentIndex(0);

    chkReqOnly = new QCheckBox(QStringLiteral("Required Only"), this);
    chkReqOnly->setObjectName(QStringLiteral("chkReqOnly"));

    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnPreview = new QPushButton(QStringLiteral("Preview Report"), this);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));

    auto *right = new QVBoxLayout;
    right->addWidget(cbCerts);
    right->addWidget(chkReqOnly);
    right->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(rdoDates);
    top->addLayout(right);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnClose);
    bottom->addWidget(btnPreview);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(top, 1);
    outer->addLayout(bottom);

    // Whatever changed the choice (a click, a key, a screen reader's action), the rule follows it.
    connect(rdoDatesItems, &QButtonGroup::idToggled, this, [this](int index, bool checked) {
        if (checked)
            rdoDatesClick(index);
    });
    connect(chkReqOnly, &QCheckBox::toggled, this, &TfrmReport::chkReqOnlyClick);
    connect(cbCerts, &QComboBox::activated, this, &TfrmReport::cbCertsChange);
    connect(cbCerts->lineEdit(), &QLineEdit::textEdited, this, &TfrmReport::cbCertsChange);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(btnPreview, &QPushButton::clicked, this, &TfrmReport::btnPreviewClick);
}

void TfrmReport::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (m_placed || !frame)
        return;
    m_placed = true;
    frame->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    frame->resize(frame->sizeHint().expandedTo(QSize(275, 213)));
    MdiPlacement::centreInClientArea(*frame);
    DataEntry::keepInClientArea(frame);
}

void TfrmReport::rdoDatesClick(int index)
{
    const bool range = index == 3;
    if (range && !m_datesSet) {
        // The fields start empty: the first range starts at today.
        m_datesSet = true;
        FromDateTimePicker->setDate(m_context.clock().today());
        ToDateTimePicker->setDate(m_context.clock().today());
    }
    for (QWidget *w : {static_cast<QWidget *>(lblFrom), static_cast<QWidget *>(FromDateTimePicker),
                       static_cast<QWidget *>(lblTo), static_cast<QWidget *>(ToDateTimePicker)})
        w->setEnabled(range);
}

void TfrmReport::chkReqOnlyClick(bool checked)
{
    if (checked)
        cbCerts->setCurrentIndex(0);
    cbCerts->setEnabled(!checked);
}

void TfrmReport::cbCertsChange()
{
    chkReqOnly->setEnabled(cbCerts->currentText() == ReportSql::AllCerts);
}

ReportSql::Criteria TfrmReport::criteria() const
{
    ReportSql::Criteria c;
    switch (rdoDatesItems->checkedId()) {
    case 0:
        c.dates = ReportSql::Dates::All;
        break;
    case 1:
        c.dates = ReportSql::Dates::PriorToToday;
        break;
    case 2:
        c.dates = ReportSql::Dates::AfterToday;
        break;
    case 3:
        c.dates = ReportSql::Dates::Range;
        break;
    default:
        c.dates = ReportSql::Dates::Unknown;
        break;
    }
    c.certName = cbCerts->currentText();
    c.requiredOnly = chkReqOnly->isChecked();
    c.from = FromDateTimePicker->date();
    c.to = ToDateTimePicker->date();
    return c;
}

void TfrmReport::btnPreviewClick()
{
    const ReportSql::Where where = ReportSql::build(criteria());
    if (where.refused) {
        m_context.boxes().warn(QStringLiteral("Bad Date Range. From date should be before to date."));
        return;
    }
    if (where.unknownDate)
        m_context.boxes().error(QStringLiteral("Program error. Report it to Dorvale"));
    m_report.preview(m_context, where);
}

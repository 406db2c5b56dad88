#include "gui/reports/TfrmStatusReportOptions.h"

#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/common/MessageBoxes.h"
#include "core/compliance/ComplianceQuery.h"
#include "core/data/TDM.h"
#include "core/reports/ReportSql.h"
#include "core/reports/StatusEmail.h"
#include "core/settings/TIniParams.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmStatusReportOptions::TfrmStatusReportOptions(AppContext &context, Text medicNumber, Text medicEmail,
                                                 QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_context(context),
      m_medicNumber(std::move(medicNumber)), m_medicEmail(std::move(medicEmail))
{
    setObjectName(QStringLiteral("TfrmStatusReportOptions"));
    setWindowTitle(QStringLiteral("Status Report Options"));
    resize(204, 153);

    RadioGroup1 = new QGroupBox(QStringLiteral("Status Report Options"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1Items = new QButtonGroup(RadioGroup1);
    auto *radios = new QVBoxLayout(RadioGroup1);
    const QStringList items{QStringLiteral("Print"), QStringLiteral("Email"), QStringLiteral("Both")};
    for (int i = 0; i < items.size(); ++i) {
        auto *radio = new QRadioButton(items[i], RadioGroup1);
        radio->setObjectName(QStringLiteral("RadioGroup1") + items[i]);
        RadioGroup1Items->addButton(radio, i);
        radios->addWidget(radio);
    }
    ButtonGenerate = new QPushButton(QStringLiteral("Generate"), this);
    ButtonGenerate->setObjectName(QStringLiteral("ButtonGenerate"));
    ButtonClose = new QPushButton(QStringLiteral("&Close"), this);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ButtonGenerate);
    buttons->addWidget(ButtonClose);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(RadioGroup1);
    outer->addLayout(buttons);

    connect(ButtonGenerate, &QPushButton::clicked, this, &TfrmStatusReportOptions::generate);
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::close);
}

void TfrmStatusReportOptions::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    const bool mail = !m_medicEmail().isEmpty();
    RadioGroup1Items->button(1)->setEnabled(mail);
    RadioGroup1Items->button(2)->setEnabled(mail);
    RadioGroup1Items->button(mail ? 2 : 0)->setChecked(true);
    ButtonGenerate->setFocus();
}

void TfrmStatusReportOptions::generate()
{
    const int choice = RadioGroup1Items->checkedId();
    if (choice == 0 || choice == 2)
        runStatusReport();
    if (choice == 1 || choice == 2)
        runStatusEmail();
}

void TfrmStatusReportOptions::runStatusReport()
{
    // The report goes out without the CE lines when they cannot be read.
    QString error;
    m_report.setCELines(MedicCEProgress::reportLines(m_context.dm().ADOConnection(), m_medicNumber(), &error));
    if (!error.isEmpty())
        m_context.boxes().error(error);
    m_report.preview(m_context, ReportSql::oneMedic(m_medicNumber()));
}

void TfrmStatusReportOptions::runStatusEmail()
{
    const QString address = m_medicEmail();
    if (address.isEmpty())
        return;
    const ReportSql::Where where = ReportSql::oneMedic(m_medicNumber());
    VariantRows rows;
    QString error;
    if (!ReportSql::load(m_context.dm().ADOConnection(), ReportSql::reportQuery(where.text),
                         ReportSql::bindings(where, m_context.clock().today()), &rows, &error)) {
        m_context.boxes().error(error);
        return;
    }
    const TIniParams &ini = m_context.ini();
    const StatusEmail::Sender sender{ini.firstName(), ini.midName(), ini.lastName(),
                                     ini.title(),     ini.email(),   ini.medicSalutation()};
    if (!StatusEmail::compose(m_context.mail(), address, rows, sender, &error))
        m_context.boxes().error(error);
}

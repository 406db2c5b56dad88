#include "gui/records/TfrmCerts.h"

#include "gui/records/TfrmCERequirement.h"

#include "core/common/AppContext.h"
#include "core/common/MessageBoxes.h"
#include "core/data/DataSet.h"
#include "core/data/Field.h"
#include "core/records/CertsData.h"
#include "gui/data/DBCheckBox.h"
#include "gui/data/DBEdit.h"
#include "gui/data/DBGrid.h"
#include "gui/data/DBLookupCombo.h"
#include "gui/data/DataEntry.h"
#include "gui/records/MedicLayout.h"
#include "gui/records/TfrmMedic.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

using MedicLayout::labelFor;
using MedicLayout::named;

namespace {

bool isEnter(const QKeyEvent &event)
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

} // namespace

TfrmCerts::TfrmCerts(AppContext &context, QWidget *parent)
    : RecordWindow(context, "frmCerts", QStringLiteral("Certs"), QStringLiteral("certification"), parent),
      m_data(new CertsData(context.dm(), this))
{
    useData(*m_data, *m_data->ADOQueryCerts);
    setFixedSize(503, 397);
    buildFrame(QMargins(4, 4, 4, 0), "wwDBGrid1", QStringLiteral("Certification types"));
    bindControls();
}

TfrmCerts::~TfrmCerts() = default;

// --- Layout -------------------------------------------------------------------

QWidget *TfrmCerts::buildFormView()
{
    QGridLayout *form = newFormPage(QMargins(8, 8, 8, 8), 6);
    QWidget *page = form->parentWidget();
    wwDBEditCertName = named(new DBEdit(m_context.boxes(), page), "wwDBEditCertName");
    wwDBEditCertFull = named(new DBEdit(m_context.boxes(), page), "wwDBEditCertFull");
    wwDBEditRenewalCycle = named(new DBEdit(m_context.boxes(), page), "wwDBEditRenewalCycle");
    wwDBLookupCombo2 = named(new DBLookupCombo(page), "wwDBLookupCombo2");
    wwDBEditReminder = named(new DBEdit(m_context.boxes(), page), "wwDBEditReminder");
    wwCheckBoxRequired = named(new DBCheckBox(QStringLiteral("Required"), page), "wwCheckBoxRequired");
    for (QWidget *number : {static_cast<QWidget *>(wwDBEditRenewalCycle), static_cast<QWidget *>(wwDBEditReminder)})
        number->setFixedWidth(60);
    wwDBEditCertName->setFixedWidth(120);
    wwDBLookupCombo2->setFixedWidth(160);

    int row = 0;
    const auto addRow = [&](const QString &text, QWidget *control) {
        form->addWidget(labelFor(text, control, page), row, 0);
        form->addWidget(control, row++, 1, Qt::AlignLeft);
    };
    addRow(QStringLiteral("Cert Name"), wwDBEditCertName);
    addRow(QStringLiteral("Cert Full Name"), wwDBEditCertFull);
    addRow(QStringLiteral("Renewal Cycle [Y]"), wwDBEditRenewalCycle);
    addRow(QStringLiteral("Equivalent"), wwDBLookupCombo2);
    addRow(QStringLiteral("Reminder [D]"), wwDBEditReminder);
    form->addWidget(wwCheckBoxRequired, row++, 1);
    ButtonCERequirement = named(new QPushButton(QStringLiteral("CE Requirement\u2026"), page), "ButtonCERequirement");
    ButtonCERequirement->setAccessibleName(QStringLiteral("CE Requirement"));
    form->addWidget(ButtonCERequirement, row++, 1, Qt::AlignLeft);
    connect(ButtonCERequirement, &QPushButton::clicked, this, &TfrmCerts::editCERequirement);
    form->setColumnStretch(1, 1);
    form->setRowStretch(row, 1);
    // The full name takes the width its 50 characters need.
    wwDBEditCertFull->setMinimumWidth(wwDBEditCertFull->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 40);
    return page;
}

void TfrmCerts::editCERequirement()
{
    DataSet *certs = m_data->ADOQueryCerts;
    const QVariant id = certs->value(QStringLiteral("CertID"));
    if (certs->isEditing() || id.isNull()) {
        m_context.boxes().inform(QStringLiteral("Save the certification type before giving it a CE requirement."));
        return;
    }
    TfrmCERequirement dialog(m_context, id.toInt(), certs->value(QStringLiteral("CertName")).toString(),
                             certs->value(QStringLiteral("RenewalCycle")).toInt(), this);
    dialog.exec();
}

QList<QWidget *> TfrmCerts::formFields() const
{
    return {wwDBEditCertName, wwDBEditCertFull, wwDBEditRenewalCycle,
            wwDBLookupCombo2, wwDBEditReminder, wwCheckBoxRequired};
}

void TfrmCerts::bindControls()
{
    DataSet *certs = m_data->ADOQueryCerts;
    bindEdits({{wwDBEditCertName, "CertName"},
               {wwDBEditCertFull, "CertFull"},
               {wwDBEditRenewalCycle, "RenewalCycle"},
               {wwDBEditReminder, "reminder"}});
    wwDBLookupCombo2->setList(m_data->ADOQueryEqList, QStringLiteral("CertID"), {{QStringLiteral("CertName"), 25}});
    wwDBLookupCombo2->bind(certs, QStringLiteral("cboEq"));
    wwCheckBoxRequired->bind(certs, QStringLiteral("Required"));

    DBGrid *grid = m_datasheet;
    // The columns are sized in characters of a compact font, so all six fit the window.
    QFont compact = grid->font();
    compact.setPointSizeF(compact.pointSizeF() * 0.85);
    grid->setFont(compact);
    grid->setDataSet(certs, {{QStringLiteral("CertName"), QStringLiteral("Cert Name"), 9},
                             {QStringLiteral("CertFull"), QStringLiteral("Cert Full Description"), 29},
                             {QStringLiteral("RenewalCycle"), QStringLiteral("Renewal\nCycle [Y]"), 8},
                             {QStringLiteral("Required"), QStringLiteral("Required"), 7, true},
                             {QStringLiteral("cboEq"), QStringLiteral("Equivalent"), 8},
                             {QStringLiteral("reminder"), QStringLiteral("Reminder\n[D]"), 8}});
    grid->setTitleColors(Qt::yellow, Qt::blue);
    grid->setTitleAlignment(Qt::AlignCenter);
    grid->setCheckBoxSingleClick(true);
    grid->setKeyHook([this](QKeyEvent &event) {
        if (event.type() == QEvent::KeyPress && isEnter(event))
            m_saveRefused = false;
        return false;
    });
    // After the last column the grid goes back to the first, unless a refused save sent it to the missing field.
    grid->setEnterConvention([this, grid] {
        if (m_saveRefused || !grid->dataModel())
            return;
        grid->setCurrentIndex(grid->dataModel()->index(qMax(0, m_data->ADOQueryCerts->recNo() - 1), 0));
    });
    bindFrame();
}

// --- Focus ----------------------------------------------------------------------

void TfrmCerts::focusFirstField()
{
    if (!isVisible() || selectInDatasheet(QStringLiteral("CertName")))
        return;
    if (!DataEntry::focusField(wwDBEditCertName))
        DataEntry::focusField(wwDBEditCertFull);
}

void TfrmCerts::focusField(const QString &fieldName)
{
    const bool equivalent = fieldName.compare(QStringLiteral("equivalent"), Qt::CaseInsensitive) == 0;
    if (selectInDatasheet(equivalent ? QStringLiteral("cboEq") : fieldName))
        return;
    const QList<std::pair<const char *, QWidget *>> controls{
        {"CertName", wwDBEditCertName},   {"CertFull", wwDBEditCertFull}, {"RenewalCycle", wwDBEditRenewalCycle},
        {"equivalent", wwDBLookupCombo2}, {"cboEq", wwDBLookupCombo2},    {"reminder", wwDBEditReminder},
        {"Required", wwCheckBoxRequired}};
    for (const auto &[name, control] : controls)
        if (fieldName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            DataEntry::focusField(control);
}

// --- The types ------------------------------------------------------------------

bool TfrmCerts::beforePost()
{
    if (mandatoryFilled(CertsData::mandatoryFields()))
        return true;
    // The grid's Enter stays on the missing field.
    m_saveRefused = true;
    return false;
}

bool TfrmCerts::beforeDelete()
{
    const int holders = m_data->holderCount(currentCertId());
    return confirmDelete(
        holders, CertsData::deleteQuestion(holders, records().fieldByName(QStringLiteral("CertName")).asString()));
}

void TfrmCerts::afterPost()
{
    typesChanged();
}

void TfrmCerts::afterDelete()
{
    typesChanged();
}

void TfrmCerts::typesChanged()
{
    showCounter();
    if (!m_data->requeryEqList())
        m_context.boxes().error(dataError());
    refreshMedicWindow();
}

void TfrmCerts::closingSaved()
{
    refreshMedicWindow();
}

void TfrmCerts::refreshMedicWindow()
{
    if (TfrmMedic *medic = medicWindow())
        medic->requeryCerts();
}

QVariant TfrmCerts::currentCertId() const
{
    return m_data->ADOQueryCerts->value(QStringLiteral("CertID"));
}

// --- Add-new mode ---------------------------------------------------------------

void TfrmCerts::addNewCert(const QString &name)
{
    startAddNew(wwDBEditCertName, QStringLiteral("CertName"), name, HelpContext);
}

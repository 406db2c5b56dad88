#include "gui/records/TfrmSites.h"

#include "core/common/AppContext.h"
#include "core/common/Desktop.h"
#include "core/common/EditMasks.h"
#include "core/common/MessageBoxes.h"
#include "core/data/DataSet.h"
#include "core/data/Field.h"
#include "core/records/MedicRules.h"
#include "core/records/SitesData.h"
#include "gui/data/DBEdit.h"
#include "gui/data/DBGrid.h"
#include "gui/data/DBNavigator.h"
#include "gui/data/DataEntry.h"
#include "gui/records/MedicLayout.h"
#include "gui/records/TfrmMedic.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

using MedicLayout::labelFor;
using MedicLayout::named;

namespace {

// The navigator's place on "Datasheet View", further right than on "Form View".
constexpr int DatasheetNavigatorIndent = 197;

} // namespace

TfrmSites::TfrmSites(AppContext &context, QWidget *parent)
    : RecordWindow(context, "frmSites", QStringLiteral("Sites"), QStringLiteral("site"), parent),
      m_data(new SitesData(context.dm(), this))
{
    useData(*m_data, *m_data->ADOTableSites);
    buildFrame(QMargins(5, 4, 5, 0), "wwDBGrid2", QStringLiteral("Sites"));
    bindControls();
    fitToPage();
    setFixedHeight(sizeHint().height());
}

TfrmSites::~TfrmSites() = default;

// --- Layout -------------------------------------------------------------------

const QList<TfrmSites::Entry> &TfrmSites::entries()
{
    static const QList<Entry> list{
        {&TfrmSites::wwDBEditSite, "wwDBEditSite", "Site", "Site"},
        {&TfrmSites::wwDBEditSiteName, "wwDBEditSiteName", "Name", "SiteName"},
        {&TfrmSites::wwDBEditSupervisorFirst, "wwDBEditSupervisorFirst", "Super. First", "SupervisorFirst"},
        {&TfrmSites::wwDBEditSupervisorMiddle, "wwDBEditSupervisorMiddle", "Super. Middle", "SupervisorMiddle"},
        {&TfrmSites::wwDBEditSupervisorLast, "wwDBEditSupervisorLast", "Super. Last", "SupervisorLast"},
        {&TfrmSites::wwDBEditSiteAddress, "wwDBEditSiteAddress", "Address", "SiteAddress"},
        {&TfrmSites::wwDBEditSiteCity, "wwDBEditSiteCity", "City", "SiteCity"},
        {&TfrmSites::wwDBEditSiteState, "wwDBEditSiteState", "State", "SiteState"},
        {&TfrmSites::wwDBEditSiteZip, "wwDBEditSiteZip", "Zip", "SiteZip"},
        {&TfrmSites::wwDBEditPhone, "wwDBEditPhone", "Phone", "phone"},
        {&TfrmSites::wwDBEditEmail, "wwDBEditEmail", "Email", "email"}};
    return list;
}

QWidget *TfrmSites::buildFormView()
{
    QGridLayout *form = newFormPage(QMargins(8, 6, 8, 6), 3);
    QWidget *page = form->parentWidget();
    for (const Entry &entry : entries())
        this->*entry.edit = named(new DBEdit(m_context.boxes(), page), entry.name);
    sendEmail = named(new QPushButton(QStringLiteral("send"), page), "sendEmail", QStringLiteral("send"));
    sendEmail->setToolTip(QStringLiteral("Open a new message to the supervisor"));
    sendEmail->setFocusPolicy(Qt::ClickFocus);
    sendEmail->setFixedWidth(sendEmail->fontMetrics().horizontalAdvance(sendEmail->text()) + 24);

    const int digit = wwDBEditSite->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (auto [edit, digits] :
         {std::pair{wwDBEditSite, 10}, std::pair{wwDBEditSupervisorMiddle, 4}, std::pair{wwDBEditSiteState, 4},
          std::pair{wwDBEditSiteZip, 11}, std::pair{wwDBEditPhone, 20}})
        edit->setFixedWidth(digit * digits + 12);

    int row = 0;
    for (const Entry &entry : entries()) {
        DBEdit *edit = this->*entry.edit;
        form->addWidget(labelFor(QString::fromLatin1(entry.label), edit, page), row, 0);
        if (edit == wwDBEditEmail) {
            auto *line = new QHBoxLayout;
            line->addWidget(edit, 1);
            line->addWidget(sendEmail);
            form->addLayout(line, row++, 1);
        } else {
            const bool fixed = edit->minimumWidth() == edit->maximumWidth();
            form->addWidget(edit, row++, 1, fixed ? Qt::AlignLeft : Qt::Alignment());
        }
    }
    form->setColumnStretch(1, 1);
    form->setRowStretch(row, 1);
    return page;
}

QList<QWidget *> TfrmSites::formFields() const
{
    QList<QWidget *> fields;
    for (const Entry &entry : entries())
        fields << this->*entry.edit;
    return fields;
}

void TfrmSites::placeNavigator(QVBoxLayout &outer)
{
    auto *navigatorRow = new QHBoxLayout;
    navigatorRow->setSpacing(0);
    m_navigatorIndent = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    navigatorRow->addSpacerItem(m_navigatorIndent);
    navigatorRow->addWidget(wwDBNavigator1);
    navigatorRow->addStretch(1);
    outer.addLayout(navigatorRow);
}

void TfrmSites::bindControls()
{
    DataSet *sites = m_data->ADOTableSites;
    QList<std::pair<DBEdit *, const char *>> edits;
    for (const Entry &entry : entries())
        edits.append({this->*entry.edit, entry.field});
    bindEdits(edits);

    m_datasheet->setDataSet(sites, {{QStringLiteral("Site"), QStringLiteral("Site"), 6},
                                    {QStringLiteral("SiteName"), QStringLiteral("Name"), 25},
                                    {QStringLiteral("SupervisorFirst"), QStringLiteral("Super. First"), 8},
                                    {QStringLiteral("SupervisorMiddle"), QStringLiteral("Super.Middle"), 2},
                                    {QStringLiteral("SupervisorLast"), QStringLiteral("Super. Last"), 9},
                                    {QStringLiteral("SiteAddress"), QStringLiteral("Address"), 20},
                                    {QStringLiteral("SiteCity"), QStringLiteral("City"), 18},
                                    {QStringLiteral("SiteState"), QStringLiteral("State"), 4},
                                    {QStringLiteral("phone"), QStringLiteral("Phone"), 12},
                                    {QStringLiteral("SiteZip"), QStringLiteral("Zip"), 6},
                                    {QStringLiteral("email"), QStringLiteral("Email"), 25}});
    m_datasheet->setTitleAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Stays on the last column after the save question.
    m_datasheet->setEnterConvention();

    using EditMasks::MaskKind;
    for (auto [edit, field, kind] :
         {std::tuple{wwDBEditSiteState, "SiteState", MaskKind::State},
          std::tuple{wwDBEditSiteZip, "SiteZip", MaskKind::Zip}, std::tuple{wwDBEditPhone, "phone", MaskKind::Phone},
          std::tuple{wwDBEditEmail, "email", MaskKind::Email}}) {
        edit->setMask(kind);
        m_datasheet->setColumnMask(QString::fromLatin1(field), kind);
    }

    bindFrame();
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmSites::fitToPage);
    connect(sendEmail, &QPushButton::clicked, this, &TfrmSites::sendEmailClick);
}

// --- Size and focus -------------------------------------------------------------

void TfrmSites::fitToPage()
{
    const bool datasheet = isDatasheet();
    const int width = datasheet ? DatasheetWidth : FormWidth;
    PageControl1->setFixedWidth(datasheet ? 738 : 390);
    m_navigatorIndent->changeSize(datasheet ? DatasheetNavigatorIndent : 0, 0, QSizePolicy::Fixed,
                                  QSizePolicy::Minimum);
    setFixedWidth(width);
    fitFrameTo(QSize(width, height()));
    layout()->activate();
    // A grid that grew repaints only its old part by itself; the rest would show what lay beneath.
    QTimer::singleShot(0, m_datasheet, [grid = m_datasheet] {
        grid->viewport()->update();
        grid->horizontalHeader()->viewport()->update();
    });
}

void TfrmSites::focusFirstField()
{
    if (!isVisible() || selectInDatasheet(QStringLiteral("Site")))
        return;
    DBEdit *first = wwDBEditSite->isEnabled() ? wwDBEditSite : wwDBEditSiteName;
    first->setCursorPosition(int(first->text().size()));
    DataEntry::focusField(first);
}

void TfrmSites::focusField(const QString &fieldName)
{
    if (selectInDatasheet(fieldName))
        return;
    for (DBEdit *edit : findChildren<DBEdit *>())
        if (edit->field() && edit->field()->name().compare(fieldName, Qt::CaseInsensitive) == 0)
            DataEntry::focusField(edit);
}

// --- The sites ------------------------------------------------------------------

bool TfrmSites::beforePost()
{
    m_data->nullOptionalFields();
    if (!mandatoryFilled(SitesData::mandatoryFields()))
        return false;
    // The medic window links a site by its code: two sites with one code would send letters to the wrong supervisor.
    const QString code = records().fieldByName(QStringLiteral("Site")).asString();
    const std::optional<QString> other = m_data->siteWithCode(code, currentSiteId());
    if (!other) {
        m_context.boxes().error(m_data->lastError().description);
        return false;
    }
    if (other->isEmpty())
        return true;
    m_context.boxes().inform(SitesData::duplicateCodeMessage(code, *other));
    focusField(QStringLiteral("Site"));
    return false;
}

bool TfrmSites::beforeDelete()
{
    const int medics = m_data->linkedMedicCount(currentSiteId());
    return confirmDelete(medics,
                         SitesData::deleteQuestion(medics, records().fieldByName(QStringLiteral("Site")).asString()));
}

void TfrmSites::afterInsert()
{
    // In add-new mode too.
    focusFirstField();
}

void TfrmSites::afterPost()
{
    // The add-new dialog's caller is in the middle of editing the medic's site row.
    if (TfrmMedic *medic = medicWindow())
        medic->requerySites(!isAddNew());
    showCounter();
}

void TfrmSites::afterDelete()
{
    if (TfrmMedic *medic = medicWindow())
        medic->requerySites();
    showCounter();
}

void TfrmSites::closingSaved()
{
    // The add-new dialog's caller re-reads the sites itself.
    if (isAddNew())
        return;
    if (TfrmMedic *medic = medicWindow())
        medic->requerySites(false);
}

QVariant TfrmSites::currentSiteId() const
{
    return m_data->ADOTableSites->value(QStringLiteral("SiteID"));
}

// --- Add-new mode ---------------------------------------------------------------

void TfrmSites::addNewSite(const QString &code)
{
    startAddNew(wwDBEditSite, QStringLiteral("Site"), code, HelpContext);
}

void TfrmSites::sendEmailClick()
{
    const QString email = wwDBEditEmail->text();
    if (email.isEmpty()) {
        m_context.boxes().warn(
            QStringLiteral("Can not send an email. You have not specified email address for this person."));
        return;
    }
    m_context.desktop().openUrl(MedicRules::mailtoUrl(email, wwDBEditSupervisorFirst->text()));
}

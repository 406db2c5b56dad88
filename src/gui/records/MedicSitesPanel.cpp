#include "gui/records/MedicSitesPanel.h"

#include "core/common/AppContext.h"
#include "core/common/MessageBoxes.h"
#include "core/data/DataSet.h"
#include "core/data/Field.h"
#include "core/data/TDM.h"
#include "core/records/MedicData.h"
#include "core/records/MedicRules.h"
#include "core/records/MedicWorkflow.h"
#include "gui/data/DBGrid.h"
#include "gui/data/DBLookupCombo.h"
#include "gui/data/DBNavigator.h"
#include "gui/data/DataEntry.h"
#include "gui/records/MedicLayout.h"
#include "gui/records/TfrmSites.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QVBoxLayout>

using MedicLayout::named;

namespace {

const QString noMedicYet = QStringLiteral("You should add a medic record first.");

bool isEnterKey(const QKeyEvent &event)
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

} // namespace

MedicSitesPanel::MedicSitesPanel(AppContext &context, MedicData &data, MedicWorkflow &workflow, QWidget *parent)
    : QGroupBox(QStringLiteral("Sites"), parent), m_context(context), m_data(data), m_workflow(workflow)
{
    setObjectName(QStringLiteral("GroupBoxSites"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 2);
    layout->setSpacing(2);
    wwDBGridSites = named(new DBGrid(m_context.boxes(), this), "wwDBGridSites", QStringLiteral("Sites"));
    wwDBGridSites->setRecordIndicator(false);
    wwDBNavigatorSites
        = named(new DBNavigator(m_context.boxes(), this), "wwDBNavigatorSites", QStringLiteral("Sites navigator"));
    layout->addWidget(wwDBGridSites, 1);
    layout->addWidget(wwDBNavigatorSites);
    wire();
}

void MedicSitesPanel::wire()
{
    DataSet *sites = m_data.ADOTableMedicXSite;
    wwDBGridSites->setDataSet(sites, {{QStringLiteral("Site"), QStringLiteral("Site"), 9},
                                      {QStringLiteral("main"), QStringLiteral("Main"), 3, true}});
    wwDBGridSites->setReadOnly(true);
    wwDBGridSites->setTitleColors(Qt::black, Qt::yellow);
    wwDBGridSites->setCheckBoxSingleClick(true);
    wwDBGridSites->setColumnLookupStyle(QStringLiteral("Site"), DBLookupCombo::Style::Typed);
    // Older databases may hold one code for two sites: the name tells them apart.
    wwDBGridSites->setColumnLookupColumns(QStringLiteral("Site"), {{QStringLiteral("SiteName"), 25}});
    wwDBGridSites->setColumnNotInList(QStringLiteral("Site"),
                                      [this](const QString &code) { return siteNotInList(code); });
    wwDBGridSites->setToggleHook([this](Field &) { return mainToggled(); });
    wwDBGridSites->setKeyHook([this](QKeyEvent &event) {
        if (event.type() != QEvent::KeyPress)
            return false;
        if (event.key() == Qt::Key_Space && !m_data.sitesWritable() && m_data.hasMedic()) {
            m_data.ADOQueryMedic->edit();
            return true;
        }
        if (isEnterKey(event) && m_data.sitesWritable()) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : wwDBGridSites, &tab);
            return true;
        }
        return false;
    });
    wwDBGridSites->installEventFilter(this);
    wwDBGridSites->viewport()->installEventFilter(this);
    connect(wwDBGridSites, &DBGrid::currentFieldChanged, this, &MedicSitesPanel::cellChanged);

    wwDBNavigatorSites->setDataSet(sites);
    DataEntry::setupNavigator(wwDBNavigatorSites);
    wwDBNavigatorSites->setVisibleButtons(
        {DBNavigator::Button::Insert, DBNavigator::Button::Delete, DBNavigator::Button::Cancel});
    wwDBNavigatorSites->setFixedWidth(3 * 36 + 8);

    sites->setBeforeEdit([this](DataSet &) { return beforeEditOrInsert(); });
    sites->setBeforeInsert([this](DataSet &) { return beforeEditOrInsert(); });
    sites->setBeforePost([this](DataSet &) { return beforePost(); });
    sites->setBeforeDelete([this](DataSet &) { return beforeDelete(); });
    connect(sites, &DataSet::postError, this, &MedicSitesPanel::postError);
    connect(sites, &DataSet::deleteError, this, &MedicSitesPanel::deleteError);
    connect(sites, &DataSet::afterPost, this, [this] { m_data.ADOTableMedicXSite->requery(); });
    for (auto signal : {&DataSet::afterEdit, &DataSet::afterInsert})
        connect(sites, signal, this, [this] { wwDBGridSites->selectField(QStringLiteral("Site")); });
}

void MedicSitesPanel::followMedicState(bool editing)
{
    if (editing || m_data.sitesWritable())
        m_data.setSitesWritable(editing);
    wwDBGridSites->setReadOnly(!editing);
}

bool MedicSitesPanel::saveChanges()
{
    DataSet *sites = m_data.ADOTableMedicXSite;
    return !(sites->isEditing() && sites->isModified()) || sites->post();
}

void MedicSitesPanel::cancelChanges()
{
    DataSet *sites = m_data.ADOTableMedicXSite;
    if (sites->isEditing())
        sites->cancel();
}

void MedicSitesPanel::focusGrid()
{
    wwDBGridSites->setFocus(Qt::OtherFocusReason);
    entered();
}

bool MedicSitesPanel::saveInsertedMedic()
{
    DataSet *medic = m_data.ADOQueryMedic;
    if (!medic->post())
        return false;
    m_workflow.reEditingAfterOwnSave();
    medic->edit();
    return medic->isEditing();
}

bool MedicSitesPanel::beforeEditOrInsert()
{
    DataSet *medic = m_data.ADOQueryMedic;
    if (medic->state() == DataSet::State::Insert)
        return saveInsertedMedic();
    if (!m_data.hasMedic()) {
        m_context.boxes().inform(noMedicYet);
        return false;
    }
    return true;
}

bool MedicSitesPanel::beforePost()
{
    DataSet *sites = m_data.ADOTableMedicXSite;
    if (sites->fieldByName(QStringLiteral("SiteID")).isNull()) {
        m_context.boxes().inform(QStringLiteral("%1 is a mandatory field.").arg(QStringLiteral("Site")));
        wwDBGridSites->selectField(QStringLiteral("Site"));
        return false;
    }
    Field &main = sites->fieldByName(QStringLiteral("main"));
    if (main.isNull())
        main.setValue(false);
    if (sites->state() == DataSet::State::Insert && m_data.siteCount() == 0 && !main.value().toBool())
        main.setValue(true);
    return true;
}

void MedicSitesPanel::cellChanged()
{
    DataSet *sites = m_data.ADOTableMedicXSite;
    if (sites->state() != DataSet::State::Insert || m_data.siteCount() != 0)
        return;
    Field &main = sites->fieldByName(QStringLiteral("main"));
    if (!sites->fieldByName(QStringLiteral("SiteID")).isNull() && !main.value().toBool())
        main.setValue(true);
}

bool MedicSitesPanel::beforeDelete()
{
    if (m_data.isCurrentSiteMain()) {
        m_context.boxes().inform(QStringLiteral(
            "You can not delete the main site! If you would like to delete this site select main site first?"));
        return false;
    }
    return m_context.boxes().confirm(QStringLiteral("Would you like to delete %1?").arg(m_data.currentSite()));
}

void MedicSitesPanel::postError(const DbError &error)
{
    m_context.dm().setLastProviderError(error);
    const DbError provider = m_context.dm().lastProviderError();
    if (provider.sqlState == DbError::DuplicateKey) {
        m_context.boxes().inform(QStringLiteral(
            "You are trying to add duplicate site name. You should chage site name or discard changes."));
        wwDBGridSites->selectField(QStringLiteral("Site"));
        return;
    }
    m_context.boxes().error(MedicRules::databaseErrorReport(provider));
}

// A row another copy changed or removed since it was read stays, and the
// user is told, as for a refused save.
void MedicSitesPanel::deleteError(const DbError &error)
{
    m_context.dm().setLastProviderError(error);
    m_context.boxes().error(MedicRules::databaseErrorReport(error));
}

void MedicSitesPanel::entered()
{
    if (m_data.ADOQueryMedic->state() == DataSet::State::Insert)
        saveInsertedMedic();
    if (wwDBGridSites->dataModel() && m_data.ADOTableMedicXSite->recNo() > 0)
        wwDBGridSites->setCurrentIndex(wwDBGridSites->dataModel()->index(m_data.ADOTableMedicXSite->recNo() - 1, 0));
}

bool MedicSitesPanel::mainToggled()
{
    if (m_data.isCurrentSiteMain())
        return false;
    if (!m_context.boxes().confirm(QStringLiteral("Would you like to change main site to ") + m_data.currentSite()))
        return false;
    m_data.makeCurrentSiteMain();
    return false;
}

std::optional<QVariant> MedicSitesPanel::siteNotInList(const QString &code)
{
    DataSet *sites = m_data.ADOTableMedicXSite;
    if (!m_data.sitesWritable())
        return std::nullopt;
    if (!sites->isEditing()) {
        if (sites->isEmpty())
            sites->insert();
        else
            sites->edit();
        if (!sites->isEditing())
            return std::nullopt;
    }
    const QString quoted = QLatin1Char('"') + code + QLatin1Char('"');
    if (!m_context.boxes().confirm(QStringLiteral("Site ") + quoted + QStringLiteral(" is not in the list!\r\n")
                                   + QStringLiteral("Would you like to add ") + quoted
                                   + QStringLiteral(" to the list?")))
        return std::nullopt;
    TfrmSites dialog(m_context, this);
    dialog.addNewSite(code);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QVariant siteId = dialog.currentSiteId();
    m_data.ADOTableSites->requery();
    if (!m_data.ADOTableSites->locate(QStringLiteral("SiteID"), siteId))
        return std::nullopt;
    return siteId;
}

bool MedicSitesPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == wwDBGridSites && event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            entered();
        return false;
    }
    if (watched == wwDBGridSites->viewport() && event->type() == QEvent::MouseButtonPress) {
        // A click on a browsed medic's sites asks to edit the medic, and is spent on that.
        if (!m_data.sitesWritable() && m_data.hasMedic()) {
            m_data.ADOQueryMedic->edit();
            return true;
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

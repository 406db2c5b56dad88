#include "gui/records/TfrmSites.h"

#include "core/common/AppContext.h"
#include "core/common/Desktop.h"
#include "core/common/EditMasks.h"
#include "core/common/MessageBoxes.h"
#include "core/common/Switchboard.h"
#include "core/data/DataRules.h"
#include "core/data/DataSet.h"
#include "core/data/Field.h"
#include "core/data/TDM.h"
#include "core/records/MedicRules.h"
#include "core/records/SitesData.h"
#include "gui/data/DBEdit.h"
#include "gui/data/DBGrid.h"
#include "gui/data/DBNavigator.h"
#include "gui/data/DataEntry.h"
#include "gui/records/MedicLayout.h"
#include "gui/records/TfrmMedic.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpacerItem>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

using MedicLayout::labelFor;
using MedicLayout::named;

namespace {

const QString closeQuestion = QStringLiteral("Would you like to save changes to the record you have just edited?");

// The navigator's place on "Datasheet View", further right than on "Form View".
constexpr int DatasheetNavigatorIndent = 197;

} // namespace

TfrmSites::TfrmSites(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_data(new SitesData(context.dm(), this))
{
    setObjectName(QStringLiteral("frmSites"));
    setWindowTitle(QStringLiteral("Sites"));
    setAccessibleName(QStringLiteral("Sites"));
    buildUi();
    bindControls();
    wireSites();
    fitToPage();
    setFixedHeight(sizeHint().height());
}

TfrmSites::~TfrmSites() = default;

// --- Layout -------------------------------------------------------------------

void TfrmSites::buildUi()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(5, 4, 5, 0);
    outer->setSpacing(4);

    PageControl1 = named(new QTabWidget(this), "PageControl1", QStringLiteral("Pages"));
    PageControl1->addTab(buildFormView(), QStringLiteral("Form View"));
    wwDBGrid2 = named(new DBGrid(m_context.boxes(), PageControl1), "wwDBGrid2", QStringLiteral("Sites"));
    PageControl1->addTab(wwDBGrid2, QStringLiteral("Datasheet View"));
    outer->addWidget(PageControl1, 1);

    auto *navigatorRow = new QHBoxLayout;
    navigatorRow->setSpacing(0);
    m_navigatorIndent = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    navigatorRow->addSpacerItem(m_navigatorIndent);
    wwDBNavigator1
        = named(new DBNavigator(m_context.boxes(), this), "wwDBNavigator1", QStringLiteral("Sites navigator"));
    navigatorRow->addWidget(wwDBNavigator1);
    navigatorRow->addStretch(1);
    outer->addLayout(navigatorRow);

    auto *buttons = new QHBoxLayout;
    Button1 = named(new QPushButton(QStringLiteral("&Close"), this), "Button1", QStringLiteral("Close"));
    Button2 = named(new QPushButton(QStringLiteral("Cancel"), this), "Button2", QStringLiteral("Cancel"));
    Button2->hide();
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    outer->addLayout(buttons);

    StatusBar1 = named(new QStatusBar(this), "StatusBar1", QStringLiteral("Status"));
    StatusBar1->setSizeGripEnabled(false);
    outer->addWidget(StatusBar1);

    const QList<QWidget *> order{wwDBEditSite,
                                 wwDBEditSiteName,
                                 wwDBEditSupervisorFirst,
                                 wwDBEditSupervisorMiddle,
                                 wwDBEditSupervisorLast,
                                 wwDBEditSiteAddress,
                                 wwDBEditSiteCity,
                                 wwDBEditSiteState,
                                 wwDBEditSiteZip,
                                 wwDBEditPhone,
                                 wwDBEditEmail,
                                 Button1,
                                 Button2};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

QWidget *TfrmSites::buildFormView()
{
    auto *page = new QWidget(this);
    auto *form = new QGridLayout(page);
    form->setContentsMargins(8, 6, 8, 6);
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(3);
    wwDBEditSite = named(new DBEdit(m_context.boxes(), page), "wwDBEditSite");
    wwDBEditSiteName = named(new DBEdit(m_context.boxes(), page), "wwDBEditSiteName");
    wwDBEditSupervisorFirst = named(new DBEdit(m_context.boxes(), page), "wwDBEditSupervisorFirst");
    wwDBEditSupervisorMiddle = named(new DBEdit(m_context.boxes(), page), "wwDBEditSupervisorMiddle");
    wwDBEditSupervisorLast = named(new DBEdit(m_context.boxes(), page), "wwDBEditSupervisorLast");
    wwDBEditSiteAddress = named(new DBEdit(m_context.boxes(), page), "wwDBEditSiteAddress");
    wwDBEditSiteCity = named(new DBEdit(m_context.boxes(), page), "wwDBEditSiteCity");
    wwDBEditSiteState = named(new DBEdit(m_context.boxes(), page), "wwDBEditSiteState");
    wwDBEditSiteZip = named(new DBEdit(m_context.boxes(), page), "wwDBEditSiteZip");
    wwDBEditPhone = named(new DBEdit(m_context.boxes(), page), "wwDBEditPhone");
    wwDBEditEmail = named(new DBEdit(m_context.boxes(), page), "wwDBEditEmail");
    sendEmail = named(new QPushButton(QStringLiteral("send"), page), "sendEmail", QStringLiteral("send"));
    sendEmail->setToolTip(QStringLiteral("Open a new message to the supervisor"));
    sendEmail->setFocusPolicy(Qt::ClickFocus);
    sendEmail->setFixedWidth(sendEmail->fontMetrics().horizontalAdvance(sendEmail->text()) + 24);

    const int digit = wwDBEditSite->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    wwDBEditSite->setFixedWidth(digit * 10 + 12);
    wwDBEditSupervisorMiddle->setFixedWidth(digit * 4 + 12);
    wwDBEditSiteState->setFixedWidth(digit * 4 + 12);
    wwDBEditSiteZip->setFixedWidth(digit * 11 + 12);
    wwDBEditPhone->setFixedWidth(digit * 20 + 12);

    int row = 0;
    const auto addRow = [&](const QString &text, DBEdit *edit, QWidget *beside = nullptr) {
        form->addWidget(labelFor(text, edit, page), row, 0);
        const bool fixed = edit->minimumWidth() == edit->maximumWidth();
        if (beside) {
            auto *line = new QHBoxLayout;
            line->addWidget(edit, 1);
            line->addWidget(beside);
            form->addLayout(line, row++, 1);
        } else {
            form->addWidget(edit, row++, 1, fixed ? Qt::AlignLeft : Qt::Alignment());
        }
    };
    addRow(QStringLiteral("Site"), wwDBEditSite);
    addRow(QStringLiteral("Name"), wwDBEditSiteName);
    addRow(QStringLiteral("Super. First"), wwDBEditSupervisorFirst);
    addRow(QStringLiteral("Super. Middle"), wwDBEditSupervisorMiddle);
    addRow(QStringLiteral("Super. Last"), wwDBEditSupervisorLast);
    addRow(QStringLiteral("Address"), wwDBEditSiteAddress);
    addRow(QStringLiteral("City"), wwDBEditSiteCity);
    addRow(QStringLiteral("State"), wwDBEditSiteState);
    addRow(QStringLiteral("Zip"), wwDBEditSiteZip);
    addRow(QStringLiteral("Phone"), wwDBEditPhone);
    addRow(QStringLiteral("Email"), wwDBEditEmail, sendEmail);
    form->setColumnStretch(1, 1);
    form->setRowStretch(row, 1);
    return page;
}

void TfrmSites::bindControls()
{
    DataSet *sites = m_data->ADOTableSites;
    const QList<std::pair<DBEdit *, const char *>> edits{{wwDBEditSite, "Site"},
                                                         {wwDBEditSiteName, "SiteName"},
                                                         {wwDBEditSupervisorFirst, "SupervisorFirst"},
                                                         {wwDBEditSupervisorMiddle, "SupervisorMiddle"},
                                                         {wwDBEditSupervisorLast, "SupervisorLast"},
                                                         {wwDBEditSiteAddress, "SiteAddress"},
                                                         {wwDBEditSiteCity, "SiteCity"},
                                                         {wwDBEditSiteState, "SiteState"},
                                                         {wwDBEditSiteZip, "SiteZip"},
                                                         {wwDBEditPhone, "phone"},
                                                         {wwDBEditEmail, "email"}};
    auto *enterAsTab = new DataEntry::EnterAsTab(*sites, this);
    for (const auto &[edit, field] : edits) {
        edit->bind(sites, QString::fromLatin1(field));
        enterAsTab->install(edit);
    }

    wwDBGrid2->setDataSet(sites, {{QStringLiteral("Site"), QStringLiteral("Site"), 6},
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
    wwDBGrid2->setTitleAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Stays on the last column after the save question.
    wwDBGrid2->setEnterConvention();

    using EditMasks::MaskKind;
    for (auto [edit, field, kind] :
         {std::tuple{wwDBEditSiteState, "SiteState", MaskKind::State},
          std::tuple{wwDBEditSiteZip, "SiteZip", MaskKind::Zip}, std::tuple{wwDBEditPhone, "phone", MaskKind::Phone},
          std::tuple{wwDBEditEmail, "email", MaskKind::Email}}) {
        edit->setMask(kind);
        wwDBGrid2->setColumnMask(QString::fromLatin1(field), kind);
    }

    wwDBNavigator1->setDataSet(sites);
    DataEntry::setupNavigator(wwDBNavigator1);
    for (DBNavigator::Button button : {DBNavigator::Button::Insert, DBNavigator::Button::Edit})
        wwDBNavigator1->setBeforeAction(button, [this] {
            m_navigatorInitiated = true;
            return true;
        });

    DataEntry::installViewKeys(this, PageControl1);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmSites::fitToPage);
    m_enterOnClose
        = new DataEntry::EnterReleasedOnClose(Button1, *sites, m_context.boxes(), [this] { focusFirstField(); });
    connect(sendEmail, &QPushButton::clicked, this, &TfrmSites::sendEmailClick);
    connect(Button1, &QPushButton::clicked, this, &TfrmSites::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmSites::Button2Click);
}

void TfrmSites::wireSites()
{
    DataSet *sites = m_data->ADOTableSites;
    connect(sites, &DataSet::stateChanged, this, &TfrmSites::sitesStateChanged);
    sites->setBeforePost([this](DataSet &) { return sitesBeforePost(); });
    sites->setBeforeDelete([this](DataSet &) { return sitesBeforeDelete(); });
    connect(sites, &DataSet::afterPost, this, &TfrmSites::sitesAfterPost);
    connect(sites, &DataSet::afterDelete, this, &TfrmSites::sitesAfterDelete);
    connect(sites, &DataSet::afterScroll, this, &TfrmSites::showCounter);
    connect(sites, &DataSet::postError, this, &TfrmSites::sitesPostError);
    connect(sites, &DataSet::deleteError, this, [this](const DbError &error) {
        m_context.dm().setLastProviderError(error);
        m_context.boxes().error(error.description);
    });
    connect(sites, &DataSet::afterInsert, this, [this] { focusFirstField(); });
}

// --- Showing and placement ----------------------------------------------------

void TfrmSites::fitToPage()
{
    const bool datasheet = PageControl1->currentWidget() == wwDBGrid2;
    const int width = datasheet ? DatasheetWidth : FormWidth;
    PageControl1->setFixedWidth(datasheet ? 738 : 390);
    m_navigatorIndent->changeSize(datasheet ? DatasheetNavigatorIndent : 0, 0, QSizePolicy::Fixed,
                                  QSizePolicy::Minimum);
    setFixedWidth(width);
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        const QMargins border = frame->contentsMargins();
        frame->setFixedSize(width + border.left() + border.right(), height() + border.top() + border.bottom());
    }
    layout()->activate();
    // A grid that grew repaints only its old part by itself; the rest would show what lay beneath.
    QTimer::singleShot(0, wwDBGrid2, [grid = wwDBGrid2] {
        grid->viewport()->update();
        grid->horizontalHeader()->viewport()->update();
    });
}

void TfrmSites::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_navigatorInitiated = false;
    if (!m_data->open())
        m_context.boxes().error(m_data->lastError().description);
    if (!m_shown) {
        m_shown = true;
        if (m_addNew)
            AddNewLoop::placeOverOwner(*this);
        else
            placeInMainWindow();
    }
    showCounter();
    focusFirstField();
}

void TfrmSites::placeInMainWindow()
{
    auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!frame)
        return;
    // Fixed border, closed with its own button only.
    frame->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    frame->show();
    fitToPage();
    if (QMdiArea *area = frame->mdiArea()) {
        const QSize client = area->viewport()->size();
        frame->move(qMax(0, (client.width() - frame->width()) / 2), qMax(0, (client.height() - frame->height()) / 2));
    }
    DataEntry::keepInClientArea(frame);
    connect(frame, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
        const QWidget *focus = QApplication::focusWidget();
        if (!(before & Qt::WindowActive) && (now & Qt::WindowActive)
            && (!focus || focus == this || !isAncestorOf(focus)))
            focusFirstField();
    });
}

void TfrmSites::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    focusFirstField();
}

void TfrmSites::focusFirstField()
{
    if (!isVisible())
        return;
    if (PageControl1->currentWidget() == wwDBGrid2) {
        wwDBGrid2->selectField(QStringLiteral("Site"));
        return;
    }
    DBEdit *first = wwDBEditSite->isEnabled() ? wwDBEditSite : wwDBEditSiteName;
    first->setCursorPosition(int(first->text().size()));
    DataEntry::focusField(first);
}

void TfrmSites::focusField(const QString &fieldName)
{
    if (PageControl1->currentWidget() == wwDBGrid2) {
        wwDBGrid2->selectField(fieldName);
        return;
    }
    for (DBEdit *edit : findChildren<DBEdit *>())
        if (edit->field() && edit->field()->name().compare(fieldName, Qt::CaseInsensitive) == 0)
            DataEntry::focusField(edit);
}

// --- The sites ------------------------------------------------------------------

void TfrmSites::sitesStateChanged()
{
    if (!m_addNew)
        DataEntry::confirmEditInsert(m_context.boxes(), *m_data->ADOTableSites, m_navigatorInitiated,
                                     QStringLiteral("site"));
}

bool TfrmSites::sitesBeforePost()
{
    DataSet *sites = m_data->ADOTableSites;
    m_data->nullOptionalFields();
    bool missing = false;
    QString labels;
    QString first;
    for (const QString &name : SitesData::mandatoryFields())
        DataRules::checkMandatory(sites->fieldByName(name), missing, labels, first);
    if (!missing)
        return true;
    m_context.boxes().inform(DataRules::mandatoryMessage(labels));
    focusField(first);
    return false;
}

bool TfrmSites::sitesBeforeDelete()
{
    DataSet *sites = m_data->ADOTableSites;
    const int medics = m_data->linkedMedicCount(sites->value(QStringLiteral("SiteID")));
    if (medics < 0) {
        m_context.boxes().error(m_data->lastError().description);
        return false;
    }
    return medics == 0
           || m_context.boxes().confirm(
               SitesData::deleteQuestion(medics, sites->fieldByName(QStringLiteral("Site")).asString()));
}

void TfrmSites::sitesAfterPost()
{
    // The add-new dialog's caller is in the middle of editing the medic's site row.
    if (TfrmMedic *medic = medicWindow())
        medic->requerySites(!m_addNew);
    showCounter();
}

void TfrmSites::sitesAfterDelete()
{
    if (TfrmMedic *medic = medicWindow())
        medic->requerySites();
    showCounter();
}

void TfrmSites::sitesPostError(const DbError &error)
{
    m_context.dm().setLastProviderError(error);
    m_context.boxes().error(error.description);
}

void TfrmSites::showCounter()
{
    DataEntry::showRecordCounter(StatusBar1, *m_data->ADOTableSites);
}

TfrmMedic *TfrmSites::medicWindow() const
{
    return qobject_cast<TfrmMedic *>(m_context.switchboard().instance(Switchboard::Window::Medic));
}

QVariant TfrmSites::currentSiteId() const
{
    return m_data->ADOTableSites->value(QStringLiteral("SiteID"));
}

// --- Add-new mode ---------------------------------------------------------------

void TfrmSites::addNewSite(const QString &code)
{
    m_addNew = true;
    hide();
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    PageControl1->removeTab(PageControl1->indexOf(wwDBGrid2));
    Button1->setText(QStringLiteral("&Ok"));
    Button1->setAccessibleName(QStringLiteral("Ok"));
    Button1->setAutoDefault(true);
    Button2->show();
    wwDBNavigator1->hide();
    m_enterOnClose->setActive(false);
    wwDBEditSite->setEnabled(false);
    fitToPage();
    if (!m_data->open()) {
        m_context.boxes().error(m_data->lastError().description);
        return;
    }
    DataSet *sites = m_data->ADOTableSites;
    if (sites->insert())
        sites->fieldByName(QStringLiteral("Site")).setValue(code);
}

int TfrmSites::exec()
{
    if (!m_addNew)
        return QDialog::Rejected;
    m_closing = false;
    return m_addNewLoop.exec(*this);
}

void TfrmSites::finish(int result)
{
    m_closing = true;
    m_addNewLoop.finish(*this, result);
}

// --- Buttons and keys -------------------------------------------------------------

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

void TfrmSites::Button1Click()
{
    DataSet *sites = m_data->ADOTableSites;
    if (!DataEntry::commitFocusedEntry())
        return;
    if (m_addNew) {
        if (sites->state() == DataSet::State::Insert && !sites->post())
            return;
        finish(QDialog::Accepted);
        return;
    }
    if (!DataEntry::askSaveChanges(m_context.boxes(), *sites, closeQuestion))
        return;
    if (TfrmMedic *medic = medicWindow())
        medic->requerySites(false);
    m_closing = true;
    close();
}

void TfrmSites::Button2Click()
{
    if (!m_addNew || !m_context.boxes().confirm(QStringLiteral("Would you like to discard changes?")))
        return;
    m_data->ADOTableSites->cancel();
    finish(QDialog::Rejected);
}

void TfrmSites::keyPressEvent(QKeyEvent *event)
{
    if (m_addNew && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        Button2Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmSites::closeEvent(QCloseEvent *event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    event->ignore();
    if (m_addNew) {
        Button2Click();
        return;
    }
    if (DataEntry::commitFocusedEntry()
        && DataEntry::askSaveChanges(m_context.boxes(), *m_data->ADOTableSites, closeQuestion))
        event->accept();
}

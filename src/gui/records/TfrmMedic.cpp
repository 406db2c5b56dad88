#include "gui/records/TfrmMedic.h"

#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/common/Desktop.h"
#include "core/common/EditMasks.h"
#include "core/common/MessageBoxes.h"
#include "core/compliance/ComplianceQuery.h"
#include "core/data/DataSet.h"
#include "core/data/Field.h"
#include "core/data/TDM.h"
#include "core/documents/CertFileStore.h"
#include "core/records/MedicData.h"
#include "core/records/MedicRules.h"
#include "core/records/MedicWorkflow.h"
#include "core/reminders/OutputSource.h"
#include "gui/data/DBDateEdit.h"
#include "gui/data/DBEdit.h"
#include "gui/data/DBGrid.h"
#include "gui/data/DBLookupCombo.h"
#include "gui/data/DBNavigator.h"
#include "gui/data/DBRadioGroup.h"
#include "gui/data/DBRichEdit.h"
#include "gui/data/DataEntry.h"
#include "gui/records/MedicCEUsPage.h"
#include "gui/records/MedicCertsPage.h"
#include "gui/records/MedicLayout.h"
#include "gui/records/MedicSitesPanel.h"
#include "gui/records/TFormManageCEUs.h"
#include "gui/records/TfrmHistory.h"
#include "gui/records/TfrmMedic_Cert.h"
#include "gui/reminders/TfrmReminderHistory.h"
#include "gui/reports/TfrmStatusReportOptions.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using MedicLayout::labelFor;
using MedicLayout::named;

namespace {

const QString noMedicYet = QStringLiteral("You should add a medic record first.");
const QString noSiteAssigned = QStringLiteral("You have not assigned a site to this medic.");

MedicWorkflow::NavigatorButton workflowButton(DBNavigator::Button button)
{
    switch (button) {
    case DBNavigator::Button::Insert:
        return MedicWorkflow::NavigatorButton::Insert;
    case DBNavigator::Button::Edit:
        return MedicWorkflow::NavigatorButton::Edit;
    case DBNavigator::Button::Save:
        return MedicWorkflow::NavigatorButton::Save;
    default:
        return MedicWorkflow::NavigatorButton::Other;
    }
}

} // namespace

TfrmMedic::TfrmMedic(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_data(new MedicData(context.dm(), context.clock(), this))
{
    setObjectName(QStringLiteral("frmMedic"));
    setWindowTitle(QStringLiteral("Medic"));
    setAccessibleName(QStringLiteral("Medic"));
    buildUi();
    bindControls();
    wireMedic();
    setTabOrder();
}

TfrmMedic::~TfrmMedic() = default;

// --- Layout -------------------------------------------------------------------

void TfrmMedic::buildUi()
{
    setFixedSize(806, 516);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 0);
    outer->setSpacing(3);
    outer->addWidget(buildUpperArea());

    PageControl1 = named(new QTabWidget(this), "PageControl1", QStringLiteral("Pages"));
    QFont bold = PageControl1->tabBar()->font();
    bold.setBold(true);
    PageControl1->tabBar()->setFont(bold);
    PageControl1->tabBar()->setAccessibleName(QStringLiteral("Pages"));
    PageControl1->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 100px; min-height: 20px; }"));
    GroupBoxCerts = new MedicCertsPage(m_context.boxes(), *m_data, PageControl1);
    m_ceusPage = new MedicCEUsPage(m_context.boxes(), *m_data, PageControl1);
    PageControl1->addTab(GroupBoxCerts, QStringLiteral("Certifications"));
    PageControl1->addTab(m_ceusPage, QStringLiteral("CEUs"));
    DBRichEditNotes = named(new DBRichEdit(PageControl1), "DBRichEditNotes", QStringLiteral("Notes"));
    DBRichEditNotes->setStorage(DBRichEdit::Storage::Html);
    DBRichEditNotes->setLineWrapMode(QTextEdit::NoWrap);
    DBRichEditNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DBRichEditNotes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    PageControl1->addTab(DBRichEditNotes, QStringLiteral("Notes"));
    outer->addWidget(PageControl1, 1);

    auto *bottom = new QHBoxLayout;
    Button1 = named(new QPushButton(QStringLiteral("&Close"), this), "Button1", QStringLiteral("Close"));
    ButtonGenerateStatus = named(new QPushButton(QStringLiteral("&Generate Status"), this), "ButtonGenerateStatus",
                                 QStringLiteral("Generate Status"));
    ButtonGenerateStatus->setToolTip(QStringLiteral("Print or Email Current Cert. Status"));
    ButtonDetailReport = named(new QPushButton(QStringLiteral("Detail Report"), this), "ButtonDetailReport",
                               QStringLiteral("Detail Report"));
    btnHistory = named(new QPushButton(QStringLiteral("History"), this), "btnHistory", QStringLiteral("History"));
    btnHistory->setToolTip(QStringLiteral("Who changed this medic's records, and when"));
    wwDBNavigator1
        = named(new DBNavigator(m_context.boxes(), this), "wwDBNavigator1", QStringLiteral("Medic navigator"));
    bottom->addWidget(Button1);
    bottom->addWidget(ButtonGenerateStatus);
    bottom->addWidget(ButtonDetailReport);
    bottom->addWidget(btnHistory);
    bottom->addStretch(1);
    bottom->addWidget(wwDBNavigator1);
    outer->addLayout(bottom);

    StatusBar1 = named(new QStatusBar(this), "StatusBar1", QStringLiteral("Status"));
    StatusBar1->setSizeGripEnabled(false);
    outer->addWidget(StatusBar1);
}

QWidget *TfrmMedic::buildUpperArea()
{
    auto *area = new QWidget(this);
    auto *columns = new QHBoxLayout(area);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(6);

    // Personal data: one entry per row, label on the left.
    auto *personBox = new QWidget(area);
    auto *person = new QGridLayout(personBox);
    person->setContentsMargins(0, 0, 0, 0);
    person->setHorizontalSpacing(4);
    person->setVerticalSpacing(1);
    eMedicNumber = named(new MedicHookedEdit<DBEdit>(m_context.boxes(), personBox), "eMedicNumber");
    wwDBEditFirstName = named(new DBEdit(m_context.boxes(), personBox), "wwDBEditFirstName");
    wwDBEditMiddle = named(new DBEdit(m_context.boxes(), personBox), "wwDBEditMiddle");
    eLastName = named(new DBEdit(m_context.boxes(), personBox), "eLastName");
    wwDBEditDOB = named(new DBDateEdit(m_context.boxes(), personBox), "wwDBEditDOB");
    eADDRESS = named(new DBEdit(m_context.boxes(), personBox), "eADDRESS");
    wwDBEditSSN4 = named(new DBEdit(m_context.boxes(), personBox), "wwDBEditSSN4");
    wwDBEditCity = named(new DBEdit(m_context.boxes(), personBox), "wwDBEditCity");
    wwDBEditState = named(new DBEdit(m_context.boxes(), personBox), "wwDBEditState");
    wwDBEditZip = named(new DBEdit(m_context.boxes(), personBox), "wwDBEditZip");
    wwDBEditEmail = named(new DBEdit(m_context.boxes(), personBox), "wwDBEditEmail");
    Button3 = named(new QPushButton(QStringLiteral("Send"), personBox), "Button3", QStringLiteral("Send"));
    Button3->setToolTip(QStringLiteral("Generate blank Email Message"));
    Button3->setFocusPolicy(Qt::ClickFocus);
    Button3->setFixedWidth(44);
    wwDBEditDOB->setAlignment(Qt::AlignRight);
    wwDBEditSSN4->setAlignment(Qt::AlignRight);

    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(wwDBEditFirstName, 1);
    nameRow->addWidget(labelFor(QStringLiteral("Middle"), wwDBEditMiddle, personBox));
    nameRow->addWidget(wwDBEditMiddle);
    wwDBEditMiddle->setFixedWidth(26);
    auto *stateRow = new QHBoxLayout;
    stateRow->addWidget(wwDBEditState);
    wwDBEditState->setFixedWidth(36);
    stateRow->addWidget(labelFor(QStringLiteral("Zip"), wwDBEditZip, personBox));
    stateRow->addWidget(wwDBEditZip, 1);
    auto *mailRow = new QHBoxLayout;
    mailRow->addWidget(wwDBEditEmail, 1);
    mailRow->addWidget(Button3);
    auto *dobRow = new QHBoxLayout;
    dobRow->addWidget(wwDBEditDOB);
    wwDBEditDOB->setFixedWidth(110);
    dobRow->addStretch(1);
    auto *ssnRow = new QHBoxLayout;
    ssnRow->addWidget(wwDBEditSSN4);
    wwDBEditSSN4->setFixedWidth(48);
    ssnRow->addStretch(1);

    int row = 0;
    auto addRow = [&](const QString &text, QWidget *buddy, QLayout *content) {
        person->addWidget(labelFor(text, buddy, personBox), row, 0);
        if (auto *box = qobject_cast<QBoxLayout *>(content))
            person->addLayout(box, row++, 1);
        else
            person->addWidget(buddy, row++, 1);
    };
    addRow(QStringLiteral("Id"), eMedicNumber, nullptr);
    addRow(QStringLiteral("First Name"), wwDBEditFirstName, nameRow);
    addRow(QStringLiteral("Last Name"), eLastName, nullptr);
    addRow(QStringLiteral("DOB"), wwDBEditDOB, dobRow);
    addRow(QStringLiteral("Address"), eADDRESS, nullptr);
    addRow(QStringLiteral("City"), wwDBEditCity, nullptr);
    addRow(QStringLiteral("State"), wwDBEditState, stateRow);
    addRow(QStringLiteral("email"), wwDBEditEmail, mailRow);
    addRow(QStringLiteral("Last 4 SSN Digits"), wwDBEditSSN4, ssnRow);
    person->setRowStretch(row, 1);
    personBox->setFixedWidth(300);
    columns->addWidget(personBox);

    // Phones, status and employment.
    auto *middle = new QVBoxLayout;
    middle->setSpacing(2);
    GroupBoxPhones = named(new QGroupBox(QStringLiteral("Phones"), area), "GroupBoxPhones");
    auto *phones = new QGridLayout(GroupBoxPhones);
    phones->setContentsMargins(4, 0, 4, 2);
    phones->setVerticalSpacing(1);
    wwDBEditHomephone = named(new DBEdit(m_context.boxes(), GroupBoxPhones), "wwDBEditHomephone");
    wwDBEditWorkPhone = named(new DBEdit(m_context.boxes(), GroupBoxPhones), "wwDBEditWorkPhone");
    wwDBEditCellPhone = named(new DBEdit(m_context.boxes(), GroupBoxPhones), "wwDBEditCellPhone");
    wwDBEditPagerNum = named(new DBEdit(m_context.boxes(), GroupBoxPhones), "wwDBEditPagerNum");
    row = 0;
    for (auto [text, edit] : {std::pair{"Home", wwDBEditHomephone}, std::pair{"Work", wwDBEditWorkPhone},
                              std::pair{"Cell", wwDBEditCellPhone}, std::pair{"Pager", wwDBEditPagerNum}}) {
        phones->addWidget(labelFor(QString::fromLatin1(text), edit, GroupBoxPhones), row, 0);
        phones->addWidget(edit, row++, 1);
    }
    middle->addWidget(GroupBoxPhones);

    DBRadioGroup1 = named(new DBRadioGroup(QStringLiteral("Status"), area), "DBRadioGroup1", QStringLiteral("Status"));
    DBRadioGroup1->setItems({QStringLiteral("&Full Time"), QStringLiteral("&Per Diem")}, {1, 2});
    DBRadioGroup1->setColumns(2);
    middle->addWidget(DBRadioGroup1);

    GroupBoxEmployment = named(new QGroupBox(QStringLiteral("Employment Info."), area), "GroupBoxEmployment");
    auto *employment = new QGridLayout(GroupBoxEmployment);
    employment->setContentsMargins(4, 0, 4, 2);
    employment->setVerticalSpacing(1);
    wwDBEditHireDate = named(new DBDateEdit(m_context.boxes(), GroupBoxEmployment), "wwDBEditHireDate");
    wwDBEditReleaseDate = named(new DBDateEdit(m_context.boxes(), GroupBoxEmployment), "wwDBEditReleaseDate");
    wwDBEditInitialCertDate = named(new DBDateEdit(m_context.boxes(), GroupBoxEmployment), "wwDBEditInitialCertDate");
    row = 0;
    for (auto [text, edit] : {std::pair{"Hire Date", wwDBEditHireDate}, std::pair{"Release Date", wwDBEditReleaseDate},
                              std::pair{"Initial Cert. Date", wwDBEditInitialCertDate}}) {
        const QString caption = QString::fromLatin1(text);
        QLabel *label = labelFor(caption, edit, GroupBoxEmployment);
        label->setToolTip(caption);
        edit->setToolTip(caption);
        edit->setAlignment(Qt::AlignRight);
        employment->addWidget(label, row, 0);
        employment->addWidget(edit, row++, 1);
    }
    middle->addWidget(GroupBoxEmployment);
    middle->addStretch(1);
    auto *middleBox = new QWidget(area);
    middleBox->setLayout(middle);
    middle->setContentsMargins(0, 0, 0, 0);
    middleBox->setFixedWidth(240);
    columns->addWidget(middleBox);

    // Find by and sites.
    auto *right = new QVBoxLayout;
    right->setSpacing(2);
    RadioGroup1 = named(new DBRadioGroup(QStringLiteral("Find by"), area), "RadioGroup1", QStringLiteral("Find by"));
    RadioGroup1->setItems({QStringLiteral("Id"), QStringLiteral("Last Name")});
    RadioGroup1->setColumns(2);
    RadioGroup1->setItemIndex(0);
    wwDBLookupCombo2 = named(new DBLookupCombo(RadioGroup1), "wwDBLookupCombo2", QStringLiteral("Find medic"));
    wwDBLookupCombo2->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    wwDBLookupCombo2->setMinimumContentsLength(12);
    wwDBLookupCombo2->setMaxVisibleItems(16);
    // Typing searches the list; the window moves only when the user picks a medic.
    wwDBLookupCombo2->setPicker(true);
    // Without this the style opens the list over the whole screen, whatever the number of rows asked for.
    wwDBLookupCombo2->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    if (auto *grid = qobject_cast<QGridLayout *>(RadioGroup1->layout()))
        grid->addWidget(wwDBLookupCombo2, grid->rowCount(), 0, 1, -1);
    else if (RadioGroup1->layout())
        RadioGroup1->layout()->addWidget(wwDBLookupCombo2);
    right->addWidget(RadioGroup1);

    GroupBoxSites = new MedicSitesPanel(m_context, *m_data, m_workflow, area);
    right->addWidget(GroupBoxSites, 1);
    columns->addLayout(right, 1);
    area->setFixedHeight(262);
    return area;
}

void TfrmMedic::setTabOrder()
{
    QList<QWidget *> order{
        wwDBLookupCombo2, eMedicNumber,     wwDBEditFirstName,   wwDBEditMiddle,          eLastName,
        wwDBEditDOB,      eADDRESS,         wwDBEditCity,        wwDBEditState,           wwDBEditZip,
        wwDBEditEmail,    wwDBEditSSN4,     wwDBEditHomephone,   wwDBEditWorkPhone,       wwDBEditCellPhone,
        wwDBEditPagerNum, wwDBEditHireDate, wwDBEditReleaseDate, wwDBEditInitialCertDate, GroupBoxSites->grid()};
    order << GroupBoxSites->navigator()->tabStops() << Button1;
    for (int i = 0; i < DBRadioGroup1->items().size(); ++i)
        order << DBRadioGroup1->button(i);
    for (int i = 0; i < RadioGroup1->items().size(); ++i)
        order << RadioGroup1->button(i);
    // The tab bar itself takes the page control's place: ordering a widget with a focus proxy puts the
    // next control after its last child, and a focusable page control left in the chain sends Tab back
    // to its tab bar instead of round to the first control.
    PageControl1->setFocusPolicy(Qt::NoFocus);
    PageControl1->tabBar()->setFocusPolicy(Qt::TabFocus);
    order << PageControl1->tabBar() << GroupBoxCerts->showChoice()->button(0) << GroupBoxCerts->showChoice()->button(1)
          << m_ceusPage->manageButton() << m_ceusPage->lastStateRecertDate() << DBRichEditNotes << ButtonGenerateStatus
          << ButtonDetailReport << btnHistory << wwDBNavigator1->tabStops();
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// --- Binding ------------------------------------------------------------------

void TfrmMedic::bindControls()
{
    DataSet *medic = m_data->ADOQueryMedic;
    const QList<std::pair<DBEdit *, const char *>> edits{{eMedicNumber, "MedicNum"},
                                                         {wwDBEditFirstName, "FIRSTNAME"},
                                                         {wwDBEditMiddle, "Middle"},
                                                         {eLastName, "LASTNAME"},
                                                         {wwDBEditDOB, "DOB"},
                                                         {eADDRESS, "ADDRESS"},
                                                         {wwDBEditSSN4, "SSN4"},
                                                         {wwDBEditCity, "CITY"},
                                                         {wwDBEditState, "STATE"},
                                                         {wwDBEditZip, "ZIP"},
                                                         {wwDBEditEmail, "email"},
                                                         {wwDBEditHomephone, "Homephone"},
                                                         {wwDBEditWorkPhone, "WorkPhone"},
                                                         {wwDBEditCellPhone, "CellPhone"},
                                                         {wwDBEditPagerNum, "PagerNum"},
                                                         {wwDBEditHireDate, "HireDate"},
                                                         {wwDBEditReleaseDate, "ReleaseDate"},
                                                         {wwDBEditInitialCertDate, "InitialCertDate"},
                                                         {m_ceusPage->lastStateRecertDate(), "LastStateRecertDate"}};
    m_enterAsTab = new DataEntry::EnterAsTab(*medic, this);
    for (const auto &[edit, field] : edits) {
        edit->bind(medic, QString::fromLatin1(field));
        m_enterAsTab->install(edit);
    }

    using EditMasks::MaskKind;
    for (DBEdit *phone : {wwDBEditHomephone, wwDBEditWorkPhone, wwDBEditCellPhone})
        phone->setMask(MaskKind::Phone);
    wwDBEditPagerNum->setMask(MaskKind::Pager);
    wwDBEditEmail->setMask(MaskKind::Email);
    wwDBEditZip->setMask(MaskKind::Zip);
    wwDBEditState->setMask(MaskKind::State);
    // The state may be left with a code the mask does not know, after the message.
    wwDBEditState->setMaskErrorHook([this](DBEdit &, DBEdit::MaskError &error) {
        m_context.boxes().error(error.message);
        error.accept = true;
    });
    for (DBEdit *date : {static_cast<DBEdit *>(wwDBEditDOB), static_cast<DBEdit *>(wwDBEditHireDate),
                         static_cast<DBEdit *>(wwDBEditReleaseDate), static_cast<DBEdit *>(wwDBEditInitialCertDate),
                         static_cast<DBEdit *>(m_ceusPage->lastStateRecertDate())})
        date->setMask(MaskKind::Date);
    wwDBEditSSN4->setMask(PictureMask(QStringLiteral("*4{#}")));
    wwDBEditMiddle->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral(".?")), wwDBEditMiddle));

    DBRadioGroup1->bind(medic, QStringLiteral("Status"));
    DBRichEditNotes->bind(medic, QStringLiteral("Notes"));

    wwDBNavigator1->setDataSet(medic);
    DataEntry::setupNavigator(wwDBNavigator1);
    QFont small = wwDBNavigator1->font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    wwDBNavigator1->setFont(small);
    GroupBoxSites->navigator()->setFont(small);

    connect(GroupBoxCerts, &MedicCertsPage::certEditorRequested, this, [this] { openCertEditor(); });
    connect(GroupBoxCerts, &MedicCertsPage::historyRequested, this, [this] { openReminderHistory(); });
    connect(m_ceusPage, &MedicCEUsPage::ceuRecordsRequested, this, [this] { openCEURecords(); });

    connect(RadioGroup1, &DBRadioGroup::clicked, this, &TfrmMedic::RadioGroup1Click);
    connect(wwDBLookupCombo2, &DBLookupCombo::picked, this, &TfrmMedic::wwDBLookupCombo2Picked);
    wwDBLookupCombo2->installEventFilter(this);

    connect(Button3, &QPushButton::clicked, this, &TfrmMedic::Button3Click);
    connect(Button1, &QPushButton::clicked, this, &TfrmMedic::Button1Click);
    connect(ButtonGenerateStatus, &QPushButton::clicked, this, &TfrmMedic::ButtonGenerateStatusClick);
    connect(ButtonDetailReport, &QPushButton::clicked, this, &TfrmMedic::ButtonDetailReportClick);
    connect(btnHistory, &QPushButton::clicked, this, &TfrmMedic::openChangeHistory);

    eMedicNumber->setFocusHooks([this] { numberFieldEntered(); }, [this] { numberFieldLeft(eMedicNumber); });
    MedicHookedEdit<DBDateEdit> *recertDate = m_ceusPage->lastStateRecertDate();
    recertDate->setFocusHooks([this] { numberFieldEntered(); }, [this, recertDate] { numberFieldLeft(recertDate); });
}

// --- Showing and placement ----------------------------------------------------

void TfrmMedic::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    placeInMainWindow();
    m_workflow.shown();
    if (!m_data->open())
        m_context.boxes().error(MedicRules::databaseErrorReport(m_data->lastError()));
    setUpFindBy();
    updateTotalCEUs();
    DataEntry::showRecordCounter(StatusBar1, *m_data->ADOQueryMedic);
}

void TfrmMedic::placeInMainWindow()
{
    auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!frame)
        return;
    // Fixed border, closed with its own button only.
    frame->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    frame->show();
    const QMargins border = frame->contentsMargins();
    frame->setFixedSize(width() + border.left() + border.right(), height() + border.top() + border.bottom());
    frame->move(0, 0);
    DataEntry::keepInClientArea(frame);
}

// --- Medic record -------------------------------------------------------------

void TfrmMedic::wireMedic()
{
    DataSet *medic = m_data->ADOQueryMedic;
    connect(medic, &DataSet::stateChanged, this, &TfrmMedic::medicStateChanged);
    medic->setBeforePost([this](DataSet &) { return medicBeforePost(); });
    medic->setBeforeScroll([this](DataSet &) { return medicBeforeScroll(); });
    medic->setBeforeDelete([this](DataSet &) {
        m_workflow.deleteStarting();
        return true;
    });
    wwDBNavigator1->setDeleteQuestion([this] {
        const CertFileStore store(m_context.dm().ADOConnection(), m_context.clock());
        return CertFileStore::deleteQuestion(
            store.countForMedic(m_data->ADOQueryMedic->fieldByName(QStringLiteral("MedicNum")).asString()));
    });
    medic->setBeforeCancel([this](DataSet &) {
        GroupBoxSites->cancelChanges();
        return true;
    });
    connect(medic, &DataSet::afterScroll, this, &TfrmMedic::medicAfterScroll);
    connect(medic, &DataSet::afterPost, this, &TfrmMedic::medicAfterPost);
    connect(medic, &DataSet::postError, this, &TfrmMedic::medicPostError);
    connect(medic, &DataSet::afterEdit, this, [this] {
        DataEntry::showRecordCounter(StatusBar1, *m_data->ADOQueryMedic);
        m_data->requeryMnum();
        m_data->requerySites();
    });
    connect(medic, &DataSet::afterInsert, this, [this] {
        // The detail lists do not follow a new row by themselves: without this a new medic would show
        // the certifications and CEUs of the medic the window was on.
        m_data->requeryCerts();
        m_data->requeryCEUs();
        updateTotalCEUs();
        eMedicNumber->setFocus(Qt::OtherFocusReason);
    });
    connect(medic, &DataSet::afterDelete, this, [this] {
        DataEntry::showRecordCounter(StatusBar1, *m_data->ADOQueryMedic);
        m_data->requeryMnum();
        m_data->requerySites();
        m_workflow.deleteEnded();
    });
    connect(medic, &DataSet::deleteError, this, [this](const DbError &error) {
        m_workflow.deleteEnded();
        m_context.dm().setLastProviderError(error);
        m_context.boxes().error(MedicRules::databaseErrorReport(error));
    });

    for (DBNavigator::Button button :
         {DBNavigator::Button::Insert, DBNavigator::Button::Edit, DBNavigator::Button::Save})
        wwDBNavigator1->setBeforeAction(button, [this, button] {
            m_workflow.navigatorPressing(workflowButton(button));
            return true;
        });
    connect(wwDBNavigator1, &DBNavigator::clicked, this, [this](DBNavigator::Button button) {
        m_workflow.navigatorPressed(workflowButton(button), m_data->ADOQueryMedic->isEditing());
    });
}

void TfrmMedic::medicStateChanged()
{
    DataSet *medic = m_data->ADOQueryMedic;
    if (medic->isEditing() && m_workflow.asksEditConfirmation()) {
        bool spared = false;
        if (!DataEntry::confirmEditInsert(m_context.boxes(), *medic, spared, QStringLiteral("medic")))
            return;
    }
    if (!medic->isActive())
        return;
    GroupBoxSites->followMedicState(medic->isEditing());
}

bool TfrmMedic::medicBeforePost()
{
    if (!GroupBoxSites->saveChanges()) {
        m_workflow.saveAbandoned();
        return false;
    }
    for (DBEdit *edit : QList<DBEdit *>{eMedicNumber, wwDBEditFirstName, wwDBEditMiddle, eLastName, eADDRESS,
                                        wwDBEditSSN4, wwDBEditCity, wwDBEditState, wwDBEditZip, wwDBEditEmail,
                                        wwDBEditHomephone, wwDBEditWorkPhone, wwDBEditCellPhone, wwDBEditPagerNum})
        DataEntry::nullIfEmpty(*edit);

    const QList<DBEdit *> mandatory{eMedicNumber, wwDBEditFirstName, eLastName,  eADDRESS,
                                    wwDBEditCity, wwDBEditState,     wwDBEditZip};
    MedicRules::SaveInput input;
    for (DBEdit *edit : mandatory)
        input.mandatory.append({edit->field() ? edit->field()->label() : edit->accessibleName(), edit->text()});
    // The stored day, not the shown text: that follows the locale.
    input.dob = m_data->ADOQueryMedic->value(QStringLiteral("DOB")).toDate();
    input.today = m_context.clock().today();
    input.siteCount = m_data->siteCount();
    const MedicRules::SaveCheck check = m_workflow.checkBeforeSave(input);
    if (!check.refused())
        return true;
    m_context.boxes().inform(check.message);
    switch (check.focus) {
    case MedicRules::SaveCheck::Focus::Mandatory:
        DataEntry::focusField(mandatory.at(check.mandatoryIndex));
        break;
    case MedicRules::SaveCheck::Focus::Dob:
        DataEntry::focusField(wwDBEditDOB);
        break;
    case MedicRules::SaveCheck::Focus::Sites:
        GroupBoxSites->focusGrid();
        break;
    case MedicRules::SaveCheck::Focus::None:
        break;
    }
    return false;
}

bool TfrmMedic::hasSavedMedicWithoutSites() const
{
    const DataSet *medic = m_data->ADOQueryMedic;
    return medic->isActive() && !medic->isEmpty() && medic->state() != DataSet::State::Insert
           && m_data->siteCount() == 0;
}

bool TfrmMedic::medicBeforeScroll()
{
    if (m_workflow.mayLeaveRecord(hasSavedMedicWithoutSites()))
        return true;
    m_context.boxes().inform(noSiteAssigned);
    GroupBoxSites->focusGrid();
    return false;
}

void TfrmMedic::medicAfterScroll()
{
    DataSet *medic = m_data->ADOQueryMedic;
    if (!wwDBLookupCombo2->currentText().isEmpty())
        wwDBLookupCombo2->setValue(medic->value(m_data->findByKey()));
    DataEntry::showRecordCounter(StatusBar1, *medic);
    updateTotalCEUs();
}

void TfrmMedic::medicAfterPost()
{
    DataEntry::showRecordCounter(StatusBar1, *m_data->ADOQueryMedic);
    m_data->requeryMnum();
    m_data->requerySites();
    updateTotalCEUs();
}

void TfrmMedic::medicPostError(const DbError &error)
{
    m_context.dm().setLastProviderError(error);
    const DbError provider = m_context.dm().lastProviderError();
    DataSet *medic = m_data->ADOQueryMedic;
    if (MedicRules::isDuplicateMedicNumber(provider)) {
        const bool inserting = medic->state() == DataSet::State::Insert;
        if (!inserting) {
            Field &number = medic->fieldByName(QStringLiteral("MedicNum"));
            number.setValue(number.oldValue());
        }
        m_context.boxes().inform(MedicRules::duplicateNumberMessage(inserting));
        DataEntry::focusField(eMedicNumber);
        return;
    }
    m_context.boxes().error(MedicRules::databaseErrorReport(provider));
}

void TfrmMedic::numberFieldEntered()
{
    DataSet *medic = m_data->ADOQueryMedic;
    if (medic->state() == DataSet::State::Edit && medic->isModified() && medic->post()) {
        m_workflow.reEditingAfterOwnSave();
        medic->edit();
    }
}

void TfrmMedic::numberFieldLeft(QWidget *field)
{
    DataSet *medic = m_data->ADOQueryMedic;
    auto *edit = qobject_cast<DBEdit *>(field);
    const Field *bound = edit ? edit->field() : nullptr;
    if (medic->state() != DataSet::State::Edit || !bound || !bound->isModified())
        return;
    m_workflow.numberFieldSaveStarting();
    if (medic->post()) {
        m_workflow.reEditingAfterOwnSave();
        medic->edit();
    } else {
        QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
    }
    m_workflow.numberFieldSaveEnded();
}

bool TfrmMedic::resolveUnsaved(const QString &medicQuestion, const QString &sitesQuestion)
{
    DataSet *medic = m_data->ADOQueryMedic;
    if (medic->isEditing())
        return DataEntry::askSaveChanges(m_context.boxes(), *medic, medicQuestion);
    return DataEntry::askSaveChanges(m_context.boxes(), *m_data->ADOTableMedicXSite, sitesQuestion);
}

// --- Find by --------------------------------------------------------------------

void TfrmMedic::setUpFindBy()
{
    const bool byId = m_data->findBy() == MedicSql::FindBy::Id;
    const QString key = m_data->findByKey();
    const QList<DBLookupCombo::ListColumn> columns
        = byId ? QList<DBLookupCombo::ListColumn>{{QStringLiteral("MedicNum"), 5},
                                                  {QStringLiteral("LASTNAME"), 10},
                                                  {QStringLiteral("FIRSTNAME"), 10}}
               : QList<DBLookupCombo::ListColumn>{{QStringLiteral("LASTNAME"), 10},
                                                  {QStringLiteral("FIRSTNAME"), 10},
                                                  {QStringLiteral("MedicNum"), 5}};
    // QComboBox deletes a replaced model it owns, and DBLookupCombo deletes it
    // again: handing it over first leaves the one delete to the drop-down.
    if (auto *shown = qobject_cast<DataSetModel *>(wwDBLookupCombo2->model()))
        shown->setParent(nullptr);
    wwDBLookupCombo2->setList(m_data->ADOQueryMnum, key, columns, key);
    if (auto *list = qobject_cast<QTableView *>(wwDBLookupCombo2->view())) {
        list->setAccessibleName(QStringLiteral("Medics"));
        list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 4);
    }
}

void TfrmMedic::RadioGroup1Click(int index)
{
    const MedicSql::FindBy previous = m_data->findBy();
    if (!resolveFindByUnsaved()) {
        RadioGroup1->setItemIndex(previous == MedicSql::FindBy::Id ? 0 : 1);
        findByCancelled();
        return;
    }
    const MedicSql::FindBy by = index == 1 ? MedicSql::FindBy::LastName : MedicSql::FindBy::Id;
    if (by == MedicSql::FindBy::LastName)
        wwDBLookupCombo2->setValue(QVariant());
    m_data->setFindBy(by);
    setUpFindBy();
    wwDBLookupCombo2->setFocus(Qt::OtherFocusReason);
}

bool TfrmMedic::resolveFindByUnsaved()
{
    return resolveUnsaved(
        QStringLiteral("You are in edit mode. Would you like to save chages to the current record?"),
        QStringLiteral("You are in edit mode. Would you like to save changes to the current record?"));
}

void TfrmMedic::findByCancelled()
{
    // Cancel keeps everything: the record stays in edit with what was typed, and the Id field takes the
    // focus without its entering rule, which would save.
    if (!wwDBLookupCombo2->currentText().isEmpty())
        wwDBLookupCombo2->setValue(m_data->ADOQueryMedic->value(m_data->findByKey()));
    if (eMedicNumber->isEnabled() && eMedicNumber->isVisible())
        eMedicNumber->focusWithoutEnteringRule();
}

void TfrmMedic::wwDBLookupCombo2Picked(const QVariant &key)
{
    if (key.isNull())
        return;
    DataSet *medic = m_data->ADOQueryMedic;
    medic->locate(m_data->findByKey(), key);
    // A refused move shows the medic the window stayed on.
    wwDBLookupCombo2->setValue(medic->value(m_data->findByKey()));
}

// --- Certifications and CEUs ------------------------------------------------

bool TfrmMedic::openingRule()
{
    DataSet *medic = m_data->ADOQueryMedic;
    if (medic->state() == DataSet::State::Insert) {
        if (!medic->post())
            return false;
        medic->edit();
        return medic->isEditing();
    }
    if (!m_data->hasMedic()) {
        m_context.boxes().inform(noMedicYet);
        return false;
    }
    if (!medic->isEditing())
        medic->edit();
    return medic->isEditing();
}

bool TfrmMedic::openCertEditor()
{
    if (!openingRule())
        return false;
    TfrmMedic_Cert editor(m_context, *this, this);
    editor.exec();
    return true;
}

void TfrmMedic::openReminderHistory()
{
    const DataSet *medic = m_data->ADOQueryMedic;
    const QString number = medic->value(QStringLiteral("MedicNum")).toString();
    if (number.isEmpty())
        return;
    TfrmReminderHistory history(m_context, m_context.dm().ADOConnection(), number,
                                OutputSource::fullName(medic->value(QStringLiteral("FIRSTNAME")),
                                                       medic->value(QStringLiteral("Middle")),
                                                       medic->value(QStringLiteral("LASTNAME"))),
                                window());
    if (history.load())
        history.exec();
}

void TfrmMedic::openChangeHistory()
{
    const DataSet *medic = m_data->ADOQueryMedic;
    const QString number = medic->value(QStringLiteral("MedicNum")).toString();
    if (number.isEmpty())
        return;
    TfrmHistory history(m_context, m_context.dm().ADOConnection(), number,
                        OutputSource::fullName(medic->value(QStringLiteral("FIRSTNAME")),
                                               medic->value(QStringLiteral("Middle")),
                                               medic->value(QStringLiteral("LASTNAME"))),
                        window());
    if (history.load())
        history.exec();
}

bool TfrmMedic::openCEURecords()
{
    if (!openingRule())
        return false;
    TFormManageCEUs form(m_context, *this, this);
    form.exec();
    return true;
}

void TfrmMedic::updateTotalCEUs()
{
    m_ceusPage->updateTotal();
}

// --- Operations for other windows ---------------------------------------------

void TfrmMedic::requeryCerts()
{
    m_data->requeryCerts();
    GroupBoxCerts->repaintLists();
}

void TfrmMedic::requerySites(bool withLinks)
{
    if (withLinks)
        m_data->requerySites();
    else
        m_data->ADOTableSites->requery();
}

void TfrmMedic::requeryCEUs()
{
    m_data->requeryCEUs();
    updateTotalCEUs();
}

DataSet *TfrmMedic::currentMedic() const
{
    return m_data->ADOQueryMedic;
}

QString TfrmMedic::medicNumberText() const
{
    return eMedicNumber->text();
}

QString TfrmMedic::emailText() const
{
    return wwDBEditEmail->text();
}

// --- Buttons --------------------------------------------------------------------

void TfrmMedic::Button3Click()
{
    if (wwDBEditEmail->text().isEmpty()) {
        m_context.boxes().warn(
            QStringLiteral("Can not send an email. You have not specified email address for this medic."));
        return;
    }
    m_context.desktop().openUrl(MedicRules::mailtoUrl(wwDBEditEmail->text(), wwDBEditFirstName->text()));
}

void TfrmMedic::Button1Click()
{
    if (hasSavedMedicWithoutSites()) {
        m_context.boxes().inform(noSiteAssigned);
        GroupBoxSites->focusGrid();
        return;
    }
    const QString question = QStringLiteral("Would you like to save changes to medic record you have just edited?");
    if (!DataEntry::askSaveChanges(m_context.boxes(), *m_data->ADOQueryMedic, question)
        || !DataEntry::askSaveChanges(m_context.boxes(), *m_data->ADOTableMedicXSite, question))
        return;
    m_closing = true;
    close();
}

void TfrmMedic::closeEvent(QCloseEvent *event)
{
    // Closed by the program (main window closing): unsaved work is asked for.
    const QString question = QStringLiteral("Would you like to save changes to medic record you have just edited?");
    if (!m_closing
        && (!DataEntry::askSaveChanges(m_context.boxes(), *m_data->ADOQueryMedic, question)
            || !DataEntry::askSaveChanges(m_context.boxes(), *m_data->ADOTableMedicXSite, question))) {
        event->ignore();
        return;
    }
    event->accept();
}

// --- Events ---------------------------------------------------------------------

bool TfrmMedic::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != wwDBLookupCombo2)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn: {
        // The window or a closing drop-down giving the focus back is not the user coming to the list.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
        if (!resolveFindByUnsaved()) {
            m_findByCancelled = true;
            QTimer::singleShot(0, eMedicNumber, [this] { findByCancelled(); });
        }
        return false;
    }
    case QEvent::FocusOut:
        m_findByCancelled = false;
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        // The click or key that brought the user here after a Cancel opens and picks nothing.
        return m_findByCancelled;
    default:
        return false;
    }
}

void TfrmMedic::ButtonGenerateStatusClick()
{
    // Modal the first time only; later clicks bring the same dialog back.
    if (!m_statusOptions) {
        m_statusOptions = new TfrmStatusReportOptions(
            m_context, [this] { return eMedicNumber->text(); }, [this] { return wwDBEditEmail->text(); }, this);
        m_statusOptions->exec();
        return;
    }
    m_statusOptions->show();
    m_statusOptions->raise();
    m_statusOptions->activateWindow();
}

void TfrmMedic::ButtonDetailReportClick()
{
    // The report goes out without the CE lines when they cannot be read.
    QString error;
    m_fileReport.setCELines(MedicCEProgress::reportLines(m_context.dm().ADOConnection(), eMedicNumber->text(), &error));
    if (!error.isEmpty())
        m_context.boxes().error(error);
    m_fileReport.preview(m_context, eMedicNumber->text());
}

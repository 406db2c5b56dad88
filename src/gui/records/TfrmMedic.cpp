#include "gui/records/TfrmMedic.h"

#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/common/Desktop.h"
#include "core/common/EditMasks.h"
#include "core/common/MessageBoxes.h"
#include "core/data/DataSet.h"
#include "core/data/Field.h"
#include "core/data/TDM.h"
#include "core/records/MedicData.h"
#include "core/records/MedicRules.h"
#include "gui/data/DBDateEdit.h"
#include "gui/data/DBEdit.h"
#include "gui/data/DBGrid.h"
#include "gui/data/DBLookupCombo.h"
#include "gui/data/DBNavigator.h"
#include "gui/data/DBRadioGroup.h"
#include "gui/data/DBRichEdit.h"
#include "gui/data/DataEntry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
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
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString noMedicYet = QStringLiteral("You should add a medic record first.");
const QString noSiteAssigned = QStringLiteral("You have not assigned a site to this medic.");

template<class T> T *named(T *widget, const char *name, const QString &accessibleName = QString())
{
    widget->setObjectName(QString::fromLatin1(name));
    if (!accessibleName.isEmpty())
        widget->setAccessibleName(accessibleName);
    return widget;
}

QLabel *labelFor(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    if (buddy->accessibleName().isEmpty())
        buddy->setAccessibleName(QString(text).remove(QLatin1Char('&')));
    return label;
}

QList<DataSetModel::Column> certColumns(const QString &lookup)
{
    return {{lookup, QStringLiteral("Cert"), 6},
            {QStringLiteral("Expires"), QStringLiteral("Expires"), 10},
            {QStringLiteral("Issued"), QStringLiteral("Issued"), 10},
            {QStringLiteral("Instructor"), QStringLiteral("Instr"), 9, true},
            {QStringLiteral("CertNum"), QStringLiteral("Cert Number"), 19}};
}

void makeViewGrid(DBGrid *grid)
{
    grid->setReadOnly(true);
    grid->setFocusPolicy(Qt::ClickFocus);
    grid->setRecordIndicator(false);
}

// Character widths leave some titles cut in this font: a column is never narrower than its
// title, and the last one takes what is left, so the fixed-size window needs no scrolling sideways.
void fitColumnsToTitles(DBGrid *grid)
{
    QHeaderView *header = grid->horizontalHeader();
    int last = -1;
    for (int c = 0; c < header->count(); ++c) {
        if (grid->isColumnHidden(c))
            continue;
        grid->setColumnWidth(c, qMax(grid->columnWidth(c), header->sectionSizeHint(c)));
        last = c;
    }
    if (last >= 0)
        header->setSectionResizeMode(last, QHeaderView::Stretch);
}

void keepTitlesVisible(DBGrid *grid)
{
    fitColumnsToTitles(grid);
    if (QAbstractItemModel *model = grid->model())
        QObject::connect(model, &QAbstractItemModel::modelReset, grid, [grid] { fitColumnsToTitles(grid); });
}

bool isEnterKey(const QKeyEvent &event)
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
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
    wireSites();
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
    PageControl1->addTab(buildCertsPage(), QStringLiteral("Certifications"));
    PageControl1->addTab(buildCEUsPage(), QStringLiteral("CEUs"));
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
    // The status and detail reports come with the reports; until then the buttons wait.
    ButtonGenerateStatus->setEnabled(false);
    ButtonDetailReport->setEnabled(false);
    wwDBNavigator1 = named(new DBNavigator(this), "wwDBNavigator1", QStringLiteral("Medic navigator"));
    bottom->addWidget(Button1);
    bottom->addWidget(ButtonGenerateStatus);
    bottom->addWidget(ButtonDetailReport);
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
    eMedicNumber = named(new MedicHookedEdit<DBEdit>(personBox), "eMedicNumber");
    wwDBEditFirstName = named(new DBEdit(personBox), "wwDBEditFirstName");
    wwDBEditMiddle = named(new DBEdit(personBox), "wwDBEditMiddle");
    eLastName = named(new DBEdit(personBox), "eLastName");
    wwDBEditDOB = named(new DBDateEdit(personBox), "wwDBEditDOB");
    eADDRESS = named(new DBEdit(personBox), "eADDRESS");
    wwDBEditSSN4 = named(new DBEdit(personBox), "wwDBEditSSN4");
    wwDBEditCity = named(new DBEdit(personBox), "wwDBEditCity");
    wwDBEditState = named(new DBEdit(personBox), "wwDBEditState");
    wwDBEditZip = named(new DBEdit(personBox), "wwDBEditZip");
    wwDBEditEmail = named(new DBEdit(personBox), "wwDBEditEmail");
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
    wwDBEditHomephone = named(new DBEdit(GroupBoxPhones), "wwDBEditHomephone");
    wwDBEditWorkPhone = named(new DBEdit(GroupBoxPhones), "wwDBEditWorkPhone");
    wwDBEditCellPhone = named(new DBEdit(GroupBoxPhones), "wwDBEditCellPhone");
    wwDBEditPagerNum = named(new DBEdit(GroupBoxPhones), "wwDBEditPagerNum");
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
    wwDBEditHireDate = named(new DBDateEdit(GroupBoxEmployment), "wwDBEditHireDate");
    wwDBEditReleaseDate = named(new DBDateEdit(GroupBoxEmployment), "wwDBEditReleaseDate");
    wwDBEditInitialCertDate = named(new DBDateEdit(GroupBoxEmployment), "wwDBEditInitialCertDate");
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
    // Without this the style opens the list over the whole screen, whatever the number of rows asked for.
    wwDBLookupCombo2->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    if (auto *grid = qobject_cast<QGridLayout *>(RadioGroup1->layout()))
        grid->addWidget(wwDBLookupCombo2, grid->rowCount(), 0, 1, -1);
    else if (RadioGroup1->layout())
        RadioGroup1->layout()->addWidget(wwDBLookupCombo2);
    right->addWidget(RadioGroup1);

    GroupBoxSites = named(new QGroupBox(QStringLiteral("Sites"), area), "GroupBoxSites");
    auto *sites = new QVBoxLayout(GroupBoxSites);
    sites->setContentsMargins(4, 0, 4, 2);
    sites->setSpacing(2);
    wwDBGridSites = named(new DBGrid(GroupBoxSites), "wwDBGridSites", QStringLiteral("Sites"));
    wwDBGridSites->setRecordIndicator(false);
    wwDBNavigatorSites = named(new DBNavigator(GroupBoxSites), "wwDBNavigatorSites", QStringLiteral("Sites navigator"));
    sites->addWidget(wwDBGridSites, 1);
    sites->addWidget(wwDBNavigatorSites);
    right->addWidget(GroupBoxSites, 1);
    columns->addLayout(right, 1);
    area->setFixedHeight(262);
    return area;
}

QWidget *TfrmMedic::buildCertsPage()
{
    auto *page = new QGroupBox(PageControl1);
    page->setObjectName(QStringLiteral("GroupBoxCerts"));
    page->setStyleSheet(QStringLiteral("#GroupBoxCerts { background-color: rgb(117, 148, 198); }"));
    auto *layout = new QGridLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setVerticalSpacing(2);

    BtnManageCerts = named(new QPushButton(QStringLiteral("&Manage Certs"), page), "BtnManageCerts",
                           QStringLiteral("Manage Certs"));
    BtnManageCerts->setFocusPolicy(Qt::ClickFocus);
    RadioGroup2 = named(new DBRadioGroup(QStringLiteral("Show"), page), "RadioGroup2", QStringLiteral("Show"));
    RadioGroup2->setItems({QStringLiteral("Required only"), QStringLiteral("All")});
    RadioGroup2->setColumns(2);
    RadioGroup2->setItemIndex(0);

    auto *current = new QLabel(QStringLiteral("Current"), page);
    current->setStyleSheet(QStringLiteral("color: green; font-weight: bold;"));
    auto *overdue = new QLabel(QStringLiteral("Over Due"), page);
    overdue->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    DBGrid2 = named(new DBGrid(page), "DBGrid2", QStringLiteral("Current"));
    DBGrid3 = named(new DBGrid(page), "DBGrid3", QStringLiteral("Over Due"));
    makeViewGrid(DBGrid2);
    makeViewGrid(DBGrid3);

    // The grids' columns are sized in characters of a compact font.
    QFont compact = DBGrid2->font();
    compact.setPointSizeF(compact.pointSizeF() * 0.85);
    for (DBGrid *grid : {DBGrid2, DBGrid3})
        grid->setFont(compact);
    // The controls sit above the grids, so both grids are wide enough for their columns.
    RadioGroup2->layout()->setContentsMargins(6, 0, 6, 0);
    auto *controls = new QHBoxLayout;
    controls->addWidget(BtnManageCerts, 0, Qt::AlignBottom);
    controls->addWidget(RadioGroup2);
    controls->addStretch(1);
    layout->addLayout(controls, 0, 1, 1, 2);
    layout->addWidget(current, 1, 1);
    layout->addWidget(overdue, 1, 2);
    layout->addWidget(DBGrid2, 2, 1);
    layout->addWidget(DBGrid3, 2, 2);
    layout->setColumnStretch(1, 1);
    layout->setColumnStretch(2, 1);
    return page;
}

QWidget *TfrmMedic::buildCEUsPage()
{
    auto *page = new QWidget(PageControl1);
    auto *layout = new QGridLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setVerticalSpacing(2);
    ButtonManageCEU
        = named(new QPushButton(QStringLiteral("Manage CEUs"), page), "ButtonManageCEU", QStringLiteral("Manage CEUs"));
    LastStateRecertDate = named(new MedicHookedEdit<DBDateEdit>(page), "LastStateRecertDate");
    LastStateRecertDate->setAlignment(Qt::AlignRight);
    LastStateRecertDate->setMaximumWidth(110);
    DBCEUGrid = named(new DBGrid(page), "DBCEUGrid", QStringLiteral("CEUs by category"));
    DBCEUGridDetail = named(new DBGrid(page), "DBCEUGridDetail", QStringLiteral("CEU classes"));
    for (DBGrid *grid : {DBCEUGrid, DBCEUGridDetail}) {
        makeViewGrid(grid);
        QFont compact = grid->font();
        compact.setPointSizeF(compact.pointSizeF() * 0.85);
        grid->setFont(compact);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    lblTotalCEUs = named(new QLabel(MedicRules::initialTotalCEUsText(), page), "lblTotalCEUs");

    auto *top = new QHBoxLayout;
    top->addWidget(ButtonManageCEU);
    top->addSpacing(12);
    top->addWidget(labelFor(QStringLiteral("Last Recert Date:"), LastStateRecertDate, page));
    top->addWidget(LastStateRecertDate);
    top->addStretch(1);
    top->addWidget(lblTotalCEUs);
    layout->addLayout(top, 0, 0, 1, 2);
    layout->addWidget(DBCEUGrid, 1, 0);
    layout->addWidget(DBCEUGridDetail, 1, 1);
    layout->setColumnStretch(0, 2);
    layout->setColumnStretch(1, 3);
    return page;
}

void TfrmMedic::setTabOrder()
{
    QList<QWidget *> order{
        wwDBLookupCombo2, eMedicNumber,     wwDBEditFirstName,   wwDBEditMiddle,          eLastName,
        wwDBEditDOB,      eADDRESS,         wwDBEditCity,        wwDBEditState,           wwDBEditZip,
        wwDBEditEmail,    wwDBEditSSN4,     wwDBEditHomephone,   wwDBEditWorkPhone,       wwDBEditCellPhone,
        wwDBEditPagerNum, wwDBEditHireDate, wwDBEditReleaseDate, wwDBEditInitialCertDate, wwDBGridSites,
        Button1};
    for (int i = 0; i < DBRadioGroup1->items().size(); ++i)
        order << DBRadioGroup1->button(i);
    for (int i = 0; i < RadioGroup1->items().size(); ++i)
        order << RadioGroup1->button(i);
    // The tab bar itself takes the page control's place: ordering a widget with a focus proxy puts the
    // next control after its last child, and a focusable page control left in the chain sends Tab back
    // to its tab bar instead of round to the first control.
    PageControl1->setFocusPolicy(Qt::NoFocus);
    PageControl1->tabBar()->setFocusPolicy(Qt::TabFocus);
    order << PageControl1->tabBar() << RadioGroup2->button(0) << RadioGroup2->button(1) << ButtonManageCEU
          << LastStateRecertDate << DBRichEditNotes << ButtonGenerateStatus << ButtonDetailReport;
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
                                                         {LastStateRecertDate, "LastStateRecertDate"}};
    m_enterAsTab = new DataEntry::EnterAsTab(*medic, this);
    for (const auto &[edit, field] : edits) {
        edit->bind(medic, QString::fromLatin1(field));
        edit->setMessageBoxes(&m_context.boxes());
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
                         static_cast<DBEdit *>(LastStateRecertDate)})
        date->setMask(MaskKind::Date);
    wwDBEditSSN4->setMask(PictureMask(QStringLiteral("*4{#}")));
    wwDBEditMiddle->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral(".?")), wwDBEditMiddle));

    DBRadioGroup1->bind(medic, QStringLiteral("Status"));
    DBRichEditNotes->bind(medic, QStringLiteral("Notes"));

    wwDBNavigator1->setDataSet(medic);
    wwDBNavigator1->setMessageBoxes(&m_context.boxes());
    DataEntry::setupNavigator(wwDBNavigator1);
    QFont small = wwDBNavigator1->font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    wwDBNavigator1->setFont(small);

    DBGrid2->setDataSet(m_data->ADOQueryCurrentCerts, certColumns(QStringLiteral("CertCurrent")));
    DBGrid3->setDataSet(m_data->ADOQueryODue, certColumns(QStringLiteral("CertODue")));
    for (auto [grid, colour] : {std::pair{DBGrid2, QColor(Qt::darkGreen)}, std::pair{DBGrid3, QColor(Qt::red)}}) {
        grid->setTitleColors(Qt::white, colour);
        grid->setTitleAlignment(Qt::AlignCenter);
    }
    DBCEUGrid->setDataSet(m_data->ADOQueryCategorySumary,
                          {{QStringLiteral("CatName"), QStringLiteral("Category"), 30},
                           {QStringLiteral("Total Hours"), QStringLiteral("Total Hours"), 10}});
    DBCEUGridDetail->setDataSet(m_data->ADOQueryClasses,
                                {{QStringLiteral("ClassTitle"), QStringLiteral("ClassTitle"), 9},
                                 {QStringLiteral("Hours"), QStringLiteral("Hours"), 7},
                                 {QStringLiteral("DateCompleted"), QStringLiteral("Date Completed"), 14},
                                 {QStringLiteral("Refresh"), QStringLiteral("Refresh"), 8, true},
                                 {QStringLiteral("CatName"), QStringLiteral("Category Name"), 31}});
    for (DBGrid *grid : {DBGrid2, DBGrid3, DBCEUGrid, DBCEUGridDetail})
        keepTitlesVisible(grid);
    // Watched on the viewport, not through doubleClicked: an empty list (a new medic) opens the editor too.
    for (DBGrid *grid : {DBGrid2, DBGrid3, DBCEUGrid, DBCEUGridDetail})
        grid->viewport()->installEventFilter(this);
    connect(BtnManageCerts, &QPushButton::clicked, this, [this] { openCertEditor(); });
    connect(ButtonManageCEU, &QPushButton::clicked, this, [this] { openCEURecords(); });
    connect(RadioGroup2, &DBRadioGroup::clicked, this, &TfrmMedic::RadioGroup2Click);

    connect(RadioGroup1, &DBRadioGroup::clicked, this, &TfrmMedic::RadioGroup1Click);
    connect(wwDBLookupCombo2, &DBLookupCombo::picked, this, &TfrmMedic::wwDBLookupCombo2Picked);
    wwDBLookupCombo2->installEventFilter(this);

    connect(Button3, &QPushButton::clicked, this, &TfrmMedic::Button3Click);
    connect(Button1, &QPushButton::clicked, this, &TfrmMedic::Button1Click);

    eMedicNumber->setFocusHooks([this] { numberFieldEntered(); }, [this] { numberFieldLeft(eMedicNumber); });
    LastStateRecertDate->setFocusHooks([this] { numberFieldEntered(); },
                                       [this] { numberFieldLeft(LastStateRecertDate); });
}

// --- Showing and placement ----------------------------------------------------

void TfrmMedic::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    placeInMainWindow();
    m_navigatorInitiated = false;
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
        m_deleteInProgress = true;
        return true;
    });
    medic->setBeforeCancel([this](DataSet &) {
        DataSet *sites = m_data->ADOTableMedicXSite;
        if (sites->isEditing())
            sites->cancel();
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
        m_deleteInProgress = false;
    });
    connect(medic, &DataSet::deleteError, this, [this](const DbError &error) {
        m_deleteInProgress = false;
        m_context.dm().setLastProviderError(error);
        m_context.boxes().error(MedicRules::databaseErrorReport(error));
    });

    wwDBNavigator1->setBeforeAction(DBNavigator::Button::Insert, [this] { return m_navigatorInitiated = true; });
    wwDBNavigator1->setBeforeAction(DBNavigator::Button::Edit, [this] { return m_navigatorInitiated = true; });
    wwDBNavigator1->setBeforeAction(DBNavigator::Button::Save, [this] { return m_postBySave = true; });
    connect(wwDBNavigator1, &DBNavigator::clicked, this, [this](DBNavigator::Button button) {
        if (button == DBNavigator::Button::Save)
            m_postBySave = false;
        // A press that did not change the state leaves no flag behind.
        if ((button == DBNavigator::Button::Insert || button == DBNavigator::Button::Edit)
            && !m_data->ADOQueryMedic->isEditing())
            m_navigatorInitiated = false;
    });
}

void TfrmMedic::medicStateChanged()
{
    DataSet *medic = m_data->ADOQueryMedic;
    if (medic->isEditing()) {
        if (!DataEntry::confirmEditInsert(m_context.boxes(), *medic, m_navigatorInitiated, QStringLiteral("medic")))
            return;
    }
    if (!medic->isActive())
        return;
    const bool editing = medic->isEditing();
    if (editing || m_data->sitesWritable())
        m_data->setSitesWritable(editing);
    wwDBGridSites->setReadOnly(!editing);
}

bool TfrmMedic::medicBeforePost()
{
    DataSet *sites = m_data->ADOTableMedicXSite;
    if (sites->isEditing() && sites->isModified() && !sites->post()) {
        m_postBySave = false;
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
    input.dobText = wwDBEditDOB->text();
    input.today = m_context.clock().today();
    input.postBySave = m_postBySave;
    input.sitesCheckSuppressed = m_sitesCheckSuppressed;
    input.siteCount = m_data->siteCount();
    const MedicRules::SaveCheck check = MedicRules::checkBeforeSave(input);
    m_sitesCheckSuppressed = check.sitesCheckSuppressed;
    m_postBySave = false;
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
        focusSitesGrid();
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
    if (!m_deleteInProgress && hasSavedMedicWithoutSites()) {
        m_context.boxes().inform(noSiteAssigned);
        focusSitesGrid();
        m_deleteInProgress = false;
        return false;
    }
    m_deleteInProgress = false;
    return true;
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

bool TfrmMedic::saveInsertedMedic()
{
    DataSet *medic = m_data->ADOQueryMedic;
    if (!medic->post())
        return false;
    m_navigatorInitiated = true;
    medic->edit();
    return medic->isEditing();
}

void TfrmMedic::numberFieldEntered()
{
    DataSet *medic = m_data->ADOQueryMedic;
    if (medic->state() == DataSet::State::Edit && medic->isModified() && medic->post()) {
        m_navigatorInitiated = true;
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
    m_sitesCheckSuppressed = true;
    if (medic->post()) {
        m_navigatorInitiated = true;
        medic->edit();
    } else {
        QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
    }
    m_sitesCheckSuppressed = false;
}

bool TfrmMedic::resolveUnsaved(const QString &medicQuestion, const QString &sitesQuestion)
{
    DataSet *medic = m_data->ADOQueryMedic;
    if (medic->isEditing())
        return DataEntry::askSaveChanges(m_context.boxes(), *medic, medicQuestion);
    return DataEntry::askSaveChanges(m_context.boxes(), *m_data->ADOTableMedicXSite, sitesQuestion);
}

void TfrmMedic::focusSitesGrid()
{
    wwDBGridSites->setFocus(Qt::OtherFocusReason);
    sitesEntered();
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
    if (!resolveUnsaved(
            QStringLiteral("You are in edit mode. Would you like to save chages to the current record?"),
            QStringLiteral("You are in edit mode. Would you like to save changes to the current record?"))) {
        RadioGroup1->setItemIndex(previous == MedicSql::FindBy::Id ? 0 : 1);
        DataEntry::focusField(eMedicNumber);
        return;
    }
    const MedicSql::FindBy by = index == 1 ? MedicSql::FindBy::LastName : MedicSql::FindBy::Id;
    if (by == MedicSql::FindBy::LastName)
        wwDBLookupCombo2->setValue(QVariant());
    m_data->setFindBy(by);
    setUpFindBy();
    wwDBLookupCombo2->setFocus(Qt::OtherFocusReason);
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

// --- Sites --------------------------------------------------------------------

void TfrmMedic::wireSites()
{
    DataSet *sites = m_data->ADOTableMedicXSite;
    wwDBGridSites->setDataSet(sites, {{QStringLiteral("Site"), QStringLiteral("Site"), 9},
                                      {QStringLiteral("main"), QStringLiteral("Main"), 3, true}});
    wwDBGridSites->setMessageBoxes(&m_context.boxes());
    wwDBGridSites->setReadOnly(true);
    wwDBGridSites->setTitleColors(Qt::black, Qt::yellow);
    wwDBGridSites->setCheckBoxSingleClick(true);
    wwDBGridSites->setColumnLookupStyle(QStringLiteral("Site"), DBLookupCombo::Style::Typed);
    wwDBGridSites->setColumnNotInList(QStringLiteral("Site"),
                                      [this](const QString &code) { return siteNotInList(code); });
    wwDBGridSites->setToggleHook([this](Field &) { return sitesMainToggled(); });
    wwDBGridSites->setKeyHook([this](QKeyEvent &event) {
        if (event.type() != QEvent::KeyPress)
            return false;
        if (event.key() == Qt::Key_Space && !m_data->sitesWritable() && m_data->hasMedic()) {
            m_data->ADOQueryMedic->edit();
            return true;
        }
        if (isEnterKey(event) && m_data->sitesWritable()) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : wwDBGridSites, &tab);
            return true;
        }
        return false;
    });
    wwDBGridSites->installEventFilter(this);
    wwDBGridSites->viewport()->installEventFilter(this);
    connect(wwDBGridSites, &DBGrid::currentFieldChanged, this, &TfrmMedic::sitesCellChanged);

    wwDBNavigatorSites->setDataSet(sites);
    wwDBNavigatorSites->setMessageBoxes(&m_context.boxes());
    DataEntry::setupNavigator(wwDBNavigatorSites);
    wwDBNavigatorSites->setFont(wwDBNavigator1->font());
    wwDBNavigatorSites->setVisibleButtons(
        {DBNavigator::Button::Insert, DBNavigator::Button::Delete, DBNavigator::Button::Cancel});
    wwDBNavigatorSites->setFixedWidth(3 * 36 + 8);

    sites->setBeforeEdit([this](DataSet &) { return sitesBeforeEditOrInsert(); });
    sites->setBeforeInsert([this](DataSet &) { return sitesBeforeEditOrInsert(); });
    sites->setBeforePost([this](DataSet &) { return sitesBeforePost(); });
    sites->setBeforeDelete([this](DataSet &) { return sitesBeforeDelete(); });
    connect(sites, &DataSet::postError, this, &TfrmMedic::sitesPostError);
    connect(sites, &DataSet::afterPost, this, [this] { m_data->ADOTableMedicXSite->requery(); });
    for (auto signal : {&DataSet::afterEdit, &DataSet::afterInsert})
        connect(sites, signal, this, [this] { wwDBGridSites->selectField(QStringLiteral("Site")); });
}

bool TfrmMedic::sitesBeforeEditOrInsert()
{
    DataSet *medic = m_data->ADOQueryMedic;
    if (medic->state() == DataSet::State::Insert)
        return saveInsertedMedic();
    if (!m_data->hasMedic()) {
        m_context.boxes().inform(noMedicYet);
        return false;
    }
    return true;
}

bool TfrmMedic::sitesBeforePost()
{
    DataSet *sites = m_data->ADOTableMedicXSite;
    if (sites->fieldByName(QStringLiteral("SiteID")).isNull()) {
        m_context.boxes().inform(QStringLiteral("%1 is a mandatory field.").arg(QStringLiteral("Site")));
        wwDBGridSites->selectField(QStringLiteral("Site"));
        return false;
    }
    Field &main = sites->fieldByName(QStringLiteral("main"));
    if (main.isNull())
        main.setValue(false);
    if (sites->state() == DataSet::State::Insert && m_data->siteCount() == 0 && !main.value().toBool())
        main.setValue(true);
    return true;
}

void TfrmMedic::sitesCellChanged()
{
    DataSet *sites = m_data->ADOTableMedicXSite;
    if (sites->state() != DataSet::State::Insert || m_data->siteCount() != 0)
        return;
    Field &main = sites->fieldByName(QStringLiteral("main"));
    if (!sites->fieldByName(QStringLiteral("SiteID")).isNull() && !main.value().toBool())
        main.setValue(true);
}

bool TfrmMedic::sitesBeforeDelete()
{
    if (m_data->isCurrentSiteMain()) {
        m_context.boxes().inform(QStringLiteral(
            "You can not delete the main site! If you would like to delete this site select main site first?"));
        return false;
    }
    return m_context.boxes().confirm(QStringLiteral("Would you like to delete %1?").arg(m_data->currentSite()));
}

void TfrmMedic::sitesPostError(const DbError &error)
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

void TfrmMedic::sitesEntered()
{
    if (m_data->ADOQueryMedic->state() == DataSet::State::Insert)
        saveInsertedMedic();
    if (wwDBGridSites->dataModel() && m_data->ADOTableMedicXSite->recNo() > 0)
        wwDBGridSites->setCurrentIndex(wwDBGridSites->dataModel()->index(m_data->ADOTableMedicXSite->recNo() - 1, 0));
}

bool TfrmMedic::sitesMainToggled()
{
    if (m_data->isCurrentSiteMain())
        return false;
    if (!m_context.boxes().confirm(QStringLiteral("Would you like to change main site to ") + m_data->currentSite()))
        return false;
    m_data->makeCurrentSiteMain();
    return false;
}

std::optional<QVariant> TfrmMedic::siteNotInList(const QString &code)
{
    DataSet *sites = m_data->ADOTableMedicXSite;
    if (!m_data->sitesWritable())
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
    m_context.boxes().confirm(QStringLiteral("Site ") + quoted + QStringLiteral(" is not in the list!\r\n")
                              + QStringLiteral("Would you like to add ") + quoted + QStringLiteral(" to the list?"));
    // Adding a site from here needs the sites window in add-new mode.
    return std::nullopt;
}

// --- Certifications and CEUs ----------------------------------------------------

void TfrmMedic::RadioGroup2Click(int index)
{
    m_data->setShow(index == 1 ? MedicSql::Show::All : MedicSql::Show::RequiredOnly);
}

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
    // The certification editor opens here once it exists.
    return openingRule();
}

bool TfrmMedic::openCEURecords()
{
    // The CEU records window opens here once it exists.
    return openingRule();
}

void TfrmMedic::updateTotalCEUs()
{
    lblTotalCEUs->setText(MedicRules::totalCEUsText(m_data->totalCEUs()));
}

// --- Operations for other windows ---------------------------------------------

void TfrmMedic::requeryCerts()
{
    m_data->requeryCerts();
    DBGrid2->viewport()->update();
    DBGrid3->viewport()->update();
}

void TfrmMedic::requerySites()
{
    m_data->requerySites();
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
        focusSitesGrid();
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
    if (watched == wwDBLookupCombo2 && event->type() == QEvent::FocusIn) {
        if (!resolveUnsaved(
                QStringLiteral("You are in edit mode. Would you like to save chages to the current record?"),
                QStringLiteral("You are in edit mode. Would you like to save changes to the current record?")))
            QTimer::singleShot(0, eMedicNumber, [this] { eMedicNumber->setFocus(Qt::OtherFocusReason); });
        return false;
    }
    if (watched == wwDBGridSites && event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            sitesEntered();
        return false;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == DBGrid2->viewport() || watched == DBGrid3->viewport()) {
            openCertEditor();
            return true;
        }
        if (watched == DBCEUGrid->viewport() || watched == DBCEUGridDetail->viewport()) {
            openCEURecords();
            return true;
        }
    }
    if (watched == wwDBGridSites->viewport() && event->type() == QEvent::MouseButtonPress) {
        // A click on a browsed medic's sites asks to edit the medic, and is spent on that.
        if (!m_data->sitesWritable() && m_data->hasMedic()) {
            m_data->ADOQueryMedic->edit();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

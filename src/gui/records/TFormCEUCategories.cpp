#include "gui/records/TFormCEUCategories.h"

#include "core/common/AppContext.h"
#include "core/common/MessageBoxes.h"
#include "core/common/Switchboard.h"
#include "core/data/DataSet.h"
#include "core/data/TDM.h"
#include "core/records/CEUCategoriesData.h"
#include "core/records/ManageCEUsData.h"
#include "gui/data/DBGrid.h"
#include "gui/data/DBLookupCombo.h"
#include "gui/data/DBNavigator.h"
#include "gui/data/DataEntry.h"
#include "gui/records/GridFit.h"
#include "gui/records/MedicLayout.h"
#include "gui/records/RowEscape.h"
#include "gui/records/TfrmMedic.h"

#include <QChildEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QVBoxLayout>

using MedicLayout::named;

namespace {

const QString closeQuestion = QStringLiteral("Would you like to save changes to Class record you have just edited?");

} // namespace

TFormCEUCategories::TFormCEUCategories(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_data(new CEUCategoriesData(context.dm(), this))
{
    setObjectName(QStringLiteral("FormCEUCategories"));
    setWindowTitle(QStringLiteral("CEU Classes / Categories"));
    setAccessibleName(windowTitle());
    setModal(true);
    buildUi();
    wireData();
    openLists();
}

TFormCEUCategories::~TFormCEUCategories() = default;

void TFormCEUCategories::buildUi()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 0);

    auto *lists = new QHBoxLayout;
    GroupBoxClasses = named(new QGroupBox(QStringLiteral("Class List"), this), "GroupBoxClasses");
    wwDBGridClasses
        = named(new DBGrid(m_context.boxes(), GroupBoxClasses), "wwDBGridClasses", QStringLiteral("Class List"));
    wwDBNavigator2 = named(new DBNavigator(m_context.boxes(), GroupBoxClasses), "wwDBNavigator2",
                           QStringLiteral("Class navigator"));
    auto *classes = new QVBoxLayout(GroupBoxClasses);
    classes->addWidget(wwDBGridClasses, 1);
    classes->addWidget(wwDBNavigator2);
    lists->addWidget(GroupBoxClasses, 1);

    GroupBoxCategories = named(new QGroupBox(QStringLiteral("Category List"), this), "GroupBoxCategories");
    wwDBGrid1 = named(new DBGrid(m_context.boxes(), GroupBoxCategories), "wwDBGrid1", QStringLiteral("Category List"));
    wwDBNavigator1 = named(new DBNavigator(m_context.boxes(), GroupBoxCategories), "wwDBNavigator1",
                           QStringLiteral("Category navigator"));
    auto *categories = new QVBoxLayout(GroupBoxCategories);
    categories->addWidget(wwDBGrid1, 1);
    categories->addWidget(wwDBNavigator1);
    lists->addWidget(GroupBoxCategories, 1);
    outer->addLayout(lists, 1);

    ButtonClose = named(new QPushButton(QStringLiteral("&Close"), this), "ButtonClose", QStringLiteral("Close"));
    ButtonClose->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(ButtonClose);
    bottom->addStretch(1);
    outer->addLayout(bottom);

    StatusBar1 = named(new QStatusBar(this), "StatusBar1", QStringLiteral("Status"));
    StatusBar1->setSizeGripEnabled(false);
    outer->addWidget(StatusBar1);

    for (DBGrid *grid : {wwDBGridClasses, wwDBGrid1}) {
        GridFit::useCompactFont(grid);
        grid->setTitlesClickable(true);
        RowEscape::install(*grid, m_context.boxes(), closeQuestion);
    }
    wwDBGrid1->setCheckBoxSingleClick(true);
    // Class hours are the same 16-bit number as a CEU record's.
    wwDBGridClasses->setColumnMask(QStringLiteral("ClassHours"), ManageCEUsData::hoursMask(),
                                   ManageCEUsData::hoursMessage());
    for (DBNavigator *navigator : {wwDBNavigator1, wwDBNavigator2}) {
        DataEntry::setupNavigator(navigator);
    }
    // The cell editor of "Category" is made anew each time; it takes its name when shown.
    wwDBGridClasses->viewport()->installEventFilter(this);

    connect(ButtonClose, &QPushButton::clicked, this, &TFormCEUCategories::reject);
    connect(wwDBGridClasses, &DBGrid::titleClicked, this, &TFormCEUCategories::classTitleClicked);
    connect(wwDBGrid1, &DBGrid::titleClicked, this, &TFormCEUCategories::categoryTitleClicked);
}

void TFormCEUCategories::wireData()
{
    DataSet *classes = m_data->ADOTableClasses;
    DataSet *categories = m_data->ADOTableCategories;
    for (DataSet *set : {classes, categories}) {
        connect(set, &DataSet::postError, this, &TFormCEUCategories::showDbError);
        connect(set, &DataSet::deleteError, this, &TFormCEUCategories::showDbError);
    }
    connect(categories, &DataSet::afterPost, this, &TFormCEUCategories::categoryPosted);
    // A category in use takes hours out of every total of its CEU records: the user hears how many first.
    categories->setBeforeDelete([this](DataSet &rows) {
        const auto use = m_data->categoryUse(rows.value(QStringLiteral("CategoryID")));
        if (!use) {
            showDbError(m_data->lastError());
            return false;
        }
        return (use->classes == 0 && use->ceuRecords == 0)
               || m_context.boxes().confirm(CEUCategoriesData::deleteQuestion(*use));
    });
    connect(categories, &DataSet::afterDelete, this, &TFormCEUCategories::categoryDeleted);
    for (auto signal : {&DataSet::afterScroll, &DataSet::afterPost, &DataSet::afterDelete, &DataSet::afterCancel,
                        &DataSet::afterInsert})
        connect(categories, signal, this, &TFormCEUCategories::showCounter);
}

void TFormCEUCategories::openLists()
{
    if (!m_data->open())
        showDbError(m_data->lastError());
    wwDBGridClasses->setDataSet(m_data->ADOTableClasses,
                                {{QStringLiteral("ClassTitle"), QStringLiteral("Class Title"), 23},
                                 {QStringLiteral("CategoryTypeLookup"), QStringLiteral("Category"), 27},
                                 {QStringLiteral("ClassHours"), QStringLiteral("Hours"), 6}});
    wwDBGrid1->setDataSet(m_data->ADOTableCategories, {{QStringLiteral("CatName"), QStringLiteral("Category"), 44},
                                                       {QStringLiteral("CatReq"), QStringLiteral("Required"), 8}});
    wwDBNavigator2->setDataSet(m_data->ADOTableClasses);
    wwDBNavigator1->setDataSet(m_data->ADOTableCategories);
    for (DBGrid *grid : {wwDBGridClasses, wwDBGrid1})
        GridFit::widenToColumns(grid);
    resize(sizeHint().expandedTo(QSize(828, 537)));
    showCounter();
}

void TFormCEUCategories::classTitleClicked(const QString &fieldName)
{
    m_data->sortClassesBy(fieldName);
}

void TFormCEUCategories::categoryTitleClicked(const QString &fieldName)
{
    m_data->sortCategoriesBy(fieldName);
}

void TFormCEUCategories::categoryPosted()
{
    // The class list reads its rows again under the new names, and must not jump meanwhile.
    QScrollBar *scroll = wwDBGridClasses->verticalScrollBar();
    const int top = scroll->value();
    wwDBGridClasses->setUpdatesEnabled(false);
    const bool refreshed = m_data->refreshAfterCategoryPost();
    scroll->setValue(top);
    wwDBGridClasses->setUpdatesEnabled(true);
    if (!refreshed)
        showDbError(m_data->lastError());
}

void TFormCEUCategories::categoryDeleted()
{
    categoryPosted();
    if (auto *medic = qobject_cast<TfrmMedic *>(m_context.switchboard().instance(Switchboard::Window::Medic)))
        medic->requeryCEUs();
}

void TFormCEUCategories::showDbError(const DbError &error)
{
    m_context.dm().setLastProviderError(error);
    m_context.boxes().error(error.description);
}

void TFormCEUCategories::showCounter()
{
    DataEntry::showRecordCounter(StatusBar1, *m_data->ADOTableCategories);
}

void TFormCEUCategories::reject()
{
    // An entry still open in a cell belongs to its row.
    for (DBGrid *grid : {wwDBGridClasses, wwDBGrid1})
        if (!grid->commitPendingEdit())
            return;
    if (!DataEntry::askSaveChanges(m_context.boxes(), *m_data->ADOTableClasses, closeQuestion)
        || !DataEntry::askSaveChanges(m_context.boxes(), *m_data->ADOTableCategories, closeQuestion))
        return;
    // The medic window's CEU summary shows category names.
    if (auto *medic = qobject_cast<TfrmMedic *>(m_context.switchboard().instance(Switchboard::Window::Medic)))
        medic->requeryCEUs();
    QDialog::reject();
}

bool TFormCEUCategories::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == wwDBGridClasses->viewport() && event->type() == QEvent::ChildPolished) {
        auto *combo = qobject_cast<DBLookupCombo *>(static_cast<QChildEvent *>(event)->child());
        if (combo && combo->objectName().isEmpty())
            combo->setObjectName(QStringLiteral("wwDBLookupComboCategory"));
    }
    return QDialog::eventFilter(watched, event);
}

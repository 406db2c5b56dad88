#include "gui/records/TFormManageCEUs.h"

#include "core/common/AppContext.h"
#include "core/common/MessageBoxes.h"
#include "core/data/DataSet.h"
#include "core/data/TDM.h"
#include "core/records/ManageCEUsData.h"
#include "gui/data/DBGrid.h"
#include "gui/data/DBLookupCombo.h"
#include "gui/data/DBNavigator.h"
#include "gui/data/DataEntry.h"
#include "gui/documents/TfrmCertFiles.h"
#include "gui/records/GridFit.h"
#include "gui/records/MedicLayout.h"
#include "gui/records/RowEscape.h"
#include "gui/records/TfrmMedic.h"

#include <QChildEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

using MedicLayout::named;

namespace {

const QString closeQuestion = QStringLiteral("Would you like to save changes to Class record you have just edited?");

QLabel *blueText(const QString &text, const char *name, QWidget *parent)
{
    auto *label = named(new QLabel(text, parent), name, text);
    label->setStyleSheet(QStringLiteral("color: blue;"));
    return label;
}

} // namespace

TFormManageCEUs::TFormManageCEUs(AppContext &context, TfrmMedic &medic, QWidget *parent)
    : QDialog(parent), m_context(context), m_medic(medic),
      m_data(new ManageCEUsData(context.dm(), context.clock(), *medic.currentMedic(), this))
{
    setObjectName(QStringLiteral("FormManageCEUs"));
    setWindowTitle(QStringLiteral("Manage CEUs"));
    setAccessibleName(windowTitle());
    setModal(true);
    buildUi();
    wireData();
    if (!m_data->open())
        showDbError(m_data->lastError());
    DataSetModel::Column completed(QStringLiteral("DateCompleted"), QStringLiteral("Date Completed"), 13);
    completed.alignment = Qt::AlignRight | Qt::AlignVCenter;
    wwDBGrid1->setDataSet(m_data->ADOTableMedicCEUs,
                          {{QStringLiteral("ClassTitle"), QStringLiteral("Class Title"), 22},
                           {QStringLiteral("Hours"), QStringLiteral("Hours"), 7},
                           completed,
                           {QStringLiteral("Refresh"), QStringLiteral("Refresh"), 7, true},
                           {QStringLiteral("CategoryName"), QStringLiteral("Category Name"), 31}});
    wwDBNavigator1->setDataSet(m_data->ADOTableMedicCEUs);
    GridFit::widenToColumns(wwDBGrid1);
    resize(sizeHint().expandedTo(QSize(569, 535)));
    showCounter();
}

TFormManageCEUs::~TFormManageCEUs() = default;

void TFormManageCEUs::buildUi()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 0);

    const DataSet *medic = m_medic.currentMedic();
    GroupBox1 = named(new QGroupBox(QStringLiteral("All Classes for Medic"), this), "GroupBox1");
    auto *who = new QHBoxLayout(GroupBox1);
    lblMedicName = blueText(medic->fieldByName(QStringLiteral("LASTNAME")).asString() + QStringLiteral(", ")
                                + medic->fieldByName(QStringLiteral("FIRSTNAME")).asString(),
                            "lblMedicName", GroupBox1);
    lblMedicNumCaption = blueText(QStringLiteral("Medic #:"), "lblMedicNumCaption", GroupBox1);
    lblMedicNum = blueText(medic->fieldByName(QStringLiteral("MedicNum")).asString(), "lblMedicNum", GroupBox1);
    who->addWidget(lblMedicName);
    who->addStretch(1);
    who->addWidget(lblMedicNumCaption);
    who->addWidget(lblMedicNum);
    outer->addWidget(GroupBox1);

    wwDBGrid1 = named(new DBGrid(m_context.boxes(), this), "wwDBGrid1", QStringLiteral("CEU records"));
    GridFit::useCompactFont(wwDBGrid1);
    wwDBGrid1->setCheckBoxSingleClick(true);
    wwDBGrid1->setColumnMask(QStringLiteral("Hours"), ManageCEUsData::hoursMask(), ManageCEUsData::hoursMessage());
    RowEscape::install(*wwDBGrid1, m_context.boxes(), closeQuestion);
    // The cell editors of the two lookups are made anew each time; they take their names when shown.
    wwDBGrid1->viewport()->installEventFilter(this);
    outer->addWidget(wwDBGrid1, 1);

    wwDBNavigator1 = named(new DBNavigator(m_context.boxes(), this), "wwDBNavigator1", QStringLiteral("CEU navigator"));
    DataEntry::setupNavigator(wwDBNavigator1);
    wwDBNavigator1->setVisibleButtons(
        {DBNavigator::Button::Insert, DBNavigator::Button::Delete, DBNavigator::Button::Cancel});
    ButtonClose = named(new QPushButton(QStringLiteral("Close"), this), "ButtonClose", QStringLiteral("Close"));
    ButtonClose->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(wwDBNavigator1);
    bottom->addStretch(1);
    ButtonDocuments
        = named(new QPushButton(QStringLiteral("&Documents..."), this), "ButtonDocuments", QStringLiteral("Documents"));
    ButtonDocuments->setAutoDefault(false);
    connect(ButtonDocuments, &QPushButton::clicked, this, [this] {
        DataSet &rows = *m_data->ADOTableMedicCEUs;
        TfrmCertFiles::showForRow(m_context, rows, QStringLiteral("MedicCEUID"),
                                  lblMedicName->text() + QStringLiteral(": ")
                                      + rows.fieldByName(QStringLiteral("ClassTitle")).asString(),
                                  this);
    });
    bottom->addWidget(ButtonDocuments);
    const auto deleteQuestion = [this] {
        const DataSet &rows = *m_data->ADOTableMedicCEUs;
        const CertFileStore store(m_context.dm().ADOConnection(), m_context.clock());
        return CertFileStore::deleteQuestion(
            store.countFor(CertFileOwner::ceu(rows.fieldByName(QStringLiteral("MedicNum")).asString(),
                                              rows.value(QStringLiteral("MedicCEUID")).toLongLong())));
    };
    wwDBNavigator1->setDeleteQuestion(deleteQuestion);
    wwDBGrid1->setDeleteQuestion(deleteQuestion);
    bottom->addWidget(ButtonClose);
    outer->addLayout(bottom);

    StatusBar1 = named(new QStatusBar(this), "StatusBar1", QStringLiteral("Status"));
    StatusBar1->setSizeGripEnabled(false);
    outer->addWidget(StatusBar1);

    connect(ButtonClose, &QPushButton::clicked, this, &TFormManageCEUs::ButtonCloseClick);
}

void TFormManageCEUs::wireData()
{
    DataSet *ceus = m_data->ADOTableMedicCEUs;
    connect(ceus, &DataSet::postError, this, &TFormManageCEUs::showDbError);
    connect(ceus, &DataSet::deleteError, this, &TFormManageCEUs::showDbError);
    for (auto signal : {&DataSet::afterScroll, &DataSet::afterPost, &DataSet::afterDelete, &DataSet::afterCancel})
        connect(ceus, signal, this, &TFormManageCEUs::showCounter);
}

void TFormManageCEUs::showDbError(const DbError &error)
{
    m_context.dm().setLastProviderError(error);
    m_context.boxes().error(error.description);
}

void TFormManageCEUs::showCounter()
{
    DataEntry::showRecordCounter(StatusBar1, *m_data->ADOTableMedicCEUs);
}

void TFormManageCEUs::ButtonCloseClick()
{
    if (!wwDBGrid1->commitPendingEdit() || !m_data->saveCurrent())
        return;
    m_medic.requeryCEUs();
    accept();
}

void TFormManageCEUs::reject()
{
    if (!wwDBGrid1->commitPendingEdit()
        || !DataEntry::askSaveChanges(m_context.boxes(), *m_data->ADOTableMedicCEUs, closeQuestion))
        return;
    QDialog::reject();
}

bool TFormManageCEUs::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == wwDBGrid1->viewport() && event->type() == QEvent::ChildPolished) {
        auto *combo = qobject_cast<DBLookupCombo *>(static_cast<QChildEvent *>(event)->child());
        if (combo && combo->objectName().isEmpty())
            combo->setObjectName(wwDBGrid1->currentFieldName().compare(QLatin1String("ClassTitle"), Qt::CaseInsensitive)
                                         == 0
                                     ? QStringLiteral("wwDBLookupComboClassTitle")
                                     : QStringLiteral("wwDBLookupCombo1"));
    }
    return QDialog::eventFilter(watched, event);
}

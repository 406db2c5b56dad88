#include "gui/records/TfrmMedic_Cert.h"

#include "core/common/AppContext.h"
#include "core/common/MessageBoxes.h"
#include "core/data/DataSet.h"
#include "core/data/Field.h"
#include "core/data/TDM.h"
#include "core/records/CertDates.h"
#include "core/records/MedicCertData.h"
#include "core/records/MedicRules.h"
#include "gui/common/WindowHelp.h"
#include "gui/data/DBGrid.h"
#include "gui/data/DBLookupCombo.h"
#include "gui/data/DBNavigator.h"
#include "gui/data/DataEntry.h"
#include "gui/documents/TfrmCertFiles.h"
#include "gui/records/MedicLayout.h"
#include "gui/records/TfrmCertCycles.h"
#include "gui/records/TfrmCerts.h"
#include "gui/records/TfrmMedic.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QVBoxLayout>

using MedicLayout::named;

namespace {

bool isEnter(const QKeyEvent &event)
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

QDate dateOf(const Field &field)
{
    return field.isNull() ? QDate() : field.value().toDateTime().date();
}

QVariant midnight(const QDate &date)
{
    return QDateTime(date, QTime(0, 0));
}

} // namespace

TfrmMedic_Cert::TfrmMedic_Cert(AppContext &context, TfrmMedic &medicWindow, QWidget *parent)
    : QDialog(parent), m_context(context), m_medicWindow(medicWindow),
      m_data(new MedicCertData(context.dm(), *medicWindow.currentMedic(), this))
{
    setObjectName(QStringLiteral("frmMedic_Cert"));
    setWindowTitle(QStringLiteral("Medic / Certifications"));
    setAccessibleName(QStringLiteral("Medic / Certifications"));
    // Fixed border, closed with its own button only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    WindowHelp::setContext(this, HelpContext);
    buildUi();
    bindControls();
    wireCertifications();
}

TfrmMedic_Cert::~TfrmMedic_Cert() = default;

// --- Layout -------------------------------------------------------------------

void TfrmMedic_Cert::buildUi()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 0);
    outer->setSpacing(4);

    GroupBox1 = named(new QGroupBox(QStringLiteral("All Certifications for medic"), this), "GroupBox1");
    auto *medic = new QHBoxLayout(GroupBox1);
    lblName = named(new QLabel(GroupBox1), "lblName");
    lblMedicNum = named(new QLabel(GroupBox1), "lblMedicNum");
    for (QLabel *label : {lblName, lblMedicNum}) {
        label->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    medic->addWidget(lblName, 1);
    medic->addWidget(lblMedicNum);
    outer->addWidget(GroupBox1);

    wwDBGridCertifications = named(new DBGrid(m_context.boxes(), this), "wwDBGridCertifications",
                                   QStringLiteral("Certifications for medic"));
    outer->addWidget(wwDBGridCertifications, 1);

    auto *bottom = new QHBoxLayout;
    wwDBNavigator1
        = named(new DBNavigator(m_context.boxes(), this), "wwDBNavigator1", QStringLiteral("Certifications navigator"));
    Button1 = named(new QPushButton(QStringLiteral("&Close"), this), "Button1", QStringLiteral("Close"));
    Button1->setAutoDefault(false);
    btnEarlierCycles = named(new QPushButton(QStringLiteral("Earlier cycles"), this), "btnEarlierCycles",
                             QStringLiteral("Earlier cycles"));
    btnEarlierCycles->setAutoDefault(false);
    bottom->addWidget(wwDBNavigator1);
    bottom->addStretch(1);
    bottom->addWidget(btnEarlierCycles);
    btnDocuments
        = named(new QPushButton(QStringLiteral("&Documents..."), this), "btnDocuments", QStringLiteral("Documents"));
    btnDocuments->setAutoDefault(false);
    connect(btnDocuments, &QPushButton::clicked, this, [this] {
        DataSet &rows = *m_data->ADOQueryCertifications;
        TfrmCertFiles::showForRow(
            m_context, rows, QStringLiteral("CertID"),
            lblName->text() + QStringLiteral(": ") + rows.fieldByName(QStringLiteral("cboCert")).asString(), this);
    });
    bottom->addWidget(btnDocuments);
    const auto deleteQuestion = [this] {
        const DataSet &rows = *m_data->ADOQueryCertifications;
        const CertFileStore store(m_context.dm().ADOConnection(), m_context.clock());
        return CertFileStore::deleteQuestion(
            store.countFor(CertFileOwner::cert(rows.fieldByName(QStringLiteral("MedicNum")).asString(),
                                               rows.value(QStringLiteral("CertID")).toLongLong())));
    };
    wwDBNavigator1->setDeleteQuestion(deleteQuestion);
    wwDBGridCertifications->setDeleteQuestion(deleteQuestion);
    bottom->addWidget(Button1);
    outer->addLayout(bottom);

    StatusBar1 = named(new QStatusBar(this), "StatusBar1", QStringLiteral("Status"));
    StatusBar1->setSizeGripEnabled(false);
    outer->addWidget(StatusBar1);
}

void TfrmMedic_Cert::bindControls()
{
    DataSet *certifications = m_data->ADOQueryCertifications;
    DBGrid *grid = wwDBGridCertifications;
    grid->setDataSet(certifications, {{QStringLiteral("cboCert"), QStringLiteral("Cert"), 10},
                                      {QStringLiteral("Expires"), QStringLiteral("Expires"), 12},
                                      {QStringLiteral("Issued"), QStringLiteral("Issued"), 12},
                                      {QStringLiteral("Instructor"), QStringLiteral("Instr"), 4, true},
                                      {QStringLiteral("CertNum"), QStringLiteral("Cert Number"), 22}});
    grid->setTitleColors(Qt::yellow, Qt::blue);
    grid->setTitleAlignment(Qt::AlignCenter);
    grid->setCheckBoxSingleClick(true);
    grid->setColumnLookupStyle(QStringLiteral("cboCert"), DBLookupCombo::Style::Typed);
    grid->setColumnNotInList(QStringLiteral("cboCert"), [this](const QString &name) { return certNotInList(name); });
    grid->setKeyHook([grid, certifications](QKeyEvent &event) {
        if (event.type() != QEvent::KeyPress)
            return false;
        // A medic without certifications has no row to type into: the first key typed starts one.
        const bool typed = !event.text().isEmpty() && event.text().at(0).isPrint()
                           && !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if ((typed || isEnter(event)) && certifications->isActive() && certifications->isEmpty()
            && !certifications->isEditing() && !grid->isEditorOpen()) {
            if (!certifications->insert() || !certifications->isEditing())
                return true;
            if (typed) {
                grid->QAbstractItemView::edit(grid->currentIndex());
                QKeyEvent again(QEvent::KeyPress, event.key(), event.modifiers(), event.text());
                if (QWidget *editor = QApplication::focusWidget(); grid->isEditorOpen() && editor && editor != grid)
                    QApplication::sendEvent(editor, &again);
            }
            return true;
        }
        if (!isEnter(event) || event.modifiers() != Qt::NoModifier)
            return false;
        // Enter moves on like Tab, through the cell editor's own checks.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QWidget *focus = QApplication::focusWidget();
        QApplication::sendEvent(focus && grid->isAncestorOf(focus) ? focus : grid, &tab);
        return true;
    });
    grid->setMinimumHeight(grid->verticalHeader()->defaultSectionSize() * 10);

    wwDBNavigator1->setDataSet(certifications);
    DataEntry::setupNavigator(wwDBNavigator1);
    wwDBNavigator1->setVisibleButtons(
        {DBNavigator::Button::Insert, DBNavigator::Button::Delete, DBNavigator::Button::Cancel});
    wwDBNavigator1->setFixedWidth(3 * 36 + 8);

    connect(Button1, &QPushButton::clicked, this, &TfrmMedic_Cert::Button1Click);
    connect(btnEarlierCycles, &QPushButton::clicked, this, &TfrmMedic_Cert::btnEarlierCyclesClick);
}

void TfrmMedic_Cert::wireCertifications()
{
    DataSet *certifications = m_data->ADOQueryCertifications;
    certifications->setBeforePost([this](DataSet &) { return certificationsBeforePost(); });
    connect(certifications, &DataSet::postError, this, &TfrmMedic_Cert::certificationsPostError);
    connect(certifications, &DataSet::dataChanged, this, &TfrmMedic_Cert::fieldChanged);
    connect(certifications, &DataSet::afterScroll, this, &TfrmMedic_Cert::showCounter);
    connect(certifications, &DataSet::afterDelete, this, &TfrmMedic_Cert::showCounter);
    connect(certifications, &DataSet::afterPost, this, [this] {
        showCounter();
        m_data->ADOQueryCertifications->requery();
    });
    connect(certifications, &DataSet::afterInsert, this,
            [this] { wwDBGridCertifications->selectField(QStringLiteral("cboCert")); });
    connect(certifications, &DataSet::deleteError, this, [this](const DbError &error) {
        m_context.dm().setLastProviderError(error);
        m_context.boxes().error(MedicRules::databaseErrorReport(error));
    });
}

void TfrmMedic_Cert::showEvent(QShowEvent *event)
{
    // Sized before the dialog centres itself over the main window.
    if (m_shown) {
        QDialog::showEvent(event);
        return;
    }
    m_shown = true;
    if (!m_data->open())
        m_context.boxes().error(MedicRules::databaseErrorReport(m_data->lastError()));
    showMedic();
    showCounter();
    // Wide enough for every column (the dates' widths are known once the rows are) without scrolling sideways.
    DBGrid *grid = wwDBGridCertifications;
    grid->setMinimumWidth(grid->horizontalHeader()->length() + grid->verticalHeader()->sizeHint().width()
                          + grid->verticalScrollBar()->sizeHint().width() + 2 * grid->frameWidth());
    setFixedSize(sizeHint());
    QDialog::showEvent(event);
    wwDBGridCertifications->setFocus(Qt::OtherFocusReason);
}

void TfrmMedic_Cert::showMedic()
{
    const DataSet *medic = m_medicWindow.currentMedic();
    const QString last = medic->fieldByName(QStringLiteral("LASTNAME")).asString();
    const QString first = medic->fieldByName(QStringLiteral("FIRSTNAME")).asString();
    lblName->setText(last.isEmpty() || first.isEmpty() ? last + first : last + QStringLiteral(", ") + first);
    lblMedicNum->setText(QStringLiteral("Medic #: ") + medic->fieldByName(QStringLiteral("MedicNum")).asString());
    // Labels that show information keep their text as their name.
    lblName->setAccessibleName(lblName->text());
    lblMedicNum->setAccessibleName(lblMedicNum->text());
}

void TfrmMedic_Cert::showCounter()
{
    DataEntry::showRecordCounter(StatusBar1, *m_data->ADOQueryCertifications);
}

// --- Date proposals -------------------------------------------------------------

void TfrmMedic_Cert::fieldChanged(Field *field)
{
    DataSet *certifications = m_data->ADOQueryCertifications;
    if (!field || m_checking || !certifications->isEditing() || field->isNull())
        return;
    const bool issued = field->name().compare(QStringLiteral("Issued"), Qt::CaseInsensitive) == 0;
    const bool expires = field->name().compare(QStringLiteral("Expires"), Qt::CaseInsensitive) == 0;
    // Only a change typed into that very column proposes anything; the proposal's own change does not.
    if ((!issued && !expires)
        || wwDBGridCertifications->currentFieldName().compare(field->name(), Qt::CaseInsensitive) != 0)
        return;
    const std::optional<int> cycle = m_data->renewalCycle(certifications->value(QStringLiteral("CertID")));
    if (!cycle)
        return;
    const QDateTime value = field->value().toDateTime();
    if (!value.isValid())
        return;
    if (value.time() != QTime(0, 0)) {
        field->setValue(midnight(value.date()));
        return;
    }
    const bool savedRow = certifications->state() == DataSet::State::Edit;
    Field &other = certifications->fieldByName(issued ? QStringLiteral("Expires") : QStringLiteral("Issued"));
    const CertDates::Proposal proposal
        = issued ? CertDates::afterIssuedChanged(value.date(), dateOf(other), savedRow, *cycle)
                 : CertDates::afterExpiresChanged(value.date(), dateOf(other), savedRow, *cycle);
    switch (proposal.kind) {
    case CertDates::Proposal::Kind::Set:
        other.setValue(midnight(proposal.date));
        break;
    case CertDates::Proposal::Kind::Ask:
        if (m_context.boxes().confirm(proposal.question))
            other.setValue(midnight(proposal.date));
        break;
    case CertDates::Proposal::Kind::None:
        break;
    }
}

// --- Saving ---------------------------------------------------------------------

bool TfrmMedic_Cert::certificationsBeforePost()
{
    DataSet *certifications = m_data->ADOQueryCertifications;
    CertDates::SaveInput input;
    input.certText = certifications->fieldByName(QStringLiteral("cboCert")).asString();
    input.issued = dateOf(certifications->fieldByName(QStringLiteral("Issued")));
    input.expires = dateOf(certifications->fieldByName(QStringLiteral("Expires")));
    input.cycleOfNamedType = m_data->renewalCycleOfName(input.certText);
    const CertDates::SaveCheck check = CertDates::checkBeforeSave(input);
    if (check.expiresToSet) {
        // The grid may stand on "Expires": this is no typed change to propose from.
        m_checking = true;
        certifications->fieldByName(QStringLiteral("Expires")).setValue(midnight(*check.expiresToSet));
        m_checking = false;
    }
    if (!check.refused())
        return true;
    m_context.boxes().inform(check.messages.join(QStringLiteral("\r\n")));
    switch (check.focus) {
    case CertDates::SaveCheck::Focus::Cert:
        wwDBGridCertifications->selectField(QStringLiteral("cboCert"));
        break;
    case CertDates::SaveCheck::Focus::Issued:
        wwDBGridCertifications->selectField(QStringLiteral("Issued"));
        break;
    case CertDates::SaveCheck::Focus::Expires:
        wwDBGridCertifications->selectField(QStringLiteral("Expires"));
        break;
    case CertDates::SaveCheck::Focus::None:
        break;
    }
    return false;
}

void TfrmMedic_Cert::certificationsPostError(const DbError &error)
{
    m_context.dm().setLastProviderError(error);
    const DbError provider = m_context.dm().lastProviderError();
    if (provider.sqlState == DbError::DuplicateKey) {
        m_context.boxes().inform(QStringLiteral("Duplicate certificate entry. You should change certificate name or "
                                                "discard changes and edit existing record."));
        wwDBGridCertifications->selectField(QStringLiteral("cboCert"));
        return;
    }
    m_context.boxes().error(MedicRules::databaseErrorReport(provider));
}

std::optional<QVariant> TfrmMedic_Cert::certNotInList(const QString &name)
{
    DataSet *certifications = m_data->ADOQueryCertifications;
    if (!certifications->isEditing()) {
        if (certifications->isEmpty())
            certifications->insert();
        else
            certifications->edit();
        if (!certifications->isEditing())
            return std::nullopt;
    }
    const QString quoted = QLatin1Char('"') + name + QLatin1Char('"');
    if (!m_context.boxes().confirm(QStringLiteral("Cert ") + quoted + QStringLiteral(" is not in the list!\r\n")
                                   + QStringLiteral("Would you like to add ") + quoted
                                   + QStringLiteral(" to the list?")))
        return std::nullopt;
    TfrmCerts dialog(m_context, this);
    dialog.addNewCert(name);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QVariant certId = dialog.currentCertId();
    if (!m_data->requeryCerts(certId))
        return std::nullopt;
    return certId;
}

// --- Closing --------------------------------------------------------------------

void TfrmMedic_Cert::btnEarlierCyclesClick()
{
    const auto cert = TfrmCertCycles::current(*m_data->ADOQueryCertifications, *m_medicWindow.currentMedic());
    if (cert.certId == 0)
        return;
    TfrmCertCycles cycles(m_context, m_context.dm().ADOConnection(), cert, this);
    if (cycles.load())
        cycles.exec();
}

void TfrmMedic_Cert::Button1Click()
{
    if (!DataEntry::commitFocusedEntry() || !m_data->ADOQueryCertifications->checkBrowseMode())
        return;
    m_medicWindow.requeryCerts();
    m_closing = true;
    accept();
}

void TfrmMedic_Cert::closeEvent(QCloseEvent *event)
{
    if (m_closing) {
        QDialog::closeEvent(event);
        return;
    }
    // Closed by the window system: the same as Close.
    event->ignore();
    Button1Click();
}

void TfrmMedic_Cert::keyPressEvent(QKeyEvent *event)
{
    // Esc is the grid's (it abandons the row's changes); it does not close the editor.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    if (isEnter(*event) && focusWidget() == Button1) {
        Button1->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

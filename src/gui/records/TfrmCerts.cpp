#include "gui/records/TfrmCerts.h"

#include "core/common/AppContext.h"
#include "core/common/MessageBoxes.h"
#include "core/common/Switchboard.h"
#include "core/data/DataRules.h"
#include "core/data/DataSet.h"
#include "core/data/Field.h"
#include "core/data/TDM.h"
#include "core/records/CertsData.h"
#include "gui/data/DBCheckBox.h"
#include "gui/data/DBEdit.h"
#include "gui/data/DBGrid.h"
#include "gui/data/DBLookupCombo.h"
#include "gui/data/DBNavigator.h"
#include "gui/data/DataEntry.h"
#include "gui/records/MedicLayout.h"
#include "gui/records/TfrmMedic.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

using MedicLayout::labelFor;
using MedicLayout::named;

namespace {

const QString closeQuestion = QStringLiteral("Would you like to save changes to the record you have just edited?");

bool isEnter(const QKeyEvent &event)
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

} // namespace

TfrmCerts::TfrmCerts(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_data(new CertsData(context.dm(), this))
{
    setObjectName(QStringLiteral("frmCerts"));
    setWindowTitle(QStringLiteral("Certs"));
    setAccessibleName(QStringLiteral("Certs"));
    buildUi();
    bindControls();
    wireCerts();
}

TfrmCerts::~TfrmCerts() = default;

// --- Layout -------------------------------------------------------------------

void TfrmCerts::buildUi()
{
    setFixedSize(503, 397);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 0);
    outer->setSpacing(4);

    PageControl1 = named(new QTabWidget(this), "PageControl1", QStringLiteral("Pages"));
    PageControl1->addTab(buildFormView(), QStringLiteral("Form View"));
    wwDBGrid1 = named(new DBGrid(m_context.boxes(), PageControl1), "wwDBGrid1", QStringLiteral("Certification types"));
    PageControl1->addTab(wwDBGrid1, QStringLiteral("Datasheet View"));
    outer->addWidget(PageControl1, 1);

    wwDBNavigator1 = named(new DBNavigator(m_context.boxes(), this), "wwDBNavigator1",
                           QStringLiteral("Certification types navigator"));
    outer->addWidget(wwDBNavigator1);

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

    const QList<QWidget *> order{wwDBEditCertName, wwDBEditCertFull, wwDBEditRenewalCycle,
                                 wwDBLookupCombo2, wwDBEditReminder, wwCheckBoxRequired,
                                 Button1,          Button2};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

QWidget *TfrmCerts::buildFormView()
{
    auto *page = new QWidget(this);
    auto *form = new QGridLayout(page);
    form->setContentsMargins(8, 8, 8, 8);
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(6);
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
    form->setColumnStretch(1, 1);
    form->setRowStretch(row, 1);
    // The full name takes the width its 50 characters need.
    wwDBEditCertFull->setMinimumWidth(wwDBEditCertFull->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 40);
    return page;
}

void TfrmCerts::bindControls()
{
    DataSet *certs = m_data->ADOQueryCerts;
    const QList<std::pair<DBEdit *, const char *>> edits{{wwDBEditCertName, "CertName"},
                                                         {wwDBEditCertFull, "CertFull"},
                                                         {wwDBEditRenewalCycle, "RenewalCycle"},
                                                         {wwDBEditReminder, "reminder"}};
    auto *enterAsTab = new DataEntry::EnterAsTab(*certs, this);
    for (const auto &[edit, field] : edits) {
        edit->bind(certs, QString::fromLatin1(field));
        enterAsTab->install(edit);
    }
    wwDBLookupCombo2->setList(m_data->ADOQueryEqList, QStringLiteral("CertID"), {{QStringLiteral("CertName"), 25}});
    wwDBLookupCombo2->bind(certs, QStringLiteral("cboEq"));
    wwCheckBoxRequired->bind(certs, QStringLiteral("Required"));
    enterAsTab->install({wwDBLookupCombo2, wwCheckBoxRequired});

    // The columns are sized in characters of a compact font, so all six fit the window.
    QFont compact = wwDBGrid1->font();
    compact.setPointSizeF(compact.pointSizeF() * 0.85);
    wwDBGrid1->setFont(compact);
    wwDBGrid1->setDataSet(certs, {{QStringLiteral("CertName"), QStringLiteral("Cert Name"), 9},
                                  {QStringLiteral("CertFull"), QStringLiteral("Cert Full Description"), 29},
                                  {QStringLiteral("RenewalCycle"), QStringLiteral("Renewal\nCycle [Y]"), 8},
                                  {QStringLiteral("Required"), QStringLiteral("Required"), 7, true},
                                  {QStringLiteral("cboEq"), QStringLiteral("Equivalent"), 8},
                                  {QStringLiteral("reminder"), QStringLiteral("Reminder\n[D]"), 8}});
    wwDBGrid1->setTitleColors(Qt::yellow, Qt::blue);
    wwDBGrid1->setTitleAlignment(Qt::AlignCenter);
    wwDBGrid1->setCheckBoxSingleClick(true);
    wwDBGrid1->setKeyHook([this](QKeyEvent &event) {
        if (event.type() == QEvent::KeyPress && isEnter(event))
            m_saveRefused = false;
        return false;
    });
    // After the last column the grid goes back to the first, unless a refused save sent it to the missing field.
    wwDBGrid1->setEnterConvention([this] {
        if (m_saveRefused || !wwDBGrid1->dataModel())
            return;
        wwDBGrid1->setCurrentIndex(wwDBGrid1->dataModel()->index(qMax(0, m_data->ADOQueryCerts->recNo() - 1), 0));
    });

    wwDBNavigator1->setDataSet(certs);
    DataEntry::setupNavigator(wwDBNavigator1);
    for (DBNavigator::Button button : {DBNavigator::Button::Insert, DBNavigator::Button::Edit})
        wwDBNavigator1->setBeforeAction(button, [this] {
            m_navigatorInitiated = true;
            return true;
        });

    DataEntry::installViewKeys(this, PageControl1);
    m_enterOnClose
        = new DataEntry::EnterReleasedOnClose(Button1, *certs, m_context.boxes(), [this] { focusFirstField(); });
    connect(Button1, &QPushButton::clicked, this, &TfrmCerts::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmCerts::Button2Click);
}

void TfrmCerts::wireCerts()
{
    DataSet *certs = m_data->ADOQueryCerts;
    connect(certs, &DataSet::stateChanged, this, &TfrmCerts::certsStateChanged);
    certs->setBeforePost([this](DataSet &) { return certsBeforePost(); });
    certs->setBeforeDelete([this](DataSet &) { return certsBeforeDelete(); });
    connect(certs, &DataSet::afterPost, this, &TfrmCerts::certsAfterPost);
    connect(certs, &DataSet::afterDelete, this, &TfrmCerts::certsAfterDelete);
    connect(certs, &DataSet::afterScroll, this, &TfrmCerts::showCounter);
    connect(certs, &DataSet::postError, this, &TfrmCerts::certsPostError);
    connect(certs, &DataSet::deleteError, this, [this](const DbError &error) {
        m_context.dm().setLastProviderError(error);
        m_context.boxes().error(error.description);
    });
    connect(certs, &DataSet::afterInsert, this, [this] {
        if (!m_addNew)
            focusFirstField();
    });
}

// --- Showing and placement ----------------------------------------------------

void TfrmCerts::showEvent(QShowEvent *event)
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

void TfrmCerts::placeInMainWindow()
{
    auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!frame)
        return;
    // Closed with its own button only.
    frame->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    frame->show();
    const QMargins border = frame->contentsMargins();
    frame->setFixedSize(width() + border.left() + border.right(), height() + border.top() + border.bottom());
    if (QMdiArea *area = frame->mdiArea()) {
        const QSize client = area->viewport()->size();
        frame->move(qMax(0, (client.width() - frame->width()) / 2), qMax(0, (client.height() - frame->height()) / 2));
    }
    DataEntry::keepInClientArea(frame);
    connect(frame, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
        // Activated: the first field, unless the click that activated it chose another one.
        const QWidget *focus = QApplication::focusWidget();
        if (!(before & Qt::WindowActive) && (now & Qt::WindowActive)
            && (!focus || focus == this || !isAncestorOf(focus)))
            focusFirstField();
    });
}

void TfrmCerts::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The window itself was given the focus (brought to the front): its first field takes it.
    focusFirstField();
}

void TfrmCerts::focusFirstField()
{
    if (!isVisible())
        return;
    if (PageControl1->currentWidget() == wwDBGrid1) {
        wwDBGrid1->selectField(QStringLiteral("CertName"));
        return;
    }
    if (!DataEntry::focusField(wwDBEditCertName))
        DataEntry::focusField(wwDBEditCertFull);
}

void TfrmCerts::focusField(const QString &fieldName)
{
    if (PageControl1->currentWidget() == wwDBGrid1) {
        wwDBGrid1->selectField(fieldName.compare(QStringLiteral("equivalent"), Qt::CaseInsensitive) == 0
                                   ? QStringLiteral("cboEq")
                                   : fieldName);
        return;
    }
    const QList<std::pair<const char *, QWidget *>> controls{
        {"CertName", wwDBEditCertName},   {"CertFull", wwDBEditCertFull}, {"RenewalCycle", wwDBEditRenewalCycle},
        {"equivalent", wwDBLookupCombo2}, {"cboEq", wwDBLookupCombo2},    {"reminder", wwDBEditReminder},
        {"Required", wwCheckBoxRequired}};
    for (const auto &[name, control] : controls)
        if (fieldName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            DataEntry::focusField(control);
}

// --- The types ------------------------------------------------------------------

void TfrmCerts::certsStateChanged()
{
    // The add-new dialog has no navigator and asks nothing.
    if (!m_addNew)
        DataEntry::confirmEditInsert(m_context.boxes(), *m_data->ADOQueryCerts, m_navigatorInitiated,
                                     QStringLiteral("certification"));
}

bool TfrmCerts::certsBeforePost()
{
    DataSet *certs = m_data->ADOQueryCerts;
    bool missing = false;
    QString labels;
    QString first;
    for (const QString &name : CertsData::mandatoryFields())
        DataRules::checkMandatory(certs->fieldByName(name), missing, labels, first);
    if (!missing)
        return true;
    m_saveRefused = true;
    m_context.boxes().inform(DataRules::mandatoryMessage(labels));
    focusField(first);
    return false;
}

bool TfrmCerts::certsBeforeDelete()
{
    DataSet *certs = m_data->ADOQueryCerts;
    const int holders = m_data->holderCount(certs->value(QStringLiteral("CertID")));
    if (holders < 0) {
        m_context.boxes().error(m_data->lastError().description);
        return false;
    }
    return holders == 0
           || m_context.boxes().confirm(
               CertsData::deleteQuestion(holders, certs->fieldByName(QStringLiteral("CertName")).asString()));
}

void TfrmCerts::certsAfterPost()
{
    showCounter();
    if (!m_data->requeryEqList())
        m_context.boxes().error(m_data->lastError().description);
    refreshMedicWindow();
}

void TfrmCerts::certsAfterDelete()
{
    showCounter();
    if (!m_data->requeryEqList())
        m_context.boxes().error(m_data->lastError().description);
    refreshMedicWindow();
}

void TfrmCerts::certsPostError(const DbError &error)
{
    m_context.dm().setLastProviderError(error);
    m_context.boxes().error(error.description);
}

void TfrmCerts::showCounter()
{
    DataEntry::showRecordCounter(StatusBar1, *m_data->ADOQueryCerts);
}

TfrmMedic *TfrmCerts::medicWindow() const
{
    return qobject_cast<TfrmMedic *>(m_context.switchboard().instance(Switchboard::Window::Medic));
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
    m_addNew = true;
    hide();
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    PageControl1->removeTab(PageControl1->indexOf(wwDBGrid1));
    Button1->setText(QStringLiteral("&Ok"));
    Button1->setAccessibleName(QStringLiteral("Ok"));
    Button1->setFocusPolicy(Qt::StrongFocus);
    // Enter on "&Ok" presses it, as in a dialog.
    Button1->setAutoDefault(true);
    Button2->show();
    wwDBNavigator1->hide();
    m_enterOnClose->setActive(false);
    wwDBEditCertName->setEnabled(false);
    if (!m_data->open()) {
        m_context.boxes().error(m_data->lastError().description);
        return;
    }
    DataSet *certs = m_data->ADOQueryCerts;
    if (certs->insert())
        certs->fieldByName(QStringLiteral("CertName")).setValue(name);
}

int TfrmCerts::exec()
{
    if (!m_addNew)
        return QDialog::Rejected;
    m_closing = false;
    return m_addNewLoop.exec(*this);
}

void TfrmCerts::finish(int result)
{
    m_closing = true;
    m_addNewLoop.finish(*this, result);
}

// --- Buttons and keys -------------------------------------------------------------

void TfrmCerts::Button1Click()
{
    DataSet *certs = m_data->ADOQueryCerts;
    if (!DataEntry::commitFocusedEntry())
        return;
    if (m_addNew) {
        if (certs->state() == DataSet::State::Insert && !certs->post())
            return;
        refreshMedicWindow();
        finish(QDialog::Accepted);
        return;
    }
    if (!DataEntry::askSaveChanges(m_context.boxes(), *certs, closeQuestion))
        return;
    refreshMedicWindow();
    m_closing = true;
    close();
}

void TfrmCerts::Button2Click()
{
    if (!m_addNew || !m_context.boxes().confirm(QStringLiteral("Would you like to discard changes?")))
        return;
    m_data->ADOQueryCerts->cancel();
    finish(QDialog::Rejected);
}

void TfrmCerts::keyPressEvent(QKeyEvent *event)
{
    if (m_addNew && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        Button2Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmCerts::closeEvent(QCloseEvent *event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    event->ignore();
    if (m_addNew) {
        // Closed by the window system: the same as Cancel.
        Button2Click();
        return;
    }
    // Closed by the program (the main window closing): unsaved work is asked for.
    if (DataEntry::commitFocusedEntry()
        && DataEntry::askSaveChanges(m_context.boxes(), *m_data->ADOQueryCerts, closeQuestion))
        event->accept();
}

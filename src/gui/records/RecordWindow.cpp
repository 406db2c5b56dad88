#include "gui/records/RecordWindow.h"

#include "core/common/AppContext.h"
#include "core/common/MessageBoxes.h"
#include "core/common/Switchboard.h"
#include "core/data/DataRules.h"
#include "core/data/DataSet.h"
#include "core/data/Field.h"
#include "core/data/TDM.h"
#include "gui/common/AccessibleRoles.h"
#include "gui/common/MdiPlacement.h"
#include "gui/common/WindowHelp.h"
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
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

using MedicLayout::named;

namespace {

const QString closeQuestion = QStringLiteral("Would you like to save changes to the record you have just edited?");

} // namespace

RecordWindow::RecordWindow(AppContext &context, const char *objectName, const QString &title, const QString &noun,
                           QWidget *parent)
    : QWidget(parent), m_context(context), m_noun(noun)
{
    // As an add-new dialog it is a top level of its own, a window to a screen reader.
    AccessibleRoles::install();
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(title);
    setAccessibleName(title);
}

RecordWindow::~RecordWindow() = default;

// --- Layout and binding -------------------------------------------------------

void RecordWindow::buildFrame(const QMargins &margins, const char *gridName, const QString &rows)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(margins);
    outer->setSpacing(4);

    PageControl1 = named(new QTabWidget(this), "PageControl1", QStringLiteral("Pages"));
    PageControl1->addTab(buildFormView(), QStringLiteral("Form View"));
    m_datasheet = named(new DBGrid(m_context.boxes(), PageControl1), gridName, rows);
    PageControl1->addTab(m_datasheet, QStringLiteral("Datasheet View"));
    outer->addWidget(PageControl1, 1);

    wwDBNavigator1
        = named(new DBNavigator(m_context.boxes(), this), "wwDBNavigator1", rows + QStringLiteral(" navigator"));
    placeNavigator(*outer);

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

    QList<QWidget *> order = formFields();
    order << wwDBNavigator1->tabStops() << Button1 << Button2;
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

QGridLayout *RecordWindow::newFormPage(const QMargins &margins, int rowSpacing)
{
    auto *page = new QWidget(this);
    auto *form = new QGridLayout(page);
    form->setContentsMargins(margins);
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(rowSpacing);
    return form;
}

void RecordWindow::placeNavigator(QVBoxLayout &outer)
{
    outer.addWidget(wwDBNavigator1);
}

void RecordWindow::bindEdits(const QList<std::pair<DBEdit *, const char *>> &edits)
{
    for (const auto &[edit, field] : edits)
        edit->bind(&records(), QString::fromLatin1(field));
}

void RecordWindow::bindFrame()
{
    DataSet &rows = records();
    auto *enterAsTab = new DataEntry::EnterAsTab(rows, this);
    enterAsTab->install(formFields());

    wwDBNavigator1->setDataSet(&rows);
    DataEntry::setupNavigator(wwDBNavigator1);
    for (DBNavigator::Button button : {DBNavigator::Button::Insert, DBNavigator::Button::Edit})
        wwDBNavigator1->setBeforeAction(button, [this] {
            m_navigatorInitiated = true;
            return true;
        });

    DataEntry::installViewKeys(this, PageControl1);
    m_enterOnClose
        = new DataEntry::EnterReleasedOnClose(Button1, rows, m_context.boxes(), [this] { focusFirstField(); });
    connect(Button1, &QPushButton::clicked, this, &RecordWindow::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &RecordWindow::Button2Click);
    wireRecords();
}

void RecordWindow::wireRecords()
{
    DataSet *rows = &records();
    connect(rows, &DataSet::stateChanged, this, &RecordWindow::stateChanged);
    rows->setBeforePost([this](DataSet &) { return typedTextsFit() && beforePost(); });
    rows->setBeforeDelete([this](DataSet &) { return beforeDelete(); });
    connect(rows, &DataSet::afterPost, this, &RecordWindow::afterPost);
    connect(rows, &DataSet::afterDelete, this, &RecordWindow::afterDelete);
    connect(rows, &DataSet::afterScroll, this, &RecordWindow::showCounter);
    connect(rows, &DataSet::postError, this, &RecordWindow::refused);
    connect(rows, &DataSet::deleteError, this, &RecordWindow::refused);
    connect(rows, &DataSet::afterInsert, this, &RecordWindow::afterInsert);
}

void RecordWindow::afterInsert()
{
    if (!m_addNew)
        focusFirstField();
}

// --- Showing and placement ----------------------------------------------------

bool RecordWindow::openReported()
{
    if (m_openData())
        return true;
    m_context.boxes().error(dataError());
    return false;
}

void RecordWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_navigatorInitiated = false;
    openReported();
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

void RecordWindow::placeInMainWindow()
{
    auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!frame)
        return;
    // Fixed border, closed with its own button only.
    frame->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    frame->show();
    fitToPage();
    MdiPlacement::centreInClientArea(*frame);
    DataEntry::keepInClientArea(frame);
    connect(frame, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
        // Activated: the first field, unless the click that activated it chose another one.
        const QWidget *focus = QApplication::focusWidget();
        if (!(before & Qt::WindowActive) && (now & Qt::WindowActive)
            && (!focus || focus == this || !isAncestorOf(focus)))
            focusFirstField();
    });
}

void RecordWindow::fitToPage()
{
    fitFrameTo(size());
}

void RecordWindow::fitFrameTo(QSize size)
{
    auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!frame)
        return;
    const QMargins border = frame->contentsMargins();
    frame->setFixedSize(size.width() + border.left() + border.right(), size.height() + border.top() + border.bottom());
}

void RecordWindow::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The window itself was given the focus (brought to the front): its first field takes it.
    focusFirstField();
}

bool RecordWindow::isDatasheet() const
{
    return PageControl1->currentWidget() == m_datasheet;
}

bool RecordWindow::selectInDatasheet(const QString &fieldName)
{
    if (!isDatasheet())
        return false;
    m_datasheet->selectField(fieldName);
    return true;
}

// --- The rows -------------------------------------------------------------------

void RecordWindow::stateChanged()
{
    // The add-new dialog has no navigator and asks nothing.
    if (!m_addNew)
        DataEntry::confirmEditInsert(m_context.boxes(), records(), m_navigatorInitiated, m_noun);
}

bool RecordWindow::mandatoryFilled(const QStringList &fields)
{
    bool missing = false;
    QString labels;
    QString first;
    for (const QString &name : fields)
        DataRules::checkMandatory(records().fieldByName(name), missing, labels, first);
    if (!missing)
        return true;
    m_context.boxes().inform(DataRules::mandatoryMessage(labels));
    focusField(first);
    return false;
}

bool RecordWindow::typedTextsFit()
{
    // A refused entry stays in its field; a page change moves the focus on without taking it back, so the save
    // checks what was typed, as the entry would have.
    for (DBEdit *edit : findChildren<DBEdit *>()) {
        const Field *field = edit->field();
        if (!field || !field->isModified() || edit->fitsMask())
            continue;
        m_context.boxes().error(edit->maskMessage());
        focusField(field->name());
        return false;
    }
    return true;
}

bool RecordWindow::confirmDelete(int linked, const QString &question)
{
    if (linked < 0) {
        m_context.boxes().error(dataError());
        return false;
    }
    return linked == 0 || m_context.boxes().confirm(question);
}

void RecordWindow::refused(const DbError &error)
{
    m_context.dm().setLastProviderError(error);
    m_context.boxes().error(error.description);
}

void RecordWindow::showCounter()
{
    DataEntry::showRecordCounter(StatusBar1, records());
}

TfrmMedic *RecordWindow::medicWindow() const
{
    return qobject_cast<TfrmMedic *>(m_context.switchboard().instance(Switchboard::Window::Medic));
}

// --- Add-new mode ---------------------------------------------------------------

void RecordWindow::startAddNew(DBEdit *keyEdit, const QString &keyField, const QString &key, int helpContext)
{
    m_addNew = true;
    WindowHelp::setContext(this, helpContext);
    hide();
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    PageControl1->removeTab(PageControl1->indexOf(m_datasheet));
    Button1->setText(QStringLiteral("&Ok"));
    Button1->setAccessibleName(QStringLiteral("Ok"));
    Button1->setFocusPolicy(Qt::StrongFocus);
    // Enter on "&Ok" presses it, as in a dialog.
    Button1->setAutoDefault(true);
    Button2->show();
    wwDBNavigator1->hide();
    m_enterOnClose->setActive(false);
    keyEdit->setEnabled(false);
    fitToPage();
    if (!openReported())
        return;
    if (records().insert())
        records().fieldByName(keyField).setValue(key);
}

int RecordWindow::exec()
{
    if (!m_addNew)
        return QDialog::Rejected;
    m_closing = false;
    return m_addNewLoop.exec(*this);
}

void RecordWindow::finish(int result)
{
    m_closing = true;
    m_addNewLoop.finish(*this, result);
}

// --- Buttons and keys -------------------------------------------------------------

void RecordWindow::Button1Click()
{
    if (!DataEntry::commitFocusedEntry())
        return;
    if (m_addNew) {
        if (records().state() == DataSet::State::Insert && !records().post())
            return;
        closingSaved();
        finish(QDialog::Accepted);
        return;
    }
    if (!DataEntry::askSaveChanges(m_context.boxes(), records(), closeQuestion))
        return;
    closingSaved();
    m_closing = true;
    close();
}

void RecordWindow::Button2Click()
{
    if (!m_addNew || !m_context.boxes().confirm(QStringLiteral("Would you like to discard changes?")))
        return;
    records().cancel();
    finish(QDialog::Rejected);
}

void RecordWindow::keyPressEvent(QKeyEvent *event)
{
    if (m_addNew && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        Button2Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void RecordWindow::closeEvent(QCloseEvent *event)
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
    if (DataEntry::commitFocusedEntry() && DataEntry::askSaveChanges(m_context.boxes(), records(), closeQuestion))
        event->accept();
}

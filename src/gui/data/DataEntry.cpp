#include "gui/data/DataEntry.h"

#include "core/common/Dates.h"
#include "core/common/MessageBoxes.h"
#include "core/data/DataSet.h"
#include "core/data/Field.h"
#include "gui/data/DBEdit.h"
#include "gui/data/DBGrid.h"
#include "gui/data/DBLookupCombo.h"
#include "gui/data/DBNavigator.h"
#include "gui/data/DBRichEdit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMoveEvent>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

namespace DataEntry {

namespace {

const QString counterName = QStringLiteral("recordCounter");

bool isEnter(const QKeyEvent &event)
{
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
           && !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
}

// Keeps an MDI child inside its area on every move.
class ClientAreaKeeper : public QObject
{
public:
    explicit ClientAreaKeeper(QMdiSubWindow *window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window || event->type() != QEvent::Move || m_moving || !m_window->parentWidget())
            return false;
        const auto &move = static_cast<QMoveEvent &>(*event);
        if (move.pos() == move.oldPos())
            return false;
        const QRect placed = keepInClientArea(m_window->geometry(), m_window->parentWidget()->size());
        if (placed.topLeft() != m_window->pos()) {
            m_moving = true;
            m_window->move(placed.topLeft());
            m_moving = false;
        }
        return false;
    }

private:
    QMdiSubWindow *m_window;
    bool m_moving = false;
};

} // namespace

QString recordCounterText(const DataSet &dataSet)
{
    return QStringLiteral("Record %1 of %2 ").arg(dataSet.recNo()).arg(dataSet.recordCount());
}

void showRecordCounter(QStatusBar *statusBar, const DataSet &dataSet)
{
    if (!statusBar)
        return;
    auto *panel = statusBar->findChild<QLabel *>(counterName, Qt::FindDirectChildrenOnly);
    if (!panel) {
        // Found by its object name; a screen reader reads the counter itself, so it gets no accessible name.
        panel = new QLabel(statusBar);
        panel->setObjectName(counterName);
        statusBar->insertWidget(0, panel);
    }
    panel->setText(recordCounterText(dataSet));
}

void setupNavigator(DBNavigator *navigator)
{
    if (!navigator)
        return;
    for (int i = 0; i < DBNavigator::ButtonCount; ++i) {
        const auto b = DBNavigator::Button(i);
        QToolButton *button = navigator->button(b);
        button->setText(DBNavigator::caption(b));
        button->setToolTip(DBNavigator::toolTipOf(b));
        button->setFixedSize(36, 30);
        navigator->setButtonVisible(b, true);
    }
    navigator->setCaptionsShown(true);
    navigator->setFixedSize(400, 30);
    navigator->show();
}

bool askSaveChanges(MessageBoxes &boxes, DataSet &dataSet, const QString &question)
{
    if (!dataSet.isEditing() || !dataSet.isModified())
        return true;
    switch (boxes.ask(question)) {
    case MessageBoxes::Answer::Yes:
        // A refused save keeps the record; going on would lose it.
        return dataSet.post();
    case MessageBoxes::Answer::No:
        dataSet.cancel();
        return true;
    default:
        return false;
    }
}

bool confirmEditInsert(MessageBoxes &boxes, DataSet &dataSet, bool &navigatorFlag, const QString &noun)
{
    const DataSet::State state = dataSet.state();
    if (state != DataSet::State::Edit && state != DataSet::State::Insert)
        return true;
    if (navigatorFlag) {
        navigatorFlag = false;
        return true;
    }
    const QString question = state == DataSet::State::Edit
                                 ? QStringLiteral("Would you like to edit this %1?").arg(noun)
                                 : QStringLiteral("Would you like to insert a new %1?").arg(noun);
    if (boxes.confirm(question))
        return true;
    dataSet.cancel();
    return false;
}

namespace {

const Field *fieldOf(QWidget *control)
{
    if (auto *edit = qobject_cast<DBEdit *>(control))
        return edit->field();
    if (auto *combo = qobject_cast<DBLookupCombo *>(control))
        return combo->field();
    if (auto *rich = qobject_cast<DBRichEdit *>(control))
        return rich->field();
    return nullptr;
}

QString textOf(QWidget *control)
{
    if (auto *line = qobject_cast<QLineEdit *>(control))
        return line->text();
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->currentText();
    if (auto *text = qobject_cast<QTextEdit *>(control))
        return text->toPlainText();
    return QString();
}

} // namespace

void checkMandatory(QWidget *control, bool &missing, QString &labels, QWidget *&firstMissing)
{
    if (!control || !textOf(control).isEmpty())
        return;
    const Field *field = fieldOf(control);
    if (!labels.isEmpty())
        labels += QStringLiteral(", ");
    labels += field ? field->label() : control->accessibleName();
    missing = true;
    if (!firstMissing)
        firstMissing = control;
}

void nullIfEmpty(DBEdit &edit)
{
    Field *field = edit.field();
    if (field && field->isModified() && edit.text().isEmpty() && !field->isNull())
        field->clear();
}

QRect keepInClientArea(QRect newGeometry, QSize client)
{
    if (newGeometry.left() < 0)
        newGeometry.moveLeft(0);
    if (newGeometry.top() < 0)
        newGeometry.moveTop(0);
    if (newGeometry.left() + newGeometry.width() > client.width())
        newGeometry.moveLeft(client.width() - newGeometry.width());
    if (newGeometry.top() + newGeometry.height() > client.height())
        newGeometry.moveTop(client.height() - newGeometry.height());
    return newGeometry;
}

void keepInClientArea(QMdiSubWindow *window)
{
    static const char marker[] = "vantrelKeepsInClientArea";
    if (!window || window->property(marker).toBool())
        return;
    window->setProperty(marker, true);
    window->installEventFilter(new ClientAreaKeeper(window));
}

bool commitFocusedEntry()
{
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (auto *edit = qobject_cast<DBEdit *>(w))
            return edit->commit();
        if (auto *grid = qobject_cast<DBGrid *>(w))
            return grid->commitPendingEdit();
        if (auto *combo = qobject_cast<DBLookupCombo *>(w)) {
            // A lookup inside a grid is the grid's cell editor: the grid settles it.
            if (!qobject_cast<DBGrid *>(combo->parentWidget() ? combo->parentWidget()->parentWidget() : nullptr))
                return combo->acceptText();
        }
    }
    return true;
}

bool focusField(QWidget *control)
{
    if (!control || !control->isEnabled() || !control->isVisible() || control->focusPolicy() == Qt::NoFocus)
        return false;
    control->setFocus(Qt::OtherFocusReason);
    return true;
}

EnterAsTab::EnterAsTab(DataSet &dataSet, QObject *parent) : QObject(parent), m_dataSet(&dataSet) {}

void EnterAsTab::install(QWidget *control)
{
    if (control)
        control->installEventFilter(this);
}

void EnterAsTab::install(const QList<QWidget *> &controls)
{
    for (QWidget *c : controls)
        install(c);
}

bool EnterAsTab::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !m_dataSet || !m_dataSet->isEditing())
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !isEnter(static_cast<QKeyEvent &>(*event)))
        return false;
    // Tab itself, so each control's own leave checks (masks, lookups) run.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &tab);
    return true;
}

EnterReleasedOnClose::EnterReleasedOnClose(QAbstractButton *closeButton, DataSet &dataSet, MessageBoxes &boxes,
                                           std::function<void()> then)
    : QObject(closeButton), m_dataSet(&dataSet), m_boxes(boxes), m_then(std::move(then))
{
    closeButton->installEventFilter(this);
}

bool EnterReleasedOnClose::eventFilter(QObject *, QEvent *event)
{
    if (event->type() != QEvent::KeyRelease || !m_active || !m_dataSet || !m_dataSet->isEditing())
        return false;
    const auto &key = static_cast<QKeyEvent &>(*event);
    if (!isEnter(key) || key.isAutoRepeat())
        return false;
    askSaveChanges(m_boxes, *m_dataSet, QStringLiteral("Would you like to save changes?"));
    if (m_then)
        m_then();
    return true;
}

void installViewKeys(QWidget *window, QTabWidget *pages, int formPage, int datasheetPage)
{
    if (!window || !pages)
        return;
    auto *form = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F1), window);
    auto *datasheet = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F2), window);
    form->setContext(Qt::WidgetWithChildrenShortcut);
    datasheet->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(form, &QShortcut::activated, pages, [pages, formPage] { pages->setCurrentIndex(formPage); });
    QObject::connect(datasheet, &QShortcut::activated, pages,
                     [pages, datasheetPage] { pages->setCurrentIndex(datasheetPage); });
}

std::optional<QVariant> valueFromText(const Field &field, const QString &text, const QString &dateMessage,
                                      QString *problem)
{
    const QString typed = text.trimmed();
    switch (field.kind()) {
    case FieldKind::DateTime: {
        if (typed.isEmpty())
            return QVariant();
        const QDate date = Dates::parseEnteredDate(typed);
        if (date.isValid())
            return QVariant(QDateTime(date, QTime(0, 0)));
        *problem = dateMessage;
        return std::nullopt;
    }
    case FieldKind::Long:
    case FieldKind::Counter: {
        if (typed.isEmpty())
            return QVariant();
        bool ok = false;
        const qint64 number = typed.toLongLong(&ok);
        if (ok)
            return QVariant(number);
        *problem = QStringLiteral("'%1' is not a valid integer value.").arg(typed);
        return std::nullopt;
    }
    case FieldKind::YesNo:
        if (typed.isEmpty())
            return QVariant();
        return QVariant(typed.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0 || typed == QLatin1String("1")
                        || typed == QLatin1String("-1"));
    default:
        return QVariant(text);
    }
}

} // namespace DataEntry

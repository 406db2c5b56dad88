#include "gui/data/DBNavigator.h"

#include "core/common/MessageBoxes.h"
#include "core/data/DataSet.h"
#include "gui/data/DataEntry.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QStyle>
#include <QToolButton>

namespace {

constexpr std::array<DBNavigator::Button, DBNavigator::ButtonCount> allButtons{
    DBNavigator::Button::First, DBNavigator::Button::Prior,  DBNavigator::Button::Next,
    DBNavigator::Button::Last,  DBNavigator::Button::Insert, DBNavigator::Button::Delete,
    DBNavigator::Button::Edit,  DBNavigator::Button::Save,   DBNavigator::Button::Cancel};

QStyle::StandardPixmap symbolOf(DBNavigator::Button button)
{
    switch (button) {
    case DBNavigator::Button::First:
        return QStyle::SP_MediaSkipBackward;
    case DBNavigator::Button::Prior:
        return QStyle::SP_MediaSeekBackward;
    case DBNavigator::Button::Next:
        return QStyle::SP_MediaSeekForward;
    case DBNavigator::Button::Last:
        return QStyle::SP_MediaSkipForward;
    case DBNavigator::Button::Insert:
        return QStyle::SP_FileDialogNewFolder;
    case DBNavigator::Button::Delete:
        return QStyle::SP_TrashIcon;
    case DBNavigator::Button::Edit:
        return QStyle::SP_FileDialogDetailedView;
    case DBNavigator::Button::Save:
        return QStyle::SP_DialogApplyButton;
    case DBNavigator::Button::Cancel:
        return QStyle::SP_DialogCancelButton;
    }
    return QStyle::SP_CustomBase;
}

} // namespace

QString DBNavigator::caption(Button button)
{
    switch (button) {
    case Button::First:
        return QStringLiteral("First");
    case Button::Prior:
        return QStringLiteral("Prior");
    case Button::Next:
        return QStringLiteral("Next");
    case Button::Last:
        return QStringLiteral("Last");
    case Button::Insert:
        return QStringLiteral("Insert");
    case Button::Delete:
        return QStringLiteral("Delete");
    case Button::Edit:
        return QStringLiteral("Edit");
    case Button::Save:
        return QStringLiteral("Save");
    case Button::Cancel:
        return QStringLiteral("Cancel");
    }
    return QString();
}

QString DBNavigator::hint(Button button)
{
    switch (button) {
    case Button::First:
        return QStringLiteral("Move to first record");
    case Button::Prior:
        return QStringLiteral("Move to prior record");
    case Button::Next:
        return QStringLiteral("Move to next record");
    case Button::Last:
        return QStringLiteral("Move to last record");
    case Button::Insert:
        return QStringLiteral("Insert new record");
    case Button::Delete:
        return QStringLiteral("Delete current record");
    case Button::Edit:
        return QStringLiteral("Edit current record");
    case Button::Save:
        return QStringLiteral("Post changes of current record");
    case Button::Cancel:
        return QStringLiteral("Cancel changes made to current record");
    }
    return QString();
}

QList<QKeySequence> DBNavigator::keysOf(Button button)
{
    switch (button) {
    case Button::First:
        return {QKeySequence(Qt::CTRL | Qt::Key_Home)};
    case Button::Prior:
        return {QKeySequence(Qt::CTRL | Qt::Key_PageUp)};
    case Button::Next:
        return {QKeySequence(Qt::CTRL | Qt::Key_PageDown)};
    case Button::Last:
        return {QKeySequence(Qt::CTRL | Qt::Key_End)};
    case Button::Insert:
        return {QKeySequence(Qt::Key_Insert), QKeySequence(Qt::CTRL | Qt::Key_Return),
                QKeySequence(Qt::CTRL | Qt::Key_Enter)};
    case Button::Delete:
        return {QKeySequence(Qt::CTRL | Qt::Key_Delete)};
    case Button::Edit:
        return {QKeySequence(Qt::Key_F2)};
    case Button::Save:
        return {QKeySequence(Qt::CTRL | Qt::Key_S)};
    case Button::Cancel:
        return {QKeySequence(Qt::Key_Escape)};
    }
    return {};
}

QString DBNavigator::toolTipOf(Button button)
{
    QList<QKeySequence> keys = keysOf(button);
    // The keypad's Enter says nothing a reader of the tooltip needs.
    if (button == Button::Insert)
        keys.removeLast();
    QStringList shown;
    for (const QKeySequence &k : std::as_const(keys))
        shown << k.toString(QKeySequence::NativeText);
    return QStringLiteral("%1 (%2)").arg(hint(button), shown.join(QStringLiteral(", ")));
}

QString DBNavigator::objectNameOf(Button button)
{
    return QStringLiteral("nb") + caption(button);
}

DBNavigator::DBNavigator(MessageBoxes &boxes, QWidget *parent)
    : QWidget(parent), m_boxes(boxes), m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    for (Button b : allButtons) {
        auto *button = new QToolButton(this);
        button->setObjectName(objectNameOf(b));
        // Tab reaches the buttons; a click leaves the focus in the field being typed into.
        button->setFocusPolicy(Qt::TabFocus);
        button->setIcon(style()->standardIcon(symbolOf(b)));
        button->setText(caption(b));
        button->setToolTip(toolTipOf(b));
        button->setAccessibleName(caption(b));
        button->setAccessibleDescription(hint(b));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        connect(button, &QToolButton::clicked, this, [this, b] { press(b); });
        button->installEventFilter(this);
        m_layout->addWidget(button);
        m_buttons[size_t(b)] = button;
    }
    m_layout->addStretch(1);
    setAccessibleName(QStringLiteral("Record navigator"));
    updateButtons();
}

void DBNavigator::setDataSet(DataSet *dataSet)
{
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    if (dataSet) {
        connect(dataSet, &DataSet::stateChanged, this, &DBNavigator::updateButtons);
        connect(dataSet, &DataSet::rowsReset, this, &DBNavigator::updateButtons);
        connect(dataSet, &DataSet::currentRowChanged, this, &DBNavigator::updateButtons);
        connect(dataSet, &DataSet::rowInserted, this, &DBNavigator::updateButtons);
        connect(dataSet, &DataSet::rowRemoved, this, &DBNavigator::updateButtons);
        connect(dataSet, &DataSet::afterOpen, this, &DBNavigator::updateButtons);
        connect(dataSet, &DataSet::afterClose, this, &DBNavigator::updateButtons);
        connect(dataSet, &DataSet::afterScroll, this, &DBNavigator::updateButtons);
    }
    updateButtons();
}

QList<QWidget *> DBNavigator::tabStops() const
{
    return {m_buttons.begin(), m_buttons.end()};
}

void DBNavigator::setButtonVisible(Button button, bool visible)
{
    m_buttons[size_t(button)]->setVisible(visible);
}

bool DBNavigator::isButtonVisible(Button button) const
{
    return !m_buttons[size_t(button)]->isHidden();
}

void DBNavigator::setVisibleButtons(const QList<Button> &buttons)
{
    for (Button b : allButtons)
        setButtonVisible(b, buttons.contains(b));
}

void DBNavigator::setCaptionsShown(bool shown)
{
    m_captions = shown;
    for (QToolButton *b : m_buttons)
        b->setToolButtonStyle(shown ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    fitCaptions();
}

void DBNavigator::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitCaptions();
}

void DBNavigator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The keys belong to the part of the window the navigator serves: its parent.
    QWidget *scope = parentWidget();
    if (scope == m_keyScope)
        return;
    if (m_keyScope)
        m_keyScope->removeEventFilter(this);
    m_keyScope = scope;
    if (scope)
        scope->installEventFilter(this);
}

bool DBNavigator::pressByKey(const QKeyEvent &event)
{
    const QKeySequence typed(event.keyCombination());
    for (Button b : allButtons) {
        if (!keysOf(b).contains(typed))
            continue;
        QToolButton *shown = button(b);
        // A hidden or disabled button has no key either; the key goes on to the window.
        if (shown->isHidden() || !shown->isEnabled())
            return false;
        press(b);
        return true;
    }
    return false;
}

bool DBNavigator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_keyScope && event->type() == QEvent::KeyPress && isVisible() && isEnabled()) {
        auto &key = static_cast<QKeyEvent &>(*event);
        if (pressByKey(key)) {
            key.accept();
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::Resize && watched->parent() == this)
        fitCaptions();
    return QWidget::eventFilter(watched, event);
}

void DBNavigator::fitCaptions()
{
    if (m_fitting)
        return;
    m_fitting = true;
    // One font for all buttons, the largest (up to the navigator's own) in which every caption fits.
    QFont fitted = font();
    const bool byPoints = fitted.pointSizeF() > 0;
    const qreal full = byPoints ? fitted.pointSizeF() : qreal(fitted.pixelSize());
    const qreal smallest = byPoints ? 6.0 : 8.0;
    const auto fits = [this](const QFont &f) {
        const QFontMetrics metrics(f);
        for (const QToolButton *b : m_buttons) {
            // Buttons without a fixed width grow to their caption.
            if (!b || b->maximumWidth() >= QWIDGETSIZE_MAX)
                continue;
            if (metrics.horizontalAdvance(b->text()) + 2 * metrics.horizontalAdvance(QLatin1Char(' ')) > b->width())
                return false;
        }
        return true;
    };
    for (qreal size = full; m_captions && size > smallest && !fits(fitted);) {
        size = qMax(smallest, size - (byPoints ? 0.5 : 1.0));
        if (byPoints)
            fitted.setPointSizeF(size);
        else
            fitted.setPixelSize(int(size));
    }
    for (QToolButton *b : m_buttons) {
        if (b)
            b->setFont(fitted);
    }
    m_fitting = false;
}

void DBNavigator::updateButtons()
{
    const DataSet *ds = m_dataSet;
    const bool active = ds && ds->isActive();
    const bool editing = active && ds->isEditing();
    const bool canModify = active && ds->canModify();
    const bool up = active && ds->recNo() > 1;
    const bool down = active && ds->recNo() < ds->recordCount();
    button(Button::First)->setEnabled(up);
    button(Button::Prior)->setEnabled(up);
    button(Button::Next)->setEnabled(down);
    button(Button::Last)->setEnabled(down);
    button(Button::Insert)->setEnabled(canModify);
    button(Button::Delete)->setEnabled(canModify && !ds->isEmpty());
    button(Button::Edit)->setEnabled(canModify && !editing);
    button(Button::Save)->setEnabled(canModify && editing);
    button(Button::Cancel)->setEnabled(canModify && editing);
}

bool DBNavigator::press(Button button)
{
    if (!m_dataSet || !m_dataSet->isActive() || !this->button(button)->isEnabled())
        return false;
    if (const BeforeAction &hook = m_before[size_t(button)]; hook && !hook())
        return false;
    const bool done = act(button);
    updateButtons();
    Q_EMIT clicked(button);
    return done;
}

bool DBNavigator::act(Button button)
{
    DataSet &ds = *m_dataSet;
    switch (button) {
    case Button::First:
        return ds.first();
    case Button::Prior:
        return ds.prior();
    case Button::Next:
        return ds.next();
    case Button::Last:
        return ds.last();
    case Button::Insert:
        return ds.insert();
    case Button::Delete:
        if (!m_boxes.okCancel(m_deleteQuestion ? m_deleteQuestion() : QStringLiteral("Delete record?")))
            return false;
        return ds.remove();
    case Button::Edit:
        return ds.edit();
    case Button::Save:
        if (!DataEntry::commitFocusedEntry())
            return false;
        return ds.isEditing() && ds.post();
    case Button::Cancel:
        return ds.cancel();
    }
    return false;
}

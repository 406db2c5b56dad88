#include "gui/data/DBEdit.h"

#include "core/common/MessageBoxes.h"
#include "core/data/DataSet.h"
#include "core/data/Field.h"
#include "gui/data/DataEntry.h"
#include "gui/data/DataSetModel.h"
#include "gui/data/FieldLink.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>

DBEdit::DBEdit(MessageBoxes &boxes, QWidget *parent)
    : QLineEdit(parent), m_link(new FieldLink(this, [this] { linkChanged(); })), m_boxes(boxes),
      m_appliedLimit(maxLength()), m_baseLimit(maxLength())
{
    connect(this, &QLineEdit::textEdited, this, &DBEdit::onTextEdited);
}

DBEdit::~DBEdit() = default;

void DBEdit::bind(DataSet *dataSet, const QString &fieldName)
{
    m_link->bind(dataSet, fieldName);
}

DataSet *DBEdit::dataSet() const
{
    return m_link->dataSet();
}

Field *DBEdit::field() const
{
    return m_link->field();
}

void DBEdit::setMask(EditMasks::MaskKind kind)
{
    m_mask = EditMasks::mask(kind);
    m_maskMessage = EditMasks::maskMessage(kind);
}

void DBEdit::setMask(const PictureMask &mask, const QString &message)
{
    m_mask = mask;
    m_maskMessage = message.isEmpty() ? EditMasks::standardMaskMessage() : message;
}

void DBEdit::clearMask()
{
    m_mask.reset();
    m_maskMessage.clear();
}

bool DBEdit::isTextField() const
{
    const Field *f = m_link->field();
    return !f || f->kind() == FieldKind::Text || f->kind() == FieldKind::Memo;
}

void DBEdit::refresh(bool force)
{
    const Field *f = m_link->field();
    // A typed date or number waiting for its commit survives changes of other fields.
    const DataSet *ds = m_link->dataSet();
    if (!force && m_pending && hasFocus() && ds && ds->isEditing())
        return;
    const QString shown = f ? DataSetModel::displayText(f->value()) : QString();
    // The field's size is only a default: a limit the window set stays. A
    // value another tool stored longer is shown whole, set before the text
    // since QLineEdit cuts a text to its limit; the rule refuses it at a save.
    if (maxLength() != m_appliedLimit) {
        m_windowLimit = true;
        m_baseLimit = maxLength();
    } else if (!m_windowLimit && f && f->kind() == FieldKind::Text && f->size() > 0) {
        m_baseLimit = f->size();
    }
    m_appliedLimit = std::max(m_baseLimit, static_cast<int>(shown.size()));
    if (maxLength() != m_appliedLimit)
        setMaxLength(m_appliedLimit);
    if (shown != text())
        setText(shown);
    m_pending = false;
    setReadOnly(!m_link->canEdit());
}

void DBEdit::linkChanged()
{
    // Saved, cancelled or another record: what Esc goes back to is taken afresh.
    if (const DataSet *ds = m_link->dataSet(); !ds || !ds->isEditing())
        m_entryOpen = false;
    refresh();
}

void DBEdit::onTextEdited(const QString &typed)
{
    if (!m_link->field())
        return;
    beginEntry();
    if (!m_link->startEdit()) {
        refresh(true);
        return;
    }
    if (isTextField()) {
        if (!m_link->write(typed)) {
            refresh(true);
            return;
        }
        setModified(true);
    } else {
        m_pending = true;
    }
}

bool DBEdit::fitsMask() const
{
    return !m_mask || text().isEmpty() || m_mask->matches(text());
}

void DBEdit::refuse(const QString &message)
{
    m_refusing = true;
    if (!message.isEmpty())
        m_boxes.error(message);
    else
        QApplication::beep();
    m_refusing = false;
}

std::optional<QVariant> DBEdit::convertedText(QString *problem) const
{
    const Field *f = m_link->field();
    if (!f || text().trimmed().isEmpty())
        return QVariant();
    return DataEntry::valueFromText(
        *f, text(), m_mask ? m_maskMessage : EditMasks::maskMessage(EditMasks::MaskKind::Date), problem);
}

bool DBEdit::commit()
{
    if (m_refusing)
        return false;
    // Only a new entry must fit: a stored value passed over stays as it is.
    if (!fitsMask() && text() != m_acceptedText && text() != DataSetModel::displayText(m_entryValue)) {
        MaskError error{text(), m_maskMessage, false};
        if (m_maskErrorHook)
            m_maskErrorHook(*this, error);
        if (!error.accept) {
            refuse(error.message);
            return false;
        }
        m_acceptedText = text();
    }
    if (!m_pending)
        return true;
    QString problem;
    const std::optional<QVariant> value = convertedText(&problem);
    if (!value) {
        refuse(problem);
        return false;
    }
    m_pending = false;
    if (!m_link->write(*value)) {
        refresh(true);
        return false;
    }
    setModified(true);
    return true;
}

void DBEdit::beginEntry()
{
    if (m_entryOpen)
        return;
    const Field *f = m_link->storageField();
    m_entryValue = f ? f->value() : QVariant();
    m_entryOpen = true;
}

void DBEdit::abandon()
{
    Field *f = m_link->storageField();
    if (f && m_entryOpen && m_link->dataSet()->isEditing() && f->value() != m_entryValue)
        m_link->write(m_entryValue);
    refresh(true);
    selectAll();
}

bool DBEdit::focusNextPrevChild(bool next)
{
    // Tab (and Enter-as-Tab) never leaves a refused entry.
    if (!commit())
        return true;
    return QLineEdit::focusNextPrevChild(next);
}

void DBEdit::focusInEvent(QFocusEvent *event)
{
    // Coming back after a refused leave, or from a message box or another
    // window, is the same entry: by then a text field already holds the typing.
    const bool sameEntry = m_returning || m_refusing || event->reason() == Qt::ActiveWindowFocusReason
                           || event->reason() == Qt::PopupFocusReason;
    m_returning = false;
    if (!sameEntry) {
        m_entryOpen = false;
        beginEntry();
    }
    QLineEdit::focusInEvent(event);
}

void DBEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Another window or a popup taking the focus is not leaving the field.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason || m_refusing)
        return;
    if (!commit()) {
        m_returning = true;
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
    }
}

void DBEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        const Field *f = m_link->storageField();
        if (m_pending || !fitsMask() || (f && m_entryOpen && f->value() != m_entryValue)) {
            abandon();
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

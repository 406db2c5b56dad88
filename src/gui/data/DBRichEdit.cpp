#include "gui/data/DBRichEdit.h"

#include "core/common/RtfText.h"
#include "core/data/DataSet.h"
#include "core/data/Field.h"
#include "gui/data/FieldLink.h"

DBRichEdit::DBRichEdit(QWidget *parent) : QTextEdit(parent), m_link(new FieldLink(this, [this] { refresh(); }))
{
    setAcceptRichText(true);
    connect(this, &QTextEdit::textChanged, this, &DBRichEdit::onChanged);
}

void DBRichEdit::bind(DataSet *dataSet, const QString &fieldName)
{
    m_link->bind(dataSet, fieldName);
}

DataSet *DBRichEdit::dataSet() const
{
    return m_link->dataSet();
}

Field *DBRichEdit::field() const
{
    return m_link->field();
}

void DBRichEdit::showEvent(QShowEvent *event)
{
    if (m_stale)
        refresh();
    QTextEdit::showEvent(event);
}

void DBRichEdit::refresh()
{
    setReadOnly(!m_link->canEdit());
    // Nobody can edit what is not shown, so the old text cannot be written back meanwhile.
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    m_stale = false;
    const Field *f = m_link->field();
    const QString stored = f ? f->value().toString() : QString();
    const QString current = m_storage == Storage::Html ? toHtml() : toPlainText();
    if (document()->isEmpty() ? stored.isEmpty() : current == stored)
        return;
    m_loading = true;
    // Notes an older program kept as RTF are shown as their text; they stay as
    // stored until the user changes them.
    if (RtfText::isRtf(stored))
        setPlainText(RtfText::toPlainText(stored));
    else if (Qt::mightBeRichText(stored))
        setHtml(stored);
    else
        setPlainText(stored);
    m_loading = false;
}

void DBRichEdit::onChanged()
{
    if (m_loading || !m_link->field())
        return;
    const QVariant value
        = document()->isEmpty() ? QVariant() : QVariant(m_storage == Storage::Html ? toHtml() : toPlainText());
    if (!m_link->write(value))
        refresh();
}

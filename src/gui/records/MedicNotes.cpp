#include "gui/records/MedicNotes.h"

#include "core/data/DataSet.h"
#include "core/data/Field.h"
#include "core/records/RtfText.h"
#include "gui/data/FieldLink.h"

MedicNotes::MedicNotes(QWidget *parent) : QTextEdit(parent), m_link(new FieldLink(this, [this] { refresh(); }))
{
    setAcceptRichText(true);
    setLineWrapMode(QTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(this, &QTextEdit::textChanged, this, &MedicNotes::onChanged);
}

void MedicNotes::bind(DataSet *dataSet, const QString &fieldName)
{
    m_link->bind(dataSet, fieldName);
}

Field *MedicNotes::field() const
{
    return m_link->field();
}

void MedicNotes::refresh()
{
    const Field *f = m_link->field();
    const QString stored = f ? f->value().toString() : QString();
    setReadOnly(!m_link->canEdit());
    if (document()->isEmpty() ? stored.isEmpty() : toHtml() == stored)
        return;
    m_loading = true;
    if (RtfText::isRtf(stored))
        setPlainText(RtfText::toPlainText(stored));
    else if (Qt::mightBeRichText(stored))
        setHtml(stored);
    else
        setPlainText(stored);
    m_loading = false;
}

void MedicNotes::onChanged()
{
    if (m_loading || !m_link->field())
        return;
    const QVariant value = document()->isEmpty() ? QVariant() : QVariant(toHtml());
    if (!m_link->write(value))
        refresh();
}

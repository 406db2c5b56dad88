#include "gui/data/FieldLink.h"

#include "core/data/DataSet.h"
#include "core/data/Field.h"

FieldLink::FieldLink(QObject *control, std::function<void()> refresh) : QObject(control), m_refresh(std::move(refresh))
{}

void FieldLink::bind(DataSet *dataSet, const QString &fieldName)
{
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    m_fieldName = fieldName;
    if (dataSet) {
        connect(dataSet, &DataSet::rowsReset, this, &FieldLink::changed);
        connect(dataSet, &DataSet::afterOpen, this, &FieldLink::changed);
        connect(dataSet, &DataSet::afterClose, this, &FieldLink::changed);
        connect(dataSet, &DataSet::currentRowChanged, this, &FieldLink::changed);
        connect(dataSet, &DataSet::stateChanged, this, &FieldLink::changed);
        connect(dataSet, &DataSet::rowChanged, this, &FieldLink::changed);
        // Any field: lookups and calculated fields follow the fields they read.
        connect(dataSet, &DataSet::dataChanged, this, &FieldLink::changed);
    }
    changed();
}

Field *FieldLink::field() const
{
    return m_dataSet && !m_fieldName.isEmpty() ? m_dataSet->findField(m_fieldName) : nullptr;
}

Field *FieldLink::storageField() const
{
    Field *f = field();
    if (f && f->isLookup() && f->lookup() && f->lookup()->keyFields.size() == 1)
        return m_dataSet->findField(f->lookup()->keyFields.first());
    return f;
}

bool FieldLink::canEdit() const
{
    const Field *f = storageField();
    return f && m_dataSet->isActive() && m_dataSet->canModify() && !f->isReadOnly() && !f->isCalculated()
           && f->kind() != FieldKind::Counter;
}

bool FieldLink::startEdit()
{
    if (!canEdit())
        return false;
    if (m_dataSet->isEditing())
        return true;
    // The control still shows the user's change; a refusal is for the caller to show.
    m_writing = true;
    const bool ok = m_dataSet->edit() && m_dataSet->isEditing();
    m_writing = false;
    return ok;
}

bool FieldLink::write(const QVariant &value)
{
    if (!startEdit())
        return false;
    Field *f = storageField();
    if (!f)
        return false;
    const bool wasWriting = m_writing;
    m_writing = true;
    const bool ok = f->setValue(value);
    m_writing = wasWriting;
    return ok;
}

void FieldLink::changed()
{
    if (!m_writing && m_refresh)
        m_refresh();
}

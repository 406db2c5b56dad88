#include "gui/data/DBCheckBox.h"

#include "core/data/DataSet.h"
#include "core/data/Field.h"
#include "gui/data/DataSetModel.h"
#include "gui/data/FieldLink.h"

DBCheckBox::DBCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent), m_link(new FieldLink(this, [this] { refresh(); }))
{
    if (!text.isEmpty())
        setAccessibleName(QString(text).remove(QLatin1Char('&')));
}

void DBCheckBox::bind(DataSet *dataSet, const QString &fieldName)
{
    m_link->bind(dataSet, fieldName);
}

DataSet *DBCheckBox::dataSet() const
{
    return m_link->dataSet();
}

Field *DBCheckBox::field() const
{
    return m_link->field();
}

void DBCheckBox::refresh()
{
    const Field *f = m_link->field();
    const QVariant v = f ? f->value() : QVariant();
    setChecked(!v.isNull() && v.toBool());
}

void DBCheckBox::nextCheckState()
{
    Field *f = m_link->storageField();
    if (!f) {
        QCheckBox::nextCheckState();
        return;
    }
    if (m_link->write(DataSetModel::toggledValue(*f, f->value())))
        QCheckBox::nextCheckState();
    refresh();
}

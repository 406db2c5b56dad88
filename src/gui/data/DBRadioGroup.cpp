#include "gui/data/DBRadioGroup.h"

#include "core/data/DataSet.h"
#include "core/data/Field.h"
#include "gui/data/FieldLink.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

DBRadioGroup::DBRadioGroup(const QString &title, QWidget *parent)
    : QGroupBox(title, parent), m_link(new FieldLink(this, [this] { refresh(); })), m_group(new QButtonGroup(this)),
      m_grid(new QGridLayout(this))
{
    m_group->setExclusive(true);
    setAccessibleName(QString(title).remove(QLatin1Char('&')));
    connect(m_group, &QButtonGroup::idClicked, this, &DBRadioGroup::onClicked);
}

void DBRadioGroup::setItems(const QStringList &items, const QVariantList &values)
{
    m_items = items;
    m_values = values;
    for (qsizetype i = m_values.size(); i < items.size(); ++i)
        m_values.append(items[i]);
    rebuild();
}

void DBRadioGroup::setColumns(int columns)
{
    m_columns = qMax(1, columns);
    rebuild();
}

void DBRadioGroup::rebuild()
{
    const int chosen = itemIndex();
    for (QAbstractButton *b : m_group->buttons()) {
        m_group->removeButton(b);
        delete b;
    }
    for (int i = 0; i < m_items.size(); ++i) {
        auto *b = new QRadioButton(m_items[i], this);
        b->setObjectName(QStringLiteral("item%1").arg(i));
        b->setAccessibleName(QString(m_items[i]).remove(QLatin1Char('&')));
        m_group->addButton(b, i);
        m_grid->addWidget(b, i / m_columns, i % m_columns);
    }
    if (m_link->field())
        refresh();
    else
        setItemIndex(chosen);
}

int DBRadioGroup::itemIndex() const
{
    return m_group->checkedId();
}

QRadioButton *DBRadioGroup::button(int index) const
{
    return qobject_cast<QRadioButton *>(m_group->button(index));
}

void DBRadioGroup::setItemIndex(int index)
{
    if (QAbstractButton *b = m_group->button(index)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group will not let its last button go.
    m_group->setExclusive(false);
    for (QAbstractButton *b : m_group->buttons())
        b->setChecked(false);
    m_group->setExclusive(true);
}

void DBRadioGroup::bind(DataSet *dataSet, const QString &fieldName)
{
    m_link->bind(dataSet, fieldName);
}

DataSet *DBRadioGroup::dataSet() const
{
    return m_link->dataSet();
}

Field *DBRadioGroup::field() const
{
    return m_link->field();
}

void DBRadioGroup::refresh()
{
    const Field *f = m_link->field();
    if (!f)
        return;
    const QVariant v = f->value();
    int found = -1;
    if (!v.isNull()) {
        for (int i = 0; i < m_values.size(); ++i) {
            if (m_values[i].toString().compare(v.toString(), Qt::CaseInsensitive) == 0) {
                found = i;
                break;
            }
        }
    }
    setItemIndex(found);
}

void DBRadioGroup::onClicked(int index)
{
    if (m_link->field()) {
        if (!m_link->write(m_values.value(index))) {
            refresh();
            return;
        }
    }
    Q_EMIT clicked(index);
}

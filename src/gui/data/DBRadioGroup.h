#pragma once

#include <QGroupBox>
#include <QStringList>
#include <QVariantList>

class DataSet;
class Field;
class FieldLink;
class QButtonGroup;
class QGridLayout;
class QRadioButton;

// A titled group of radio buttons in one or more columns. Bound to a field it
// stores the value of the chosen item (values compare as text with the field);
// unbound it is a plain choice. A field value no item has leaves none chosen.
class DBRadioGroup : public QGroupBox
{
    Q_OBJECT

public:
    explicit DBRadioGroup(const QString &title = QString(), QWidget *parent = nullptr);

    // Items are captions ("&Full Time"); values default to the captions.
    void setItems(const QStringList &items, const QVariantList &values = {});
    QStringList items() const { return m_items; }
    QVariantList values() const { return m_values; }
    // Items fill the columns row by row.
    void setColumns(int columns);
    int columns() const { return m_columns; }

    // -1 when none is chosen. Setting it by program writes nothing.
    int itemIndex() const;
    void setItemIndex(int index);
    QRadioButton *button(int index) const;

    void bind(DataSet *dataSet, const QString &fieldName);
    DataSet *dataSet() const;
    Field *field() const;

Q_SIGNALS:
    // The user chose an item (after the field took its value, when bound).
    void clicked(int index);

private:
    void rebuild();
    void refresh();
    void onClicked(int index);

    FieldLink *m_link;
    QButtonGroup *m_group;
    QGridLayout *m_grid;
    QStringList m_items;
    QVariantList m_values;
    int m_columns = 1;
};

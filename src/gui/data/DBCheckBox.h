#pragma once

#include <QCheckBox>

class DataSet;
class Field;
class FieldLink;

// A check box bound to a yes/no field (or a number where non-zero is ticked;
// ticking one stores -1, the original engine's true). Null shows unticked.
class DBCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit DBCheckBox(const QString &text = QString(), QWidget *parent = nullptr);

    void bind(DataSet *dataSet, const QString &fieldName);
    DataSet *dataSet() const;
    Field *field() const;

protected:
    void nextCheckState() override;

private:
    void refresh();

    FieldLink *m_link;
};

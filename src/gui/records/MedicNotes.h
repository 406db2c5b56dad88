#pragma once

#include <QTextEdit>

class DataSet;
class Field;
class FieldLink;

// The "Notes" page's editor: rich text kept as HTML in the medic's Notes.
// Notes an older program stored as RTF are shown as their plain text; they
// stay as stored until the user changes them.
class MedicNotes : public QTextEdit
{
    Q_OBJECT

public:
    explicit MedicNotes(QWidget *parent = nullptr);

    void bind(DataSet *dataSet, const QString &fieldName);
    Field *field() const;

private:
    void refresh();
    void onChanged();

    FieldLink *m_link;
    bool m_loading = false;
};

#pragma once

#include <QTextEdit>

class DataSet;
class Field;
class FieldLink;

// A rich-text memo bound to a memo field. A stored text that looks like HTML
// is shown formatted, anything else as plain text. The field takes plain
// text unless HTML storage is asked for, so other readers of the column (the
// export, reports) get readable text. An empty memo stores null. A memo on a
// page not shown is read when it is shown: a note of megabytes costs nothing
// until then.
class DBRichEdit : public QTextEdit
{
    Q_OBJECT

public:
    enum class Storage { PlainText, Html };

    explicit DBRichEdit(QWidget *parent = nullptr);

    void bind(DataSet *dataSet, const QString &fieldName);
    DataSet *dataSet() const;
    Field *field() const;

    void setStorage(Storage storage) { m_storage = storage; }
    Storage storage() const { return m_storage; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void onChanged();

    FieldLink *m_link;
    Storage m_storage = Storage::PlainText;
    bool m_loading = false;
    bool m_stale = false; // the field changed while hidden
};

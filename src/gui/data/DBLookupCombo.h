#pragma once

#include "core/data/DataSet.h"

#include <QComboBox>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class DataSetModel;
class Field;
class FieldLink;

// A drop-down list over the rows of a data set: one or more columns shown, a
// key field whose value is stored, and a search field whose text is shown in
// the box and searched while typing.
//
// Bound to a lookup field it stores the key in the lookup's key field; bound
// to any other field it stores the key itself. Unbound the window reacts to
// picked() or reads value().
//
// Styles: List lets the user only choose (typing jumps to the first matching
// row). Typed shows the typed text and proposes the first match as a selected
// completion, which Right or End takes; on leaving or Enter the text typed
// counts, so a name that begins another can be typed whole. A text that
// matches no row goes to the not-in-list hook, which may add a row and return
// its key; without one the text is refused and the previous choice comes back.
// Delete or Backspace in List style, and an emptied text in Typed style, clear
// the choice (the field becomes null).
class DBLookupCombo : public QComboBox
{
    Q_OBJECT

public:
    enum class Style { List, Typed };

    struct ListColumn
    {
        ListColumn() = default;
        ListColumn(const QString &fieldName, int width = 0) : fieldName(fieldName), width(width) {}

        QString fieldName;
        int width = 0; // characters; 0: the field's display width
    };

    // The typed text; return the key of the row that now holds it, or nothing
    // to refuse the text.
    using NotInList = std::function<std::optional<QVariant>(const QString &text)>;

    explicit DBLookupCombo(QWidget *parent = nullptr);
    ~DBLookupCombo() override;

    // searchField defaults to the first column's field.
    void setList(DataSet *source, const QString &keyField, const QList<ListColumn> &columns,
                 const QString &searchField = QString());
    // The list a lookup field takes its value from (key, shown field).
    void setListFromLookup(const Field &lookupField, const QList<ListColumn> &moreColumns = {});
    DataSet *listSource() const;
    QString keyField() const { return m_keyField; }
    QString searchField() const { return m_searchField; }

    void setStyle(Style style);
    Style style() const { return m_style; }
    // An unbound List the window moves by: picked() comes only when the user
    // picks a row other than the shown one, from the drop-down or with Enter on
    // a row found by typing. Typing, arrow keys and the wheel in the closed
    // list only look; leaving without Enter shows the choice again.
    void setPicker(bool on) { m_picker = on; }
    void setNotInList(NotInList hook) { m_notInList = std::move(hook); }

    void bind(DataSet *dataSet, const QString &fieldName);
    DataSet *dataSet() const;
    Field *field() const;

    // The key of the chosen row; null when nothing is chosen.
    QVariant value() const;
    // Shows the row with this key (nothing chosen when none has it); writes nothing.
    void setValue(const QVariant &key);
    // The user's clear: nothing chosen, and null into a bound field.
    void clearValue();
    // Settles a typed text (Typed style): a match is chosen, an empty text
    // clears, anything else goes to the not-in-list hook. False when the text
    // was refused (the previous choice is shown again).
    bool acceptText();
    // The text typed, without a completion still shown selected after it.
    QString typedText() const;

Q_SIGNALS:
    // The user chose a row or cleared the box (key is null then), after a bound
    // field took the value.
    void picked(const QVariant &key);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showPopup() override;

private:
    bool acceptText(const QString &typed);
    void refresh();
    void choose(const QVariant &key);
    int rowOfKey(const QVariant &key) const;
    int rowOfText(const QString &text) const;
    QVariant keyAt(int row) const;
    void applyColumns();
    bool isPicker() const;
    // Runs a closed list's own key or wheel handling, which moves to rows: a picker only shows them.
    template<class Handle> void look(Handle handle);

    FieldLink *m_link;
    QPointer<DataSet> m_source;
    // QComboBox deletes a model it owns when given another one.
    QPointer<DataSetModel> m_model;
    QString m_keyField;
    QString m_searchField;
    QList<ListColumn> m_columns;
    Style m_style = Style::List;
    NotInList m_notInList;
    QVariant m_value;
    bool m_settling = false;
    bool m_picker = false;
    bool m_looking = false;
};

#pragma once

#include "core/common/TextRules.h"
#include "core/data/DataRules.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class DBEdit;
class DBNavigator;
class DataSet;
class MessageBoxes;
class QAbstractButton;
class QMdiSubWindow;
class QStatusBar;
class QTabWidget;
class QWidget;

// The shared operations of the editing windows. The field versions of
// checkMandatory, mandatoryMessage, nullIfEmpty and setOrNull live in
// DataRules, isValidEmail and appendAnd in TextRules; all are available here
// under the same names.
class Field;

namespace DataEntry {

using DataRules::checkMandatory;
using DataRules::mandatoryMessage;
using DataRules::nullIfEmpty;
using DataRules::setOrNull;
using TextRules::appendAnd;
using TextRules::isValidEmail;

// "Record <n> of <count> " in the first panel of the status bar (a label
// added in front of the bar's other widgets the first time).
void showRecordCounter(QStatusBar *statusBar, const DataSet &dataSet);
QString recordCounterText(const DataSet &dataSet);

// Exactly the nine buttons with text captions and hints, 36 x 30 each, the
// navigator 400 wide, shown.
void setupNavigator(DBNavigator *navigator);

// With a modified record being edited or inserted: asks `question` (Yes / No
// / Cancel). Yes saves, No discards the changes, and both return true; Cancel
// returns false and leaves the record as it is. A save that the data set
// refuses also returns false (the record stays in edit, the refusal has been
// reported by the data set's handlers). Nothing to save: true without asking.
bool askSaveChanges(MessageBoxes &boxes, DataSet &dataSet, const QString &question);

// Run on every state change of the window's main data set. In edit or insert
// state: when the navigator started it, clears the flag and goes on quietly;
// otherwise asks "Would you like to edit this <noun>?" or "Would you like to
// insert a new <noun>?" (Yes / No). No cancels the data set (the action that
// caused the state change then stops) and returns false.
bool confirmEditInsert(MessageBoxes &boxes, DataSet &dataSet, bool &navigatorFlag, const QString &noun);

// The mandatory check for edit controls (DBEdit, DBDateEdit, DBLookupCombo,
// DBRichEdit, or any QLineEdit / QComboBox / QTextEdit): missing when the
// control's text is empty; the label is its field's label (the control's
// accessible name when it has no field); the control is remembered as the
// first missing one.
void checkMandatory(QWidget *control, bool &missing, QString &labels, QWidget *&firstMissing);

// Sets the edit's field to null when the user changed it and its text is now
// empty. (Lookups and rich edits store null for an empty entry themselves.)
void nullIfEmpty(DBEdit &edit);

// Where a child window of `newGeometry` ends up in a client area of `client`:
// left and top at least 0, then right and bottom edges pulled back to the
// client's, so a window larger than the client keeps its right or bottom edge
// on the client's edge and its left or top outside.
QRect keepInClientArea(QRect newGeometry, QSize client);
// Applies it to every move of the MDI child window (resizes alone are left as
// they are). The rule goes away with the window.
void keepInClientArea(QMdiSubWindow *window);

// Commits the pending entry of the focused data control (a DBEdit's typed
// text, a grid's open cell editor, a lookup's typed text); false when it was
// refused. Called by the navigator before it saves.
bool commitFocusedEntry();

// Gives the control the focus when it can take it.
bool focusField(QWidget *control);

// Enter as Tab in the data-bound controls of a window: while the data set is
// being edited or inserted, Enter moves to the next control and is consumed;
// in browse state it is left alone.
class EnterAsTab : public QObject
{
    Q_OBJECT

public:
    explicit EnterAsTab(DataSet &dataSet, QObject *parent = nullptr);
    void install(QWidget *control);
    void install(const QList<QWidget *> &controls);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<DataSet> m_dataSet;
};

// Enter released on the window's Close button while the record is edited or
// inserted asks "Would you like to save changes?" and then runs `then`
// (the window puts the focus on its first field). Switch it off in add-new mode.
class EnterReleasedOnClose : public QObject
{
    Q_OBJECT

public:
    EnterReleasedOnClose(QAbstractButton *closeButton, DataSet &dataSet, MessageBoxes &boxes,
                         std::function<void()> then);
    void setActive(bool active) { m_active = active; }
    bool isActive() const { return m_active; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<DataSet> m_dataSet;
    MessageBoxes &m_boxes;
    std::function<void()> m_then;
    bool m_active = true;
};

// Alt+F1 shows the "Form View" page, Alt+F2 the "Datasheet View" page, anywhere in `window`.
void installViewKeys(QWidget *window, QTabWidget *pages, int formPage = 0, int datasheetPage = 1);

// The value typed text gives a field: dates as typed into a date field,
// whole numbers, yes/no; other kinds take the text as it is. Empty text gives
// null for the converted kinds. A text that does not convert gives nullopt
// with the message to show in *problem (dateMessage for a date).
std::optional<QVariant> valueFromText(const Field &field, const QString &text, const QString &dateMessage,
                                      QString *problem);

} // namespace DataEntry

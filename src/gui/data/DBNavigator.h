#pragma once

#include "core/data/DataSet.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class MessageBoxes;
class QHBoxLayout;
class QKeyEvent;
class QKeySequence;
class QToolButton;

// The record navigator: First, Prior, Next, Last, Insert, Delete, Edit, Save
// and Cancel over one data set. Tab reaches the buttons; a click leaves the
// focus in the field (and Save first commits that field's pending entry). Keys
// that reach the navigator's parent unused (a field or grid that wants the key
// keeps it) press the buttons: Ctrl+Home, Ctrl+PgUp, Ctrl+PgDn, Ctrl+End,
// Insert or Ctrl+Enter, Ctrl+Del, F2, Ctrl+S, Esc; the tooltips show them.
// Enabled states follow
// the data set: moves where there is somewhere to go, Insert/Delete/Edit when
// the data set can be changed, Save and Cancel only while editing.
//
// A window may run code before a button acts (and stop it by returning false),
// e.g. to note that the navigator started an edit. Delete asks "Delete record?"
// (OK/Cancel) through MessageBoxes.
//
// Text captions on buttons of a fixed width (setupNavigator's 36 pixels) take
// a smaller font when the navigator's font would cut them off.
class DBNavigator : public QWidget
{
    Q_OBJECT

public:
    enum class Button { First, Prior, Next, Last, Insert, Delete, Edit, Save, Cancel };
    static constexpr int ButtonCount = 9;
    using BeforeAction = std::function<bool()>;

    explicit DBNavigator(MessageBoxes &boxes, QWidget *parent = nullptr);

    void setDataSet(DataSet *dataSet);
    DataSet *dataSet() const { return m_dataSet; }

    QToolButton *button(Button button) const { return m_buttons[size_t(button)]; }
    // The buttons in Tab order, for a window that orders its own Tab chain:
    // left out of it, they would sit between its last control and its first.
    QList<QWidget *> tabStops() const;
    void setButtonVisible(Button button, bool visible);
    bool isButtonVisible(Button button) const;
    // Shows exactly these buttons.
    void setVisibleButtons(const QList<Button> &buttons);
    // Text captions instead of the symbols.
    void setCaptionsShown(bool shown);
    bool captionsShown() const { return m_captions; }

    void setBeforeAction(Button button, BeforeAction hook) { m_before[size_t(button)] = std::move(hook); }
    // The question Delete asks, when the row takes more with it than itself.
    void setDeleteQuestion(std::function<QString()> question) { m_deleteQuestion = std::move(question); }

    // What a click does: hook, question (Delete), action. False when the hook,
    // the question or the data set stopped it.
    bool press(Button button);

    static QString caption(Button button);
    static QString hint(Button button);
    // The keys that press the button, as the tooltip shows them.
    static QList<QKeySequence> keysOf(Button button);
    static QString toolTipOf(Button button);
    static QString objectNameOf(Button button);

Q_SIGNALS:
    // After a button's action ran (whatever its outcome).
    void clicked(DBNavigator::Button button);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitCaptions();
    void updateButtons();
    bool act(Button button);
    bool pressByKey(const QKeyEvent &event);

    QPointer<DataSet> m_dataSet;
    MessageBoxes &m_boxes;
    QHBoxLayout *m_layout;
    std::array<QToolButton *, ButtonCount> m_buttons{};
    std::array<BeforeAction, ButtonCount> m_before;
    std::function<QString()> m_deleteQuestion;
    bool m_captions = false;
    bool m_fitting = false;
    QPointer<QWidget> m_keyScope;
};

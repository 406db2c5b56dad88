#pragma once

#include "core/common/EditMasks.h"
#include "core/common/PictureMask.h"
#include "gui/data/DBLookupCombo.h"
#include "gui/data/DataSetModel.h"

#include <QHash>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <optional>

class Field;
class MessageBoxes;
class DBGridDelegate;
class GridTabKeys;

// A grid over a data set, edited in place.
//
// The grid's current row is the data set's current row both ways (a refused
// move puts the grid back). Opening a cell editor puts the data set into edit
// first (its own edit(), so the window's confirmation runs; No leaves the cell
// closed). Cells are edited with a line edit (with the column's picture mask:
// a text that does not fit shows the mask's message through
// MessageBoxes::error, keeps the editor open and Esc abandons it), a lookup
// drop-down for lookup fields or columns given a list, and check boxes for
// yes/no columns (toggled by a click on the current cell, or by a single
// click where the window asks for it, and by Space).
//
// Keys: the window's key hook sees every key first (also in cell editors);
// then, with the Enter convention on, Enter starts editing (insert when empty),
// moves to the next column, and on the last column writes the pending text,
// asks "Would you like to save changes?" and runs the window's continuation.
// Tab walks the cells and leaves the grid after its last cell; Ctrl+Tab and
// Ctrl+Shift+Tab leave it from any cell.
// Insert starts a new row, Ctrl+Delete deletes the current row after "Delete
// record?", Esc cancels the record's changes.
class DBGrid : public QTableView
{
    Q_OBJECT

public:
    using KeyHook = std::function<bool(QKeyEvent &event)>;
    // Before a check-box cell toggles; false keeps it as it is.
    using ToggleHook = std::function<bool(Field &field)>;

    explicit DBGrid(MessageBoxes &boxes, QWidget *parent = nullptr);
    ~DBGrid() override;

    // Columns as DataSetModel takes them (empty: every visible field).
    void setDataSet(DataSet *dataSet, const QList<DataSetModel::Column> &columns = {});
    void setColumns(const QList<DataSetModel::Column> &columns);
    DataSet *dataSet() const { return m_dataSet; }
    DataSetModel *dataModel() const { return m_model; }

    // Cell editors by field name (case-insensitive).
    void setColumnMask(const QString &fieldName, EditMasks::MaskKind kind);
    void setColumnMask(const QString &fieldName, const PictureMask &mask, const QString &message = QString());
    // A drop-down over `source` storing `keyField` into the column's field (or
    // into a lookup field's key field). Lookup fields get their own list
    // without this call.
    void setColumnLookup(const QString &fieldName, DataSet *source, const QString &keyField,
                         const QList<DBLookupCombo::ListColumn> &columns,
                         DBLookupCombo::Style style = DBLookupCombo::Style::List);
    void setColumnLookupStyle(const QString &fieldName, DBLookupCombo::Style style);
    void setColumnNotInList(const QString &fieldName, DBLookupCombo::NotInList hook);
    // More columns of a lookup field's source shown in its drop-down after the looked-up one.
    void setColumnLookupColumns(const QString &fieldName, const QList<DBLookupCombo::ListColumn> &columns);

    void setCheckBoxSingleClick(bool on) { m_singleClick = on; }
    bool checkBoxSingleClick() const { return m_singleClick; }
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    void setRecordIndicator(bool shown);
    bool hasRecordIndicator() const;
    void setTextWrap(bool on);
    void setTitlesClickable(bool on);
    void setTitleColors(const QColor &text, const QColor &background);
    void setTitleAlignment(Qt::Alignment alignment);

    void setKeyHook(KeyHook hook) { m_keyHook = std::move(hook); }
    void setToggleHook(ToggleHook hook) { m_toggleHook = std::move(hook); }
    // Turns the Enter convention on; `afterLastColumn` is the window's own
    // continuation after the save question on the last column.
    void setEnterConvention(std::function<void()> afterLastColumn = {});
    // The question Ctrl+Del asks, when the row takes more with it than itself.
    void setDeleteQuestion(std::function<QString()> question) { m_deleteQuestion = std::move(question); }
    void clearEnterConvention();
    bool hasEnterConvention() const { return m_enterConvention; }

    // The width a date column needs to show its rows' dates, and any month's, whole.
    // Date columns are never narrower.
    int dateWidth(int column) const;
    // The widest text the column shows over all rows, in the grid's font (0
    // without rows); kept until the rows, their values or the font change.
    qreal widestText(int column) const;

    QString currentFieldName() const;
    // Selects the field's column on the current row and focuses the grid.
    bool selectField(const QString &fieldName);
    // Writes an open cell editor's text into the record; false when the text
    // was refused (the editor stays open).
    bool commitPendingEdit();
    bool isEditorOpen() const;
    // What Enter does under the convention.
    void handleEnter();
    // What Space or a click on a check-box cell does.
    void toggleCell(const QModelIndex &index);

Q_SIGNALS:
    void titleClicked(const QString &fieldName);
    // The current column changed (the user moved between cells).
    void currentFieldChanged(const QString &fieldName);

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    friend class DBGridDelegate;
    friend class GridTabKeys;

    struct ColumnEditor
    {
        std::optional<PictureMask> mask;
        QString maskMessage;
        QPointer<DataSet> listSource;
        QString listKey;
        QList<DBLookupCombo::ListColumn> listColumns;
        std::optional<DBLookupCombo::Style> style;
        DBLookupCombo::NotInList notInList;
        QList<DBLookupCombo::ListColumn> lookupColumns;
    };

    const ColumnEditor *editorOf(int column) const;
    ColumnEditor &editorFor(const QString &fieldName) { return m_editors[fieldName.toLower()]; }
    void followDataSet();
    void applyWidths();
    int lastColumn() const;
    int nextColumn(int column) const;
    bool previewKey(QKeyEvent &event);
    // Ctrl+Tab, or Tab past the last cell (Shift+Tab before the first), goes to the window's next control.
    bool tabLeaves(const QKeyEvent &event) const;
    bool atEnd(bool next) const;
    void leave(bool next);
    void refuse(const QString &message);

    QPointer<DataSet> m_dataSet;
    DataSetModel *m_model = nullptr;
    DBGridDelegate *m_delegate;
    MessageBoxes &m_boxes;
    QHash<QString, ColumnEditor> m_editors;
    mutable QHash<int, qreal> m_widest; // by column, measured in m_widestFont
    mutable QFont m_widestFont;
    KeyHook m_keyHook;
    ToggleHook m_toggleHook;
    std::function<void()> m_afterLastColumn;
    std::function<QString()> m_deleteQuestion;
    bool m_enterConvention = false;
    bool m_singleClick = false;
    bool m_readOnly = false;
    bool m_pressedOnCurrent = false;
    bool m_syncing = false;
};

#pragma once

#include "core/data/DataSet.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

// A table model over the rows a DataSet holds in memory, for grids and
// drop-down lists. Reading a cell never touches the database, so a grid over
// many rows scrolls at the speed of the snapshot.
//
// Rows are the data set's rows (0-based); the model follows the data set's
// row signals. Edits go through Field::setValue on the data set's current row
// (a view must make the edited row current first; DBGrid does).
//
// The data set tells of a row that came or went after the fact; until the
// model has announced it, the model keeps showing the rows as they were, so a
// view is never told of a change it has already been shown.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Column
    {
        Column() = default;
        Column(const QString &fieldName, const QString &title = QString(), int width = 0, bool checkBox = false)
            : fieldName(fieldName), title(title), width(width), checkBox(checkBox)
        {}

        QString fieldName;
        // Title lines are separated by "\n"; empty: the field's label.
        QString title;
        // Width in characters; 0: the field's display width.
        int width = 0;
        // Shown as a check box (ticked when the value is true or non-zero).
        // Yes/no fields always are.
        bool checkBox = false;
        // How a value is shown, where displayText() will not do; the edit and
        // sort role keep the value itself.
        std::function<QString(const QVariant &)> display;
        // Unset (0 / invalid): the model's defaults below.
        Qt::Alignment titleAlignment = {};
        // The cells' alignment; unset: by the field's kind.
        Qt::Alignment alignment = {};
        QColor titleColor;
        QColor titleBackground;
    };

    explicit DataSetModel(DataSet &dataSet, QObject *parent = nullptr);

    DataSet &dataSet() const { return *m_dataSet; }

    // An empty list shows every visible field in data set order (also after
    // the data set is reopened with other fields).
    void setColumns(const QList<Column> &columns);
    const QList<Column> &columns() const { return m_columns; }
    // The column as shown, with defaults filled in from the field.
    Column column(int column) const;
    int columnOf(const QString &fieldName) const; // case-insensitive; -1 when not shown
    // nullptr when the column's field does not exist (yet).
    Field *field(int column) const;
    bool isCheckColumn(int column) const;
    // The column shows dates (a date/time field not shown as a check box).
    bool isDateColumn(int column) const;
    // The cell may be changed by the user: the model, data set and field allow it.
    bool isWritable(int column) const;

    // Text shown for a value (dates in the short date format).
    static QString displayText(const QVariant &value);
    // The text a value shows in the column: the column's display, or displayText().
    QString shownText(int column, const QVariant &value) const;
    // Every text the column shows over all rows, each once: a column fitted to
    // its widest text measures each distinct text once, not every row.
    QStringList shownTexts(int column) const;
    // The value a check-box cell toggles to.
    static QVariant toggledValue(const Field &field, const QVariant &value);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Defaults for columns that set no title colour or alignment of their own.
    void setTitleColors(const QColor &text, const QColor &background);
    void setTitleAlignment(Qt::Alignment alignment);

    // A read-only model refuses every edit (the data set may still be writable).
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    // True while rows come or go: the data set is in the middle of a change,
    // and views must not move it (their current index moves by itself then).
    bool isUpdatingRows() const { return m_updatingRows; }

Q_SIGNALS:
    // The data set's current row moved (0-based, -1 for none).
    void currentRowChanged(int row);

private:
    void onRowsReset();
    void onRowInserted(int row);
    void onRowRemoved(int row);
    void onDataSetGone();
    void onFieldChanged();
    void onStateChanged();
    void rebuildColumns();
    int dataSetRows() const;
    // The data set's row shown as `row`; -1 for none (the row being announced
    // as removed, or one past the data set's end).
    int sourceRow(int row) const;
    // Peek: for passes over every row, which keep no converted copy of them.
    enum class Read { Keep, Peek };
    QVariant valueAt(int row, const Field &field, Read read = Read::Keep) const;

    QPointer<DataSet> m_dataSet;
    QList<Column> m_requested;
    QList<Column> m_columns;
    QList<Field *> m_fields;
    QColor m_titleColor;
    QColor m_titleBackground;
    Qt::Alignment m_titleAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    // The rows as views were last told of them.
    int m_rows = 0;
    // While a row the data set already added or dropped is being announced.
    enum class Pending { None, Inserted, Removed };
    Pending m_pending = Pending::None;
    int m_pendingRow = -1;
    bool m_readOnly = false;
    bool m_updatingRows = false;
};

#include "gui/data/DBGrid.h"

#include "core/common/Dates.h"
#include "core/common/MessageBoxes.h"
#include "core/data/DataSet.h"
#include "core/data/Field.h"
#include "gui/data/DataEntry.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>

#include <cmath>

namespace {

bool isEnter(const QKeyEvent &event)
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

// The key a lookup cell stores: the key field of a lookup field, else the field itself.
Field *storageOf(Field *field)
{
    if (field && field->isLookup() && field->lookup() && field->lookup()->keyFields.size() == 1)
        return field->dataSet().findField(field->lookup()->keyFields.first());
    return field;
}

} // namespace

class DBGridDelegate : public QStyledItemDelegate
{
public:
    explicit DBGridDelegate(DBGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget *editor() const { return m_editor; }
    // Checks the open editor's text; shows the refusal unless one was just shown.
    bool validate(bool quiet = false);
    bool refusedJustNow() const { return m_refusedJustNow; }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    void markRefused();

    DBGrid *m_grid;
    mutable QPointer<QWidget> m_editor;
    mutable QModelIndex m_index;
    bool m_validating = false;
    bool m_refusedJustNow = false;
};

QWidget *DBGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    Field *field = m_grid->m_model->field(index.column());
    if (!field || m_grid->m_model->isCheckColumn(index.column()))
        return nullptr;
    const DBGrid::ColumnEditor *config = m_grid->editorOf(index.column());
    QWidget *editor = nullptr;
    if ((config && config->listSource) || (field->isLookup() && field->lookup() && field->lookup()->source)) {
        auto *combo = new DBLookupCombo(parent);
        if (config && config->listSource)
            combo->setList(config->listSource, config->listKey, config->listColumns);
        else
            combo->setListFromLookup(*field, config ? config->lookupColumns : QList<DBLookupCombo::ListColumn>());
        combo->setStyle(config && config->style ? *config->style : DBLookupCombo::Style::List);
        if (config && config->notInList)
            combo->setNotInList(config->notInList);
        combo->setFrame(false);
        editor = combo;
    } else {
        auto *line = new QLineEdit(parent);
        line->setFrame(false);
        if (field->kind() == FieldKind::Text && field->size() > 0)
            line->setMaxLength(field->size());
        editor = line;
    }
    editor->setAccessibleName(
        m_grid->m_model->column(index.column()).title.replace(QLatin1Char('\n'), QLatin1Char(' ')));
    m_editor = editor;
    m_index = index;
    return editor;
}

void DBGridDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    if (editor == m_editor)
        m_editor = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

void DBGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    Field *field = m_grid->m_model->field(index.column());
    if (!field)
        return;
    if (auto *combo = qobject_cast<DBLookupCombo *>(editor)) {
        const DBGrid::ColumnEditor *config = m_grid->editorOf(index.column());
        Field *storage = (config && config->listSource) ? field : storageOf(field);
        combo->setValue(storage ? storage->value() : QVariant());
        return;
    }
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setText(DataSetModel::displayText(index.data(Qt::EditRole)));
}

void DBGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const
{
    Field *field = m_grid->m_model->field(index.column());
    DataSet *ds = m_grid->m_dataSet;
    if (!field || !ds || index.row() != ds->recNo() - 1 || !ds->isEditing())
        return;
    if (auto *combo = qobject_cast<DBLookupCombo *>(editor)) {
        const DBGrid::ColumnEditor *config = m_grid->editorOf(index.column());
        Field *storage = (config && config->listSource) ? field : storageOf(field);
        const QVariant key = combo->value();
        if (storage && key.toString() != storage->value().toString())
            storage->setValue(key);
        return;
    }
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line || !line->isModified())
        return;
    QString problem;
    if (const std::optional<QVariant> value
        = DataEntry::valueFromText(*field, line->text(), EditMasks::maskMessage(EditMasks::MaskKind::Date), &problem))
        field->setValue(*value);
}

void DBGridDelegate::markRefused()
{
    m_refusedJustNow = true;
    QTimer::singleShot(0, this, [this] { m_refusedJustNow = false; });
}

bool DBGridDelegate::validate(bool quiet)
{
    if (!m_editor || m_validating)
        return !m_validating;
    Field *field = m_grid->m_model->field(m_index.column());
    if (!field)
        return true;
    m_validating = true;
    bool ok = true;
    if (auto *combo = qobject_cast<DBLookupCombo *>(m_editor.data())) {
        ok = combo->acceptText();
    } else if (auto *line = qobject_cast<QLineEdit *>(m_editor.data())) {
        const DBGrid::ColumnEditor *config = m_grid->editorOf(m_index.column());
        QString problem;
        if (config && config->mask && !line->text().isEmpty() && !config->mask->matches(line->text()))
            problem = config->maskMessage;
        else if (line->isModified())
            DataEntry::valueFromText(*field, line->text(), EditMasks::maskMessage(EditMasks::MaskKind::Date), &problem);
        if (!problem.isEmpty()) {
            ok = false;
            if (!quiet && !m_refusedJustNow)
                m_grid->refuse(problem);
            markRefused();
        }
    }
    m_validating = false;
    if (!ok && m_editor)
        m_editor->setFocus(Qt::OtherFocusReason);
    return ok;
}

bool DBGridDelegate::eventFilter(QObject *object, QEvent *event)
{
    if (object != m_editor)
        return QStyledItemDelegate::eventFilter(object, event);
    if (event->type() == QEvent::KeyPress) {
        auto &key = static_cast<QKeyEvent &>(*event);
        if (m_grid->previewKey(key))
            return true;
        if (isEnter(key) && m_grid->m_enterConvention) {
            m_grid->handleEnter();
            return true;
        }
        switch (key.key()) {
        case Qt::Key_Escape:
            return QStyledItemDelegate::eventFilter(object, event);
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            if (!validate())
                return true;
            if (m_grid->tabLeaves(key)) {
                m_grid->leave(key.key() == Qt::Key_Tab && !(key.modifiers() & Qt::ShiftModifier));
                return true;
            }
            return QStyledItemDelegate::eventFilter(object, event);
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            if (qobject_cast<QLineEdit *>(m_editor.data()) && !validate())
                return true;
            break;
        default:
            break;
        }
    } else if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent &>(*event).reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || m_validating)
            return false;
        if (!validate()) {
            QTimer::singleShot(0, m_editor, [editor = m_editor] {
                if (editor)
                    editor->setFocus(Qt::OtherFocusReason);
            });
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

bool DBGridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                 const QModelIndex &index)
{
    if (!m_grid->m_model->isCheckColumn(index.column()))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        const auto &mouse = static_cast<QMouseEvent &>(*event);
        if (mouse.button() == Qt::LeftButton && option.rect.contains(mouse.position().toPoint())
            && (m_grid->m_singleClick || m_grid->m_pressedOnCurrent))
            m_grid->toggleCell(index);
        return true;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent &>(*event).key();
        if (key == Qt::Key_Space || key == Qt::Key_Select) {
            m_grid->toggleCell(index);
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

// QMdiArea takes Ctrl+Tab (the next inner window) in an application-wide filter, before any widget sees
// the key. In a grid, or its cell editor, the key leaves the grid: this filter is put ahead of that one.
class GridTabKeys final : public QObject
{
public:
    static void putFirst()
    {
        static QPointer<GridTabKeys> filter;
        if (!filter)
            filter = new GridTabKeys(qApp);
        qApp->removeEventFilter(filter);
        qApp->installEventFilter(filter);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto &key = static_cast<QKeyEvent &>(*event);
        if (!(key.modifiers() & Qt::ControlModifier) || (key.key() != Qt::Key_Tab && key.key() != Qt::Key_Backtab))
            return false;
        for (auto *w = static_cast<QWidget *>(watched); w && !w->isWindow(); w = w->parentWidget()) {
            if (auto *grid = qobject_cast<DBGrid *>(w)) {
                grid->leave(key.key() == Qt::Key_Tab && !(key.modifiers() & Qt::ShiftModifier));
                return true;
            }
        }
        return false;
    }

private:
    using QObject::QObject;
};

DBGrid::DBGrid(MessageBoxes &boxes, QWidget *parent)
    : QTableView(parent), m_delegate(new DBGridDelegate(this)), m_boxes(boxes)
{
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    setTabKeyNavigation(true);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("\u25B6")) + 8);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (m_model && m_model->field(section))
            Q_EMIT titleClicked(m_model->field(section)->name());
        else if (m_model)
            Q_EMIT titleClicked(m_model->columns().value(section).fieldName);
    });
}

DBGrid::~DBGrid() = default;

void DBGrid::setDataSet(DataSet *dataSet, const QList<DataSetModel::Column> &columns)
{
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    DataSetModel *old = m_model;
    m_dataSet = dataSet;
    m_model = nullptr;
    if (dataSet) {
        m_model = new DataSetModel(*dataSet, this);
        m_model->setColumns(columns);
        m_model->setReadOnly(m_readOnly);
        connect(m_model, &DataSetModel::currentRowChanged, this, &DBGrid::followDataSet);
        // Before anything that measures again after the change.
        const auto forgetWidths = [this] {
            m_widest.clear();
        };
        connect(m_model, &QAbstractItemModel::modelReset, this, forgetWidths);
        connect(m_model, &QAbstractItemModel::rowsInserted, this, forgetWidths);
        connect(m_model, &QAbstractItemModel::rowsRemoved, this, forgetWidths);
        connect(m_model, &QAbstractItemModel::dataChanged, this, forgetWidths);
        connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
            applyWidths();
            followDataSet();
        });
        connect(m_model, &QAbstractItemModel::rowsRemoved, this, &DBGrid::followDataSet);
        connect(m_model, &QAbstractItemModel::rowsInserted, this, &DBGrid::followDataSet);
        connect(dataSet, &DataSet::stateChanged, this, [this] {
            // A cancelled or posted record must not take a stale editor's text later.
            if (m_dataSet && !m_dataSet->isEditing() && m_delegate->editor())
                closeEditor(m_delegate->editor(), QAbstractItemDelegate::RevertModelCache);
        });
    }
    setModel(m_model);
    delete old;
    applyWidths();
    followDataSet();
}

void DBGrid::setColumns(const QList<DataSetModel::Column> &columns)
{
    if (!m_model)
        return;
    m_model->setColumns(columns);
}

const DBGrid::ColumnEditor *DBGrid::editorOf(int column) const
{
    if (!m_model)
        return nullptr;
    const auto it = m_editors.constFind(m_model->columns().value(column).fieldName.toLower());
    return it == m_editors.constEnd() ? nullptr : &*it;
}

void DBGrid::setColumnMask(const QString &fieldName, EditMasks::MaskKind kind)
{
    ColumnEditor &e = editorFor(fieldName);
    e.mask = EditMasks::mask(kind);
    e.maskMessage = EditMasks::maskMessage(kind);
}

void DBGrid::setColumnMask(const QString &fieldName, const PictureMask &mask, const QString &message)
{
    ColumnEditor &e = editorFor(fieldName);
    e.mask = mask;
    e.maskMessage = message.isEmpty() ? EditMasks::standardMaskMessage() : message;
}

void DBGrid::setColumnLookup(const QString &fieldName, DataSet *source, const QString &keyField,
                             const QList<DBLookupCombo::ListColumn> &columns, DBLookupCombo::Style style)
{
    ColumnEditor &e = editorFor(fieldName);
    e.listSource = source;
    e.listKey = keyField;
    e.listColumns = columns;
    e.style = style;
}

void DBGrid::setColumnLookupStyle(const QString &fieldName, DBLookupCombo::Style style)
{
    editorFor(fieldName).style = style;
}

void DBGrid::setColumnNotInList(const QString &fieldName, DBLookupCombo::NotInList hook)
{
    editorFor(fieldName).notInList = std::move(hook);
}

void DBGrid::setColumnLookupColumns(const QString &fieldName, const QList<DBLookupCombo::ListColumn> &columns)
{
    editorFor(fieldName).lookupColumns = columns;
}

void DBGrid::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (m_model)
        m_model->setReadOnly(readOnly);
    if (readOnly && m_delegate->editor())
        closeEditor(m_delegate->editor(), QAbstractItemDelegate::RevertModelCache);
}

void DBGrid::setRecordIndicator(bool shown)
{
    verticalHeader()->setVisible(shown);
}

bool DBGrid::hasRecordIndicator() const
{
    return !verticalHeader()->isHidden();
}

void DBGrid::setTextWrap(bool on)
{
    setWordWrap(on);
    const int lines = on ? 2 : 1;
    verticalHeader()->setDefaultSectionSize(fontMetrics().lineSpacing() * lines + 6);
}

void DBGrid::setTitlesClickable(bool on)
{
    horizontalHeader()->setSectionsClickable(on);
}

void DBGrid::setTitleColors(const QColor &text, const QColor &background)
{
    if (m_model)
        m_model->setTitleColors(text, background);
}

void DBGrid::setTitleAlignment(Qt::Alignment alignment)
{
    if (m_model)
        m_model->setTitleAlignment(alignment);
}

void DBGrid::setEnterConvention(std::function<void()> afterLastColumn)
{
    m_enterConvention = true;
    m_afterLastColumn = std::move(afterLastColumn);
}

void DBGrid::clearEnterConvention()
{
    m_enterConvention = false;
    m_afterLastColumn = nullptr;
}

void DBGrid::applyWidths()
{
    if (!m_model)
        return;
    const int charWidth = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const int chars = m_model->column(c).width;
        int width = chars > 0 ? chars * charWidth + 8 : columnWidth(c);
        // Character widths were chosen for one date format; other locales write longer dates.
        if (m_model->isDateColumn(c))
            width = std::max(width, dateWidth(c));
        if (chars > 0 || width != columnWidth(c))
            setColumnWidth(c, width);
    }
}

int DBGrid::dateWidth(int column) const
{
    if (!m_model)
        return 0;
    // Cells measure their text in fractions of a pixel and cut it when it is wider than the cell.
    const QFontMetricsF metrics(font());
    // Every month keeps the width steady from one set of rows to the next; the rows
    // themselves make sure no date shown is cut.
    qreal widest = 0;
    for (int month = 1; month <= 12; ++month)
        widest = std::max(widest, metrics.horizontalAdvance(Dates::shortDate(QDate(2000, month, 28))));
    widest = std::max(widest, widestText(column));
    // The room the style keeps on both sides of a cell's text, and the grid line the cell gives up.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return int(std::ceil(widest)) + 2 * margin + (showGrid() ? 1 : 0);
}

qreal DBGrid::widestText(int column) const
{
    if (!m_model)
        return 0;
    if (font() != m_widestFont) {
        m_widest.clear();
        m_widestFont = font();
    }
    const auto known = m_widest.constFind(column);
    if (known != m_widest.constEnd())
        return *known;
    const QFontMetricsF metrics(font());
    qreal widest = 0;
    for (const QString &text : m_model->shownTexts(column))
        widest = std::max(widest, metrics.horizontalAdvance(text));
    m_widest.insert(column, widest);
    return widest;
}

void DBGrid::followDataSet()
{
    if (m_syncing || !m_model || !m_dataSet)
        return;
    const int row = m_dataSet->recNo() - 1;
    if (row < 0 || row >= m_model->rowCount())
        return;
    const int column = qMax(0, currentIndex().column());
    const QModelIndex target = m_model->index(row, qMin(column, m_model->columnCount() - 1));
    if (target == currentIndex())
        return;
    m_syncing = true;
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    m_syncing = false;
    scrollTo(target);
}

void DBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // QTableView tells screen readers the focus moved to the new cell, also when the grid only follows its data
    // set while another control has the focus; the focus has not moved then.
    if (hasFocus())
        QTableView::currentChanged(current, previous);
    else
        QAbstractItemView::currentChanged(current, previous);
    if (m_syncing || !m_dataSet || !current.isValid() || m_model->isUpdatingRows())
        return;
    if (current.row() != m_dataSet->recNo() - 1) {
        m_syncing = true;
        m_dataSet->moveTo(current.row() + 1);
        m_syncing = false;
        // A refused move (a veto, a failed post) puts the grid back on the data set's row.
        if (current.row() != m_dataSet->recNo() - 1) {
            QTimer::singleShot(0, this, &DBGrid::followDataSet);
            return;
        }
    }
    if (current.column() != previous.column())
        Q_EMIT currentFieldChanged(currentFieldName());
}

QString DBGrid::currentFieldName() const
{
    if (!m_model || !currentIndex().isValid())
        return QString();
    const Field *f = m_model->field(currentIndex().column());
    return f ? f->name() : m_model->columns().value(currentIndex().column()).fieldName;
}

bool DBGrid::selectField(const QString &fieldName)
{
    if (!m_model)
        return false;
    const int column = m_model->columnOf(fieldName);
    if (column < 0)
        return false;
    const int row = m_dataSet ? m_dataSet->recNo() - 1 : -1;
    if (row >= 0)
        setCurrentIndex(m_model->index(row, column));
    setFocus(Qt::OtherFocusReason);
    return true;
}

bool DBGrid::isEditorOpen() const
{
    return m_delegate->editor() != nullptr;
}

bool DBGrid::commitPendingEdit()
{
    QWidget *editor = m_delegate->editor();
    if (!editor)
        return true;
    if (!m_delegate->validate())
        return false;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    setFocus(Qt::OtherFocusReason);
    return true;
}

void DBGrid::refuse(const QString &message)
{
    m_boxes.error(message);
}

int DBGrid::lastColumn() const
{
    if (!m_model)
        return -1;
    for (int c = m_model->columnCount() - 1; c >= 0; --c) {
        if (!isColumnHidden(c))
            return c;
    }
    return -1;
}

int DBGrid::nextColumn(int column) const
{
    for (int c = column + 1; m_model && c < m_model->columnCount(); ++c) {
        if (!isColumnHidden(c))
            return c;
    }
    return column;
}

void DBGrid::handleEnter()
{
    if (!m_dataSet || !m_dataSet->isActive() || !m_model)
        return;
    if (!m_dataSet->isEditing()) {
        if (m_readOnly || !m_dataSet->canModify())
            return;
        if (m_dataSet->isEmpty())
            m_dataSet->insert();
        else
            m_dataSet->edit();
        return;
    }
    const int column = currentIndex().column();
    if (!commitPendingEdit())
        return;
    const int row = m_dataSet->recNo() - 1;
    if (column < lastColumn()) {
        setCurrentIndex(m_model->index(row, column < 0 ? 0 : nextColumn(column)));
        return;
    }
    if (m_dataSet->isEditing())
        DataEntry::askSaveChanges(m_boxes, *m_dataSet, QStringLiteral("Would you like to save changes?"));
    if (m_afterLastColumn)
        m_afterLastColumn();
}

void DBGrid::toggleCell(const QModelIndex &index)
{
    if (!m_model || !m_dataSet || !index.isValid() || !m_model->isWritable(index.column()))
        return;
    if (index.row() != m_dataSet->recNo() - 1)
        return;
    Field *field = m_model->field(index.column());
    if (m_toggleHook && !m_toggleHook(*field))
        return;
    if (!m_dataSet->isEditing() && !(m_dataSet->edit() && m_dataSet->isEditing()))
        return;
    field->setValue(DataSetModel::toggledValue(*field, field->value()));
}

bool DBGrid::previewKey(QKeyEvent &event)
{
    return m_keyHook && m_keyHook(event);
}

bool DBGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    const bool opens = index.isValid() && m_model && m_dataSet && (m_model->flags(index) & Qt::ItemIsEditable)
                       && state() != EditingState && (trigger == AllEditTriggers || (editTriggers() & trigger));
    // Only the data set's own row takes an entry: after a refused move (a save refused by Tab on the last
    // column) Qt still opens the next row's cell, whose text would go nowhere.
    if (opens && index.row() != m_dataSet->recNo() - 1)
        return false;
    if (opens && !m_dataSet->isEditing() && !(m_dataSet->edit() && m_dataSet->isEditing()))
        return false;
    if (!QTableView::edit(index, trigger, event))
        return false;
    // Typing after a click or F2 replaces the cell; a typed key has already started a new text.
    if (trigger != AnyKeyPressed) {
        if (auto *line = qobject_cast<QLineEdit *>(m_delegate->editor()))
            line->selectAll();
    }
    return true;
}

bool DBGrid::tabLeaves(const QKeyEvent &event) const
{
    if (event.key() != Qt::Key_Tab && event.key() != Qt::Key_Backtab)
        return false;
    if (event.modifiers() & Qt::ControlModifier)
        return true;
    const bool next = event.key() == Qt::Key_Tab && !(event.modifiers() & Qt::ShiftModifier);
    return atEnd(next);
}

bool DBGrid::atEnd(bool next) const
{
    if (!m_model || m_model->rowCount() == 0)
        return true;
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return true;
    int first = 0;
    while (first < m_model->columnCount() && isColumnHidden(first))
        ++first;
    return next ? current.row() == m_model->rowCount() - 1 && current.column() >= lastColumn()
                : current.row() == 0 && current.column() <= first;
}

void DBGrid::leave(bool next)
{
    if (!commitPendingEdit())
        return;
    setFocus(Qt::TabFocusReason);
    QWidget::focusNextPrevChild(next);
}

void DBGrid::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    GridTabKeys::putFirst();
}

bool DBGrid::focusNextPrevChild(bool next)
{
    // Tab walks the cells, and out of the grid from its last one.
    if (hasFocus() && atEnd(next))
        return QWidget::focusNextPrevChild(next);
    return QTableView::focusNextPrevChild(next);
}

void DBGrid::keyPressEvent(QKeyEvent *event)
{
    if (previewKey(*event))
        return;
    // Ctrl+Tab and Ctrl+Shift+Tab leave the grid, as in every widget that uses Tab itself.
    if (tabLeaves(*event)) {
        leave(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        event->accept();
        return;
    }
    if (isEnter(*event) && m_enterConvention) {
        handleEnter();
        event->accept();
        return;
    }
    if (m_dataSet && m_dataSet->isActive() && !m_readOnly) {
        if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier && m_dataSet->canModify()) {
            m_dataSet->insert();
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier && m_dataSet->canModify()
            && !m_dataSet->isEmpty()) {
            if (m_boxes.okCancel(m_deleteQuestion ? m_deleteQuestion() : QStringLiteral("Delete record?")))
                m_dataSet->remove();
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Escape && m_dataSet->isEditing()) {
            m_dataSet->cancel();
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void DBGrid::mousePressEvent(QMouseEvent *event)
{
    if (m_delegate->editor() && !m_delegate->validate(m_delegate->refusedJustNow())) {
        event->accept();
        return;
    }
    m_pressedOnCurrent = indexAt(event->position().toPoint()) == currentIndex();
    QTableView::mousePressEvent(event);
}

void DBGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_pressedOnCurrent = indexAt(event->position().toPoint()) == currentIndex();
    QTableView::mouseDoubleClickEvent(event);
}

#include "gui/data/DBLookupCombo.h"

#include "core/data/DataSet.h"
#include "core/data/Field.h"
#include "gui/data/DataSetModel.h"
#include "gui/data/FieldLink.h"

#include <QCompleter>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

namespace {

bool sameKey(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
}

} // namespace

DBLookupCombo::DBLookupCombo(QWidget *parent) : QComboBox(parent), m_link(new FieldLink(this, [this] { refresh(); }))
{
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::activated, this, [this](int row) {
        if (m_settling || m_looking)
            return;
        const QVariant key = keyAt(row);
        // A picker hears only of a change.
        if (isPicker() && !key.isNull() && sameKey(key, m_value)) {
            setValue(key);
            return;
        }
        choose(key);
    });
}

DBLookupCombo::~DBLookupCombo() = default;

void DBLookupCombo::setList(DataSet *source, const QString &keyField, const QList<ListColumn> &columns,
                            const QString &searchField)
{
    m_source = source;
    m_keyField = keyField;
    m_columns = columns;
    m_searchField = searchField.isEmpty() && !columns.isEmpty() ? columns.first().fieldName : searchField;
    if (!source)
        return;
    QList<DataSetModel::Column> modelColumns;
    int searchColumn = -1;
    for (const ListColumn &c : columns) {
        if (c.fieldName.compare(m_searchField, Qt::CaseInsensitive) == 0)
            searchColumn = int(modelColumns.size());
        modelColumns.append({c.fieldName, QString(), c.width});
    }
    if (searchColumn < 0) {
        searchColumn = int(modelColumns.size());
        modelColumns.append({m_searchField, QString(), 0});
    }
    auto *model = new DataSetModel(*source, this);
    model->setColumns(modelColumns);
    model->setReadOnly(true);
    const QVariant keep = m_value;
    m_settling = true;
    setModel(model);
    setModelColumn(searchColumn);
    m_settling = false;
    delete m_model;
    m_model = model;
    connect(model, &QAbstractItemModel::modelReset, this, [this] { setValue(m_value); });
    if (completer()) {
        completer()->setCaseSensitivity(Qt::CaseInsensitive);
        completer()->setCompletionMode(QCompleter::InlineCompletion);
    }
    applyColumns();
    if (m_link->field())
        refresh();
    else
        setValue(keep);
}

void DBLookupCombo::setListFromLookup(const Field &lookupField, const QList<ListColumn> &moreColumns)
{
    const Field::LookupDef *def = lookupField.lookup();
    if (!def || !def->source || def->sourceKeyFields.isEmpty())
        return;
    setList(def->source, def->sourceKeyFields.first(),
            QList<ListColumn>{{def->resultField, lookupField.displayWidth()}} + moreColumns);
}

DataSet *DBLookupCombo::listSource() const
{
    return m_source;
}

void DBLookupCombo::applyColumns()
{
    if (!m_model)
        return;
    const int visible = int(m_columns.size());
    auto *table = qobject_cast<QTableView *>(view());
    // One column needs no table; a table from an earlier list stays and shows the new list's columns.
    if (visible <= 1 && !table)
        return;
    if (!table) {
        table = new QTableView(this);
        table->horizontalHeader()->hide();
        table->verticalHeader()->hide();
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setShowGrid(false);
        setView(table);
    }
    const int shown = qMax(visible, 1);
    const int charWidth = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    int total = 0;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        table->setColumnHidden(c, c >= shown);
        if (c >= shown)
            continue;
        const int chars = m_model->column(c).width > 0 ? m_model->column(c).width : 10;
        table->setColumnWidth(c, chars * charWidth + 8);
        total += chars * charWidth + 8;
    }
    table->setMinimumWidth(total + 4);
}

void DBLookupCombo::setStyle(Style style)
{
    m_style = style;
    const QVariant keep = m_value;
    m_settling = true;
    setEditable(style == Style::Typed);
    m_settling = false;
    if (style == Style::Typed && completer()) {
        completer()->setCaseSensitivity(Qt::CaseInsensitive);
        completer()->setCompletionMode(QCompleter::InlineCompletion);
    }
    setValue(keep);
}

void DBLookupCombo::bind(DataSet *dataSet, const QString &fieldName)
{
    m_link->bind(dataSet, fieldName);
}

DataSet *DBLookupCombo::dataSet() const
{
    return m_link->dataSet();
}

Field *DBLookupCombo::field() const
{
    return m_link->field();
}

QVariant DBLookupCombo::value() const
{
    return m_value;
}

QVariant DBLookupCombo::keyAt(int row) const
{
    if (!m_source || row < 0 || row >= m_source->recordCount())
        return {};
    const Field *key = m_source->findField(m_keyField);
    return key ? m_source->valueAt(row, key->index()) : QVariant();
}

int DBLookupCombo::rowOfKey(const QVariant &key) const
{
    if (key.isNull() || !m_source)
        return -1;
    const Field *f = m_source->findField(m_keyField);
    if (!f)
        return -1;
    for (int row = 0; row < m_source->recordCount(); ++row) {
        if (sameKey(m_source->valueAt(row, f->index()), key))
            return row;
    }
    return -1;
}

int DBLookupCombo::rowOfText(const QString &text) const
{
    for (int row = 0; row < count(); ++row) {
        if (itemText(row).compare(text, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

void DBLookupCombo::setValue(const QVariant &key)
{
    m_value = key;
    const int row = rowOfKey(key);
    const bool wasSettling = m_settling;
    m_settling = true;
    setCurrentIndex(row);
    if (row < 0 && lineEdit())
        lineEdit()->clear();
    m_settling = wasSettling;
}

void DBLookupCombo::refresh()
{
    const Field *f = m_link->storageField();
    if (!f)
        return;
    setValue(f->value());
}

void DBLookupCombo::choose(const QVariant &key)
{
    if (m_link->field()) {
        if (!sameKey(key, m_link->storageField() ? m_link->storageField()->value() : QVariant())
            && !m_link->write(key)) {
            refresh();
            return;
        }
    }
    setValue(key);
    Q_EMIT picked(key);
}

void DBLookupCombo::clearValue()
{
    choose(QVariant());
}

QString DBLookupCombo::typedText() const
{
    const QLineEdit *line = lineEdit();
    if (!line)
        return currentText();
    const QString text = line->text();
    if (m_style == Style::Typed && line->hasSelectedText() && line->selectionStart() > 0
        && line->selectionEnd() == text.size())
        return text.left(line->selectionStart());
    return text;
}

bool DBLookupCombo::acceptText()
{
    return acceptText(typedText());
}

bool DBLookupCombo::acceptText(const QString &typed)
{
    if (m_style != Style::Typed || m_settling || !lineEdit())
        return true;
    if (typed.isEmpty()) {
        if (!m_value.isNull())
            clearValue();
        return true;
    }
    const int shownRow = rowOfKey(m_value);
    if (shownRow >= 0 && itemText(shownRow).compare(typed, Qt::CaseInsensitive) == 0) {
        setValue(m_value);
        return true;
    }
    const int row = rowOfText(typed);
    if (row >= 0) {
        choose(keyAt(row));
        return true;
    }
    std::optional<QVariant> added;
    if (m_notInList) {
        m_settling = true;
        added = m_notInList(typed);
        m_settling = false;
    }
    if (added && rowOfKey(*added) >= 0) {
        choose(*added);
        return true;
    }
    setValue(m_value);
    return false;
}

bool DBLookupCombo::isPicker() const
{
    return m_picker && m_link->dataSet() == nullptr && m_style == Style::List;
}

template<class Handle> void DBLookupCombo::look(Handle handle)
{
    const bool wasLooking = m_looking;
    m_looking = true;
    handle();
    m_looking = wasLooking;
}

void DBLookupCombo::keyPressEvent(QKeyEvent *event)
{
    const bool plain = event->modifiers() == Qt::NoModifier;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (isPicker() && !view()->isVisible()) {
        if (enter && plain) {
            const QVariant key = keyAt(currentIndex());
            if (!key.isNull() && !sameKey(key, m_value)) {
                choose(key);
                event->accept();
            } else {
                event->ignore();
            }
            return;
        }
        if (!(plain && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace))) {
            look([this, event] { QComboBox::keyPressEvent(event); });
            return;
        }
    }
    if (m_style == Style::List && plain && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
        if (!m_link->field() || m_link->canEdit())
            clearValue();
        event->accept();
        return;
    }
    if (m_style == Style::Typed && enter) {
        if (acceptText())
            event->ignore();
        else
            event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DBLookupCombo::wheelEvent(QWheelEvent *event)
{
    if (isPicker())
        look([this, event] { QComboBox::wheelEvent(event); });
    else
        QComboBox::wheelEvent(event);
}

void DBLookupCombo::focusOutEvent(QFocusEvent *event)
{
    // Leaving drops the selection, and with it the sign of what was typed.
    const QString typed = typedText();
    QComboBox::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    if (isPicker() && currentIndex() >= 0 && !sameKey(keyAt(currentIndex()), m_value))
        setValue(m_value);
    acceptText(typed);
}

void DBLookupCombo::showPopup()
{
    if (m_link->field() && !m_link->canEdit())
        return;
    QComboBox::showPopup();
}

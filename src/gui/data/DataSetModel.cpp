#include "gui/data/DataSetModel.h"

#include "core/common/Dates.h"
#include "core/data/DataSet.h"
#include "core/data/Field.h"

#include <QSet>

#include <bit>

DataSetModel::DataSetModel(DataSet &dataSet, QObject *parent) : QAbstractTableModel(parent), m_dataSet(&dataSet)
{
    connect(&dataSet, &DataSet::rowsReset, this, &DataSetModel::onRowsReset);
    connect(&dataSet, &DataSet::rowInserted, this, &DataSetModel::onRowInserted);
    connect(&dataSet, &DataSet::rowRemoved, this, &DataSetModel::onRowRemoved);
    connect(&dataSet, &QObject::destroyed, this, &DataSetModel::onDataSetGone);
    connect(&dataSet, &DataSet::rowChanged, this, [this](int row) {
        if (row >= 0 && row < rowCount() && !m_columns.isEmpty())
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(&dataSet, &DataSet::dataChanged, this, &DataSetModel::onFieldChanged);
    connect(&dataSet, &DataSet::stateChanged, this, &DataSetModel::onStateChanged);
    connect(&dataSet, &DataSet::currentRowChanged, this, [this](int row) {
        if (rowCount() > 0)
            Q_EMIT headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
        Q_EMIT currentRowChanged(row);
    });
    rebuildColumns();
    m_rows = dataSetRows();
}

void DataSetModel::setColumns(const QList<Column> &columns)
{
    beginResetModel();
    m_requested = columns;
    rebuildColumns();
    endResetModel();
}

void DataSetModel::rebuildColumns()
{
    m_columns.clear();
    m_fields.clear();
    if (!m_dataSet)
        return;
    if (!m_requested.isEmpty()) {
        m_columns = m_requested;
        for (const Column &c : std::as_const(m_columns))
            m_fields.append(m_dataSet->findField(c.fieldName));
        return;
    }
    for (int i = 0; i < m_dataSet->fieldCount(); ++i) {
        Field &f = m_dataSet->field(i);
        if (!f.isVisible())
            continue;
        Column c;
        c.fieldName = f.name();
        m_columns.append(c);
        m_fields.append(&f);
    }
}

void DataSetModel::onRowsReset()
{
    m_updatingRows = true;
    beginResetModel();
    // Fields appear on the first open; a column list given before that binds now.
    rebuildColumns();
    m_rows = dataSetRows();
    endResetModel();
    m_updatingRows = false;
}

void DataSetModel::onRowInserted(int row)
{
    m_updatingRows = true;
    m_pending = Pending::Inserted;
    m_pendingRow = row;
    beginInsertRows(QModelIndex(), row, row);
    m_pending = Pending::None;
    ++m_rows;
    endInsertRows();
    m_updatingRows = false;
}

void DataSetModel::onRowRemoved(int row)
{
    m_updatingRows = true;
    m_pending = Pending::Removed;
    m_pendingRow = row;
    beginRemoveRows(QModelIndex(), row, row);
    m_pending = Pending::None;
    --m_rows;
    endRemoveRows();
    m_updatingRows = false;
}

void DataSetModel::onDataSetGone()
{
    // Its fields went with it, so nothing may reach them again. This happens
    // while the window that owns both is torn down: no reset is sent, as the
    // window's own handlers of it may already be gone.
    m_requested.clear();
    m_columns.clear();
    m_fields.clear();
    m_rows = 0;
}

int DataSetModel::dataSetRows() const
{
    return m_dataSet && m_dataSet->isActive() ? m_dataSet->recordCount() : 0;
}

int DataSetModel::sourceRow(int row) const
{
    if (m_pending == Pending::Inserted && row >= m_pendingRow)
        ++row;
    else if (m_pending == Pending::Removed && row == m_pendingRow)
        return -1;
    else if (m_pending == Pending::Removed && row > m_pendingRow)
        --row;
    return row >= 0 && row < dataSetRows() ? row : -1;
}

void DataSetModel::onFieldChanged()
{
    const int row = m_dataSet->recNo() - 1;
    if (row < 0 || row >= rowCount() || m_columns.isEmpty())
        return;
    // A changed field may feed lookups and calculated fields: refresh the row.
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void DataSetModel::onStateChanged()
{
    if (rowCount() > 0)
        Q_EMIT headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

DataSetModel::Column DataSetModel::column(int column) const
{
    Column c = m_columns.value(column);
    const Field *f = field(column);
    if (!f)
        return c;
    if (c.title.isEmpty())
        c.title = f->label();
    if (c.width <= 0)
        c.width = f->displayWidth();
    if (f->kind() == FieldKind::YesNo)
        c.checkBox = true;
    if (!c.titleAlignment)
        c.titleAlignment = m_titleAlignment;
    if (!c.titleColor.isValid())
        c.titleColor = m_titleColor;
    if (!c.titleBackground.isValid())
        c.titleBackground = m_titleBackground;
    return c;
}

int DataSetModel::columnOf(const QString &fieldName) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

Field *DataSetModel::field(int column) const
{
    return m_fields.value(column);
}

bool DataSetModel::isWritable(int column) const
{
    const Field *f = field(column);
    return f && !m_readOnly && m_dataSet->canModify() && !f->isReadOnly() && !f->isCalculated()
           && f->kind() != FieldKind::Counter;
}

bool DataSetModel::isCheckColumn(int column) const
{
    const Field *f = field(column);
    return m_columns.value(column).checkBox || (f && f->kind() == FieldKind::YesNo);
}

bool DataSetModel::isDateColumn(int column) const
{
    const Field *f = field(column);
    return f && f->kind() == FieldKind::DateTime && !isCheckColumn(column);
}

QString DataSetModel::displayText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return Dates::shortDate(value.toDateTime().date());
    case QMetaType::QDate:
        return Dates::shortDate(value.toDate());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        break;
    }
    return value.toString();
}

QString DataSetModel::shownText(int column, const QVariant &value) const
{
    const Column &c = m_columns.at(column);
    return c.display ? c.display(value) : displayText(value);
}

QStringList DataSetModel::shownTexts(int column) const
{
    const Field *f = field(column);
    if (!f || isCheckColumn(column))
        return rowCount() > 0 ? QStringList{QString()} : QStringList();
    if (const auto &display = m_columns.at(column).display) {
        QSet<QString> texts;
        for (int r = 0; r < rowCount(); ++r)
            if (const int source = sourceRow(r); source >= 0)
                texts.insert(display(valueAt(source, *f, Read::Peek)));
        return texts.values();
    }
    // Grouped by value first, so a date is written out once however many rows
    // hold it (by its day: a time is not shown, and hashing a time is costly).
    QSet<QString> texts;
    QSet<QDate> dates;
    QSet<qint64> integers;
    QSet<quint64> reals; // by their bits: the same bits always give the same text
    for (int r = 0; r < rowCount(); ++r) {
        const int source = sourceRow(r);
        if (source < 0)
            continue;
        const QVariant v = valueAt(source, *f, Read::Peek);
        if (v.isNull())
            texts.insert(QString());
        else if (v.typeId() == QMetaType::QString)
            texts.insert(v.toString());
        else if (v.typeId() == QMetaType::QDateTime)
            dates.insert(v.toDateTime().date());
        else if (v.typeId() == QMetaType::QDate)
            dates.insert(v.toDate());
        else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
            integers.insert(v.toLongLong());
        else if (v.typeId() == QMetaType::Double)
            reals.insert(std::bit_cast<quint64>(v.toDouble()));
        else
            texts.insert(displayText(v));
    }
    for (const QDate &d : std::as_const(dates))
        texts.insert(displayText(d));
    for (qint64 n : std::as_const(integers))
        texts.insert(displayText(n));
    for (quint64 bits : std::as_const(reals))
        texts.insert(displayText(std::bit_cast<double>(bits)));
    return texts.values();
}

QVariant DataSetModel::toggledValue(const Field &field, const QVariant &value)
{
    const bool on = !value.isNull() && value.toBool();
    if (field.kind() == FieldKind::YesNo)
        return !on;
    // Numeric flags keep the original engine's true of -1.
    return on ? QVariant(qint64(0)) : QVariant(qint64(-1));
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::valueAt(int row, const Field &field, Read read) const
{
    // `row` is the data set's. The row being edited shows its pending values.
    if (row == m_dataSet->recNo() - 1 && m_dataSet->isEditing())
        return field.value();
    return read == Read::Peek ? m_dataSet->peekAt(row, field.index()) : m_dataSet->valueAt(row, field.index());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Field *f = field(index.column());
    const int row = sourceRow(index.row());
    if (!f || row < 0)
        return {};
    const bool check = isCheckColumn(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return check ? QVariant() : QVariant(shownText(index.column(), valueAt(row, *f)));
    case Qt::EditRole:
        return valueAt(row, *f);
    case Qt::CheckStateRole: {
        if (!check)
            return {};
        const QVariant v = valueAt(row, *f);
        return (!v.isNull() && v.toBool()) ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::TextAlignmentRole:
        if (check)
            return int(Qt::AlignCenter);
        if (const Qt::Alignment own = m_columns.value(index.column()).alignment; own != Qt::Alignment())
            return int(own);
        if (f->kind() == FieldKind::Long || f->kind() == FieldKind::Counter)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::AccessibleTextRole:
        if (check) {
            const QVariant v = valueAt(row, *f);
            return (!v.isNull() && v.toBool()) ? QStringLiteral("Yes") : QStringLiteral("No");
        }
        return shownText(index.column(), valueAt(row, *f));
    default:
        return {};
    }
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !m_dataSet || sourceRow(index.row()) != m_dataSet->recNo() - 1
        || !isWritable(index.column()))
        return false;
    Field *f = field(index.column());
    if (role == Qt::CheckStateRole) {
        if (!isCheckColumn(index.column()))
            return false;
        const bool on = value.toInt() == Qt::Checked;
        const QVariant current = f->value();
        if ((!current.isNull() && current.toBool()) == on)
            return true;
        return f->setValue(toggledValue(*f, current));
    }
    if (role != Qt::EditRole)
        return false;
    return f->setValue(value);
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role != Qt::DisplayRole || section < 0 || section >= rowCount())
            return {};
        const int row = sourceRow(section);
        if (row < 0 || row != m_dataSet->recNo() - 1)
            return QString();
        switch (m_dataSet->state()) {
        case DataSet::State::Edit:
            return QStringLiteral("I");
        case DataSet::State::Insert:
            return QStringLiteral("*");
        default:
            return QStringLiteral("\u25B6");
        }
    }
    if (section < 0 || section >= m_columns.size())
        return {};
    const Column c = column(section);
    if (!field(section) && c.title.isEmpty() && role == Qt::DisplayRole)
        return m_columns[section].fieldName;
    switch (role) {
    case Qt::DisplayRole:
        return c.title;
    case Qt::TextAlignmentRole:
        return int(c.titleAlignment);
    case Qt::ForegroundRole:
        return c.titleColor.isValid() ? QVariant(c.titleColor) : QVariant();
    case Qt::BackgroundRole:
        return c.titleBackground.isValid() ? QVariant(c.titleBackground) : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    const Field *f = field(index.column());
    if (!f)
        return flags;
    if (!isWritable(index.column()))
        return flags;
    return flags | (isCheckColumn(index.column()) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

void DataSetModel::setTitleColors(const QColor &text, const QColor &background)
{
    m_titleColor = text;
    m_titleBackground = background;
    if (!m_columns.isEmpty())
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void DataSetModel::setTitleAlignment(Qt::Alignment alignment)
{
    m_titleAlignment = alignment;
    if (!m_columns.isEmpty())
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void DataSetModel::setReadOnly(bool readOnly)
{
    if (readOnly == m_readOnly)
        return;
    m_readOnly = readOnly;
    if (rowCount() > 0 && !m_columns.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::CheckStateRole});
}

#include "core/data/DataSet.h"

#include "core/common/Dates.h"
#include "core/data/BoundSql.h"
#include "core/data/CalcRowGuard.h"
#include "core/data/ChangeLog.h"
#include "core/data/LookupFields.h"
#include "core/data/SqliteRowReader.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

// A row keeps its result columns as read and converts a value the first time
// it is asked for: opening a large result then costs reading it, not
// converting every cell of it.
struct DataSet::Row
{
    // The columns as SqliteRowReader packed them; empty for rows read through
    // Qt's driver, made by an insert or converted in full.
    mutable QByteArray cells;
    // Data fields, then calculated fields; sized on first use. Before its
    // conversion a data value read through Qt's driver is the driver's value.
    mutable QList<QVariant> values;
    mutable quint64 converted = 0; // data slots below 64 already converted
    mutable bool complete = false; // every data value converted
    mutable bool calculated = false;
};

namespace {

const ColumnDef *anySchemaColumn(const QString &name)
{
    for (const TableDef &t : Schema::tables())
        if (const ColumnDef *c = t.column(name))
            return c;
    return nullptr;
}

} // namespace

QString DataSet::keyPart(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("\x01");
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime().toString(Qt::ISODate);
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return v.toString().toLower();
    }
}

int DataSet::compareValues(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    switch (a.typeId()) {
    case QMetaType::QString:
        return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
    case QMetaType::LongLong:
    case QMetaType::Int: {
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case QMetaType::Bool:
        return int(a.toBool()) - int(b.toBool());
    case QMetaType::QDateTime: {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    default: {
        const QPartialOrdering o = QVariant::compare(a, b);
        if (o == QPartialOrdering::Less)
            return -1;
        if (o == QPartialOrdering::Greater)
            return 1;
        return 0;
    }
    }
}

DataSet::DataSet(const QSqlDatabase &db, QObject *parent)
    : QObject(parent), m_db(db), m_dialect(Dialect::forDatabase(db)),
      m_nullField(new Field(nullptr, Field::Role::Data, QString())), m_lookups(std::make_unique<LookupFields>(*this))
{}

DataSet::~DataSet()
{
    if (m_master)
        m_master->m_details.removeAll(this);
    for (DataSet *d : std::as_const(m_details))
        d->m_master = nullptr;
}

// --- Source -----------------------------------------------------------------

void DataSet::setSql(const QString &sql)
{
    m_sql = sql;
    m_table.clear();
}

QStringList DataSet::params() const
{
    QStringList names;
    BoundSql::toPositional(m_sql, &names);
    QStringList unique;
    for (const QString &n : std::as_const(names))
        if (!unique.contains(n, Qt::CaseInsensitive))
            unique.append(n);
    return unique;
}

void DataSet::setParam(const QString &name, const QVariant &value)
{
    for (auto &p : m_params)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
            p.second = value;
            return;
        }
    m_params.append({name, value});
}

QVariant DataSet::param(const QString &name) const
{
    for (const auto &p : m_params)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            return p.second;
    return QVariant();
}

void DataSet::setTable(const QString &table, const QString &orderBy)
{
    m_table = table;
    m_orderBy = orderBy;
    m_sql.clear();
    if (m_updateTable.isEmpty() || m_updateTable.compare(table, Qt::CaseInsensitive) == 0) {
        const TableDef *def = Schema::table(table);
        setUpdateTable(table, def ? def->primaryKey : QStringList());
    }
}

void DataSet::setMaster(DataSet *master, const QStringList &masterFields, const QStringList &detailFields)
{
    if (m_master)
        m_master->m_details.removeAll(this);
    m_master = master;
    m_masterFields = masterFields;
    m_detailFields = detailFields;
    if (m_master)
        m_master->m_details.append(this);
}

void DataSet::setUpdateTable(const QString &table, const QStringList &keyFields)
{
    if (m_writer && (table != m_updateTable || keyFields != m_keyFields))
        m_writer.reset();
    m_updateTable = table;
    m_keyFields = keyFields;
}

bool DataSet::canModify() const
{
    return !m_readOnly && !m_updateTable.isEmpty();
}

// --- Query ------------------------------------------------------------------

bool DataSet::selectSql(QString &sql, QList<QVariant> &binds)
{
    auto masterValue = [this](const QString &detailName) -> std::optional<QVariant> {
        const qsizetype i = m_detailFields.indexOf(
            QRegularExpression(QStringLiteral("^%1$").arg(QRegularExpression::escape(detailName)),
                               QRegularExpression::CaseInsensitiveOption));
        if (!m_master || i < 0 || i >= m_masterFields.size())
            return std::nullopt;
        const Field *mf = m_master->findField(m_masterFields.at(i));
        if (!mf)
            return QVariant();
        return m_dialect.bindValue(mf->value(), mf->kind(), mf->m_raw);
    };

    if (!m_table.isEmpty()) {
        const QStringList conditions = m_master ? m_detailFields : QStringList();
        QString error;
        sql = BoundSql::tableSelect(m_table, conditions, m_orderBy, &error);
        if (sql.isEmpty()) {
            m_lastError = DbError::make(error);
            return false;
        }
        for (const QString &d : conditions)
            binds << masterValue(d).value_or(QVariant());
        return true;
    }
    QStringList names;
    sql = BoundSql::toPositional(m_sql, &names);
    for (const QString &n : std::as_const(names)) {
        const std::optional<QVariant> fromMaster = masterValue(n);
        binds << (fromMaster ? *fromMaster : m_dialect.paramValue(param(n)));
    }
    return true;
}

const TableWriter &DataSet::writer()
{
    if (!m_writer) {
        m_writer = TableWriter::fromCatalog(m_db, m_updateTable, m_keyFields);
        m_keyFields = m_writer->keyFields();
    }
    return *m_writer;
}

TableWriter::ColumnValue DataSet::columnValue(const Field &field, const Row &row) const
{
    return {field.m_columnName, field.m_kind, slotValue(row, field.m_slot), field.m_raw};
}

QList<TableWriter::ColumnValue> DataSet::originalRow(const Row &row) const
{
    QList<TableWriter::ColumnValue> columns;
    for (const auto &f : m_fields)
        if (f->m_role == Field::Role::Data && f->m_slot >= 0)
            columns << columnValue(*f, row);
    return columns;
}

DbError DataSet::sqlError(const QSqlQuery &query) const
{
    return DbError::fromSqlError(query.lastError(), m_db);
}

bool DataSet::runQuery(std::vector<std::shared_ptr<Row>> &rows)
{
    QString sql;
    QList<QVariant> binds;
    if (!selectSql(sql, binds))
        return false;
    // Catalog look-ups first: a forward-only PostgreSQL result is lost when
    // another statement runs on the connection before it is read.
    writer();
    if (SqliteRowReader::canRead(m_db)) {
        SqliteRowReader reader(m_db);
        if (!reader.exec(sql, binds)) {
            m_lastError = reader.error();
            return false;
        }
        buildFields(reader.record());
        QByteArray cells;
        while (reader.next(&cells)) {
            auto row = std::make_shared<Row>();
            row->cells = std::move(cells);
            rows.push_back(std::move(row));
        }
        if (reader.error().isValid()) {
            m_lastError = reader.error();
            return false;
        }
    } else {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!BoundSql::exec(q, sql, binds)) {
            m_lastError = sqlError(q);
            return false;
        }
        buildFields(q.record());
        while (q.next()) {
            auto row = std::make_shared<Row>();
            row->values.reserve(m_slots);
            for (int i = 0; i < m_dataSlots; ++i)
                row->values.append(q.value(i));
            rows.push_back(std::move(row));
        }
        if (q.lastError().isValid()) {
            m_lastError = sqlError(q);
            return false;
        }
    }
    // How the rows just read convert, fixed now as when they were converted at once.
    m_decode.clear();
    for (const auto &f : m_fields)
        if (f->m_role == Field::Role::Data)
            m_decode.push_back({f->m_kind, f->m_raw});
    m_packedDates.clear();
    m_textDates.clear();
    return true;
}

QVariant DataSet::convert(const Row &row, int slot) const
{
    const Decode &how = m_decode[size_t(slot)];
    if (!how.raw && how.kind == FieldKind::DateTime) {
        // Dates repeat a lot (expiry days, hire dates) and local-time
        // conversion is costly, so each distinct stored text is converted once.
        int size = 0;
        if (const char *text = row.cells.isEmpty() ? nullptr : SqliteRowReader::utf8(row.cells, slot, &size)) {
            const QByteArray key = QByteArray::fromRawData(text, size);
            auto it = m_packedDates.constFind(key);
            if (it == m_packedDates.constEnd())
                it = m_packedDates.insert(QByteArray(text, size), m_dialect.storedDate(QString::fromUtf8(text, size)));
            return *it;
        }
    }
    const QVariant v = row.cells.isEmpty() ? row.values[slot] : SqliteRowReader::value(row.cells, slot);
    if (how.raw)
        return v.isNull() ? QVariant() : v;
    if (how.kind == FieldKind::DateTime && v.typeId() == QMetaType::QString && !v.isNull()) {
        const QString text = v.toString();
        auto it = m_textDates.constFind(text);
        if (it == m_textDates.constEnd())
            it = m_textDates.insert(text, m_dialect.storedDate(text));
        return *it;
    }
    return m_dialect.fromDb(v, how.kind);
}

QVariant DataSet::slotValue(const Row &row, int slot) const
{
    if (slot < 0 || slot >= m_slots)
        return QVariant();
    if (slot >= m_dataSlots) {
        if (!row.calculated) {
            // A calculation that reads another calculated field calculates the row for good.
            if (m_peeking > 0 && !m_peekingCalculation)
                return peekCalculated(row, slot);
            calculate(row);
        }
        return slot < row.values.size() ? row.values[slot] : QVariant();
    }
    if (!row.complete && m_peeking > 0 && !(slot < 64 && (row.converted & (quint64(1) << slot))))
        return convert(row, slot);
    if (!row.complete && slot >= 64)
        complete(row);
    if (!row.complete) {
        const quint64 bit = quint64(1) << slot;
        if (!(row.converted & bit)) {
            QVariant v = convert(row, slot);
            if (row.values.size() < m_slots)
                row.values.resize(m_slots);
            row.values[slot] = std::move(v);
            row.converted |= bit;
        }
    }
    return row.values[slot];
}

void DataSet::complete(const Row &row) const
{
    if (row.complete)
        return;
    QList<QVariant> values(m_slots);
    for (int slot = 0; slot < m_dataSlots; ++slot)
        values[slot] = slot < 64 && (row.converted & (quint64(1) << slot)) ? row.values[slot] : convert(row, slot);
    for (int slot = m_dataSlots; slot < m_slots && slot < row.values.size(); ++slot)
        values[slot] = row.values[slot];
    row.values = std::move(values);
    row.complete = true;
    row.cells = QByteArray();
}

void DataSet::prepareForEdit(Row &row) const
{
    complete(row);
    if (!row.calculated)
        calculate(row);
}

void DataSet::buildFields(const QSqlRecord &record)
{
    const TableWriter &tableWriter = writer();
    const TableDef *updateDef = Schema::table(m_updateTable);

    std::vector<std::unique_ptr<Field>> old;
    old.swap(m_fields);
    m_fieldsByName.clear();
    m_fieldsAsSpelt.clear();
    std::vector<std::unique_ptr<Field>> others;
    auto takeOld = [&old](const QString &name) -> std::unique_ptr<Field> {
        for (auto &f : old)
            if (f && f->m_role == Field::Role::Data && f->m_name.compare(name, Qt::CaseInsensitive) == 0)
                return std::move(f);
        return nullptr;
    };

    for (int i = 0; i < record.count(); ++i) {
        const QString column = record.fieldName(i);
        std::unique_ptr<Field> f = takeOld(column);
        if (!f) {
            const ColumnDef *def = updateDef ? updateDef->column(column) : nullptr;
            QString name = column;
            if (def) {
                name = def->name;
            } else {
                const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(column)),
                                              QRegularExpression::CaseInsensitiveOption);
                const QRegularExpressionMatch m = word.match(m_sql);
                if (m.hasMatch())
                    name = m.captured();
                else if (const ColumnDef *any = anySchemaColumn(column))
                    name = any->name;
            }
            f.reset(new Field(this, Field::Role::Data, name));
            if (def) {
                f->m_kind = def->kind;
            } else if (const std::optional<FieldKind> known = Schema::kindOf(column)) {
                f->m_kind = *known;
            } else {
                const std::optional<FieldKind> typeKind = Dialect::kindOfType(record.field(i).metaType().id());
                f->m_kind = typeKind.value_or(FieldKind::Text);
                f->m_raw = !typeKind;
            }
            const ColumnDef *sized = def ? def : anySchemaColumn(column);
            if (f->m_kind == FieldKind::Text && sized)
                f->m_size = sized->size;
            f->m_required = def && def->required && def->kind != FieldKind::Counter;
            f->m_readOnly = f->m_kind == FieldKind::Counter;
        }
        f->m_columnName = column;
        f->m_slot = i;
        // Joined and computed columns are shown but never written.
        f->m_inResult = tableWriter.writesColumn(column);
        m_fields.push_back(std::move(f));
    }
    m_dataSlots = record.count();
    m_slots = m_dataSlots;
    for (auto &f : old) {
        if (!f)
            continue;
        if (f->m_role == Field::Role::Data) {
            // Dropped from the result: kept alive for pointers, out of the list.
            f->m_inResult = false;
            f->m_slot = -1;
            others.push_back(std::move(f));
            continue;
        }
        if (f->m_role == Field::Role::Calculated)
            f->m_slot = m_slots++;
        m_fields.push_back(std::move(f));
    }
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i]->m_index = int(i);
    for (auto &f : others) {
        f->m_index = -1;
        m_retired.push_back(std::move(f));
    }
    m_fieldsByName.clear();
    m_fieldsAsSpelt.clear();
    m_lookups->reset();
}

// --- Life -------------------------------------------------------------------

bool DataSet::open()
{
    if (isActive())
        return true;
    m_lastError = DbError();
    std::vector<std::shared_ptr<Row>> rows;
    if (!runQuery(rows))
        return false;
    m_lookups->openSources();
    m_rows = std::move(rows);
    m_lastMaster = masterKey();
    rebuildView(nullptr);
    m_bof = true;
    m_eof = m_view.isEmpty();
    bumpGeneration();
    setState(State::Browse);
    Q_EMIT rowsReset();
    refreshDetails();
    Q_EMIT afterOpen();
    Q_EMIT afterScroll();
    return true;
}

void DataSet::close()
{
    if (!isActive())
        return;
    m_backup.reset();
    m_editRow = nullptr;
    m_rows.clear();
    m_view.clear();
    m_current = -1;
    m_bof = m_eof = true;
    m_state = State::Inactive;
    bumpGeneration();
    Q_EMIT rowsReset();
    Q_EMIT stateChanged(m_state);
    refreshDetails();
    Q_EMIT afterClose();
}

QString DataSet::masterKey() const
{
    if (!m_master)
        return QString();
    QStringList parts;
    for (const QString &mf : m_masterFields) {
        const Field *f = m_master->findField(mf);
        parts << (f ? keyPart(f->value()) : QString());
    }
    return parts.join(QChar(0x1f));
}

bool DataSet::requery()
{
    return reload(true);
}

bool DataSet::reload(bool keepPosition)
{
    if (!isActive())
        return open();
    if (!checkBrowseMode())
        return false;
    const QStringList oldKey = keyValuesOf(currentRow());
    const int oldIndex = m_current;
    std::vector<std::shared_ptr<Row>> rows;
    if (!runQuery(rows))
        return false;
    m_rows = std::move(rows);
    m_lastMaster = masterKey();
    rebuildView(nullptr);
    if (keepPosition && !m_view.isEmpty()) {
        int found = -1;
        if (!oldKey.isEmpty())
            for (int i = 0; i < m_view.size() && found < 0; ++i)
                if (keyValuesOf(m_view[i]) == oldKey)
                    found = i;
        m_current = found >= 0 ? found : std::clamp(oldIndex, 0, int(m_view.size()) - 1);
    }
    m_bof = m_current <= 0;
    m_eof = m_view.isEmpty();
    bumpGeneration();
    Q_EMIT rowsReset();
    Q_EMIT currentRowChanged(m_current);
    refreshDetails();
    Q_EMIT afterScroll();
    return true;
}

bool DataSet::isModified() const
{
    return isEditing() && std::any_of(m_modified.cbegin(), m_modified.cend(), [](bool m) { return m; });
}

// --- Rows and views ---------------------------------------------------------

const DataSet::Row *DataSet::activeRow() const
{
    if (m_calcRow)
        return m_calcRow;
    return currentRow();
}

DataSet::Row *DataSet::currentRow() const
{
    return m_current >= 0 && m_current < m_view.size() ? m_view[m_current] : nullptr;
}

QStringList DataSet::keyValuesOf(const Row *row) const
{
    QStringList key;
    if (!row)
        return key;
    for (const QString &k : m_keyFields) {
        const Field *f = findField(k);
        if (!f || f->m_slot < 0)
            return QStringList();
        key << keyPart(slotValue(*row, f->m_slot));
    }
    return key;
}

void DataSet::calculate(const Row &row) const
{
    // Set first: a calculation reading a calculated field gets its value so far.
    row.calculated = true;
    if (row.values.size() < m_slots)
        row.values.resize(m_slots);
    CalcRowGuard on(*this, &row);
    for (const auto &f : m_fields)
        if (f->m_role == Field::Role::Calculated && f->m_calculation && f->m_slot >= 0)
            row.values[f->m_slot] = f->m_calculation(*this);
}

void DataSet::calculateAll()
{
    for (auto &r : m_rows)
        r->calculated = false;
}

void DataSet::rebuildView(const Row *keep)
{
    m_view.clear();
    m_view.reserve(qsizetype(m_rows.size()));
    CalcRowGuard on(*this);
    for (auto &r : m_rows) {
        if (m_filtered && m_filter) {
            on.set(r.get());
            if (!m_filter(*this))
                continue;
        }
        m_view.append(r.get());
    }
    if (!m_sort.isEmpty()) {
        QList<std::pair<const Field *, bool>> keys;
        for (const SortKey &k : std::as_const(m_sort))
            if (const Field *f = findField(k.field))
                keys.append({f, k.order == Qt::DescendingOrder});
        // Values once per row, so lookups are not resolved on every comparison.
        QHash<const Row *, QList<QVariant>> values;
        values.reserve(m_view.size());
        for (Row *r : std::as_const(m_view)) {
            on.set(r);
            QList<QVariant> v;
            for (const auto &k : std::as_const(keys))
                v << k.first->value();
            values.insert(r, v);
        }
        std::stable_sort(m_view.begin(), m_view.end(), [&](const Row *a, const Row *b) {
            const QList<QVariant> &va = values[a];
            const QList<QVariant> &vb = values[b];
            for (qsizetype i = 0; i < keys.size(); ++i) {
                const int c = compareValues(va[i], vb[i]);
                if (c != 0)
                    return keys[i].second ? c > 0 : c < 0;
            }
            return false;
        });
    }
    const qsizetype at = keep ? m_view.indexOf(const_cast<Row *>(keep)) : -1;
    m_current = at >= 0 ? int(at) : (m_view.isEmpty() ? -1 : 0);
}

void DataSet::resetView()
{
    if (!isActive())
        return;
    checkBrowseMode();
    const Row *before = currentRow();
    rebuildView(before);
    m_bof = m_current <= 0;
    m_eof = m_view.isEmpty();
    Q_EMIT rowsReset();
    Q_EMIT currentRowChanged(m_current);
    if (currentRow() != before) {
        refreshDetails();
        Q_EMIT afterScroll();
    }
}

QVariant DataSet::valueAt(int row, int fieldIndex) const
{
    if (row < 0 || row >= m_view.size() || fieldIndex < 0 || fieldIndex >= fieldCount())
        return QVariant();
    CalcRowGuard on(*this, m_view[row]);
    return field(fieldIndex).value();
}

QVariant DataSet::peekAt(int row, int fieldIndex) const
{
    if (row < 0 || row >= m_view.size() || fieldIndex < 0 || fieldIndex >= fieldCount())
        return QVariant();
    CalcRowGuard on(*this, m_view[row]);
    ++m_peeking;
    const QVariant value = field(fieldIndex).value();
    --m_peeking;
    return value;
}

QVariant DataSet::peekCalculated(const Row &row, int slot) const
{
    for (const auto &f : m_fields)
        if (f->m_role == Field::Role::Calculated && f->m_slot == slot) {
            if (!f->m_calculation)
                return QVariant();
            CalcRowGuard on(*this, &row);
            m_peekingCalculation = true;
            const QVariant value = f->m_calculation(*this);
            m_peekingCalculation = false;
            return value;
        }
    return QVariant();
}

QString DataSet::textAt(int row, int fieldIndex) const
{
    if (row < 0 || row >= m_view.size() || fieldIndex < 0 || fieldIndex >= fieldCount())
        return QString();
    CalcRowGuard on(*this, m_view[row]);
    return field(fieldIndex).asString();
}

// --- Navigation -------------------------------------------------------------

bool DataSet::leaveRow()
{
    return isActive() && checkBrowseMode();
}

bool DataSet::moveToIndex(int index)
{
    if (index == m_current)
        return true;
    if (m_beforeScroll && !m_beforeScroll(*this))
        return false;
    m_current = index;
    announceCurrentRow();
    Q_EMIT afterScroll();
    return true;
}

void DataSet::announceCurrentRow()
{
    if (Row *r = currentRow())
        calculate(*r);
    Q_EMIT currentRowChanged(m_current);
    refreshDetails();
}

void DataSet::dropRow(int pos)
{
    const Row *row = m_view.takeAt(pos);
    m_rows.erase(std::find_if(m_rows.begin(), m_rows.end(), [row](const auto &r) { return r.get() == row; }));
    m_current = m_view.isEmpty() ? -1 : std::min(pos, int(m_view.size()) - 1);
    m_bof = m_current <= 0;
    m_eof = m_view.isEmpty();
}

bool DataSet::first()
{
    if (!leaveRow())
        return false;
    if (m_view.isEmpty()) {
        m_bof = m_eof = true;
        return false;
    }
    if (!moveToIndex(0))
        return false;
    m_bof = true;
    m_eof = false;
    return true;
}

bool DataSet::last()
{
    if (!leaveRow())
        return false;
    if (m_view.isEmpty()) {
        m_bof = m_eof = true;
        return false;
    }
    if (!moveToIndex(int(m_view.size()) - 1))
        return false;
    m_bof = false;
    m_eof = true;
    return true;
}

bool DataSet::next()
{
    if (!leaveRow())
        return false;
    if (m_current + 1 >= m_view.size()) {
        m_eof = true;
        return false;
    }
    if (!moveToIndex(m_current + 1))
        return false;
    m_bof = m_eof = false;
    return true;
}

bool DataSet::prior()
{
    if (!leaveRow())
        return false;
    if (m_current <= 0) {
        m_bof = true;
        return false;
    }
    if (!moveToIndex(m_current - 1))
        return false;
    m_bof = m_eof = false;
    return true;
}

bool DataSet::moveTo(int recNo)
{
    if (!leaveRow() || recNo < 1 || recNo > m_view.size())
        return false;
    if (!moveToIndex(recNo - 1))
        return false;
    m_bof = m_eof = false;
    return true;
}

bool DataSet::locate(const QString &field, const QVariant &value, bool partial)
{
    return locate(QStringList{field}, QVariantList{value}, partial);
}

bool DataSet::locate(const QStringList &fields, const QVariantList &values, bool partial)
{
    if (!isActive() || fields.size() != values.size())
        return false;
    QList<const Field *> fs;
    for (const QString &name : fields) {
        const Field *f = findField(name);
        if (!f)
            return false;
        fs << f;
    }
    auto matches = [&](const Field *f, const QVariant &want) {
        const QVariant have = f->value();
        if (want.isNull() || have.isNull())
            return want.isNull() && have.isNull();
        if (have.typeId() == QMetaType::QString) {
            const QString w = want.toString(), h = have.toString();
            return partial ? h.startsWith(w, Qt::CaseInsensitive) : h.compare(w, Qt::CaseInsensitive) == 0;
        }
        if (have.typeId() == QMetaType::QDateTime)
            return want.toDateTime() == have.toDateTime();
        if (have.typeId() == QMetaType::Bool)
            return want.toBool() == have.toBool();
        if (have.typeId() == QMetaType::LongLong) {
            bool ok = false;
            const qint64 w = want.toLongLong(&ok);
            return ok && w == have.toLongLong();
        }
        return compareValues(have, want) == 0;
    };
    int found = -1;
    {
        CalcRowGuard on(*this);
        for (int i = 0; i < m_view.size() && found < 0; ++i) {
            on.set(m_view[i]);
            bool all = true;
            for (qsizetype k = 0; k < fs.size() && all; ++k)
                all = matches(fs[k], values[k]);
            if (all)
                found = i;
        }
    }
    if (found < 0 || !leaveRow())
        return false;
    if (!moveToIndex(found))
        return false;
    m_bof = m_eof = false;
    return true;
}

// --- Fields -----------------------------------------------------------------

Field *DataSet::findField(const QString &name) const
{
    // Calculations ask for fields by name on every row, mostly spelt as the
    // field is: that spelling is found without folding the name.
    if (m_fieldsByName.isEmpty() && !m_fields.empty()) {
        for (const auto &f : m_fields)
            for (const QString &key : {f->m_name.toCaseFolded(), f->m_columnName.toCaseFolded()})
                if (!key.isEmpty() && !m_fieldsByName.contains(key))
                    m_fieldsByName.insert(key, f.get());
        for (const auto &f : m_fields)
            for (const QString &key : {f->m_name, f->m_columnName})
                if (!key.isEmpty() && !m_fieldsAsSpelt.contains(key))
                    m_fieldsAsSpelt.insert(key, m_fieldsByName.value(key.toCaseFolded()));
    }
    if (Field *f = m_fieldsAsSpelt.value(name, nullptr))
        return f;
    return m_fieldsByName.value(name.toCaseFolded(), nullptr);
}

Field &DataSet::fieldByName(const QString &name) const
{
    if (Field *f = findField(name))
        return *f;
    qWarning("DataSet: no field named %s", qPrintable(name));
    return *m_nullField;
}

Field &DataSet::addField(Field::Role role, const QString &name)
{
    auto f = std::unique_ptr<Field>(new Field(this, role, name));
    f->m_index = fieldCount();
    m_fields.push_back(std::move(f));
    m_fieldsByName.clear();
    m_fieldsAsSpelt.clear();
    m_modified.resize(fieldCount());
    return *m_fields.back();
}

Field &DataSet::addLookupField(const QString &name, const Field::LookupDef &def)
{
    Field &f = addField(Field::Role::Lookup, name);
    f.m_lookup = std::make_shared<Field::LookupDef>(def);
    Q_EMIT rowsReset();
    return f;
}

Field &DataSet::addLookupField(const QString &name, const QStringList &keyFields, const QString &lookupSql,
                               const QStringList &sourceKeyFields, const QString &resultField)
{
    return addLookupField(name, {keyFields, m_lookups->addSource(lookupSql), sourceKeyFields, resultField});
}

Field &DataSet::addCalculatedField(const QString &name, FieldKind kind, Field::Calculation calculation)
{
    Field &f = addField(Field::Role::Calculated, name);
    f.m_kind = kind;
    f.m_readOnly = true;
    f.m_calculation = std::move(calculation);
    f.m_slot = m_slots++;
    if (m_backup)
        m_backup->values.resize(m_slots);
    calculateAll();
    Q_EMIT rowsReset();
    return f;
}

QVariant DataSet::fieldValue(const Field &field) const
{
    const Row *row = activeRow();
    if (!row)
        return QVariant();
    if (field.m_role == Field::Role::Lookup)
        return m_lookups->value(field);
    return slotValue(*row, field.m_slot);
}

QVariant DataSet::fieldOldValue(const Field &field) const
{
    const Row *row = activeRow();
    if (m_backup && row == m_editRow) {
        if (field.m_role == Field::Role::Lookup) {
            CalcRowGuard on(*this, m_backup.get());
            return m_lookups->value(field);
        }
        if (field.m_slot >= 0 && field.m_slot < m_backup->values.size())
            return m_backup->values[field.m_slot];
    }
    if (m_state == State::Insert && row == m_editRow)
        return QVariant();
    return fieldValue(field);
}

bool DataSet::fieldModified(const Field &field) const
{
    return isEditing() && (!m_calcRow || m_calcRow == m_editRow) && field.m_index >= 0
           && field.m_index < m_modified.size() && m_modified[field.m_index];
}

bool DataSet::setFieldValue(Field &field, const QVariant &value)
{
    if (!isActive() || field.m_index < 0)
        return false;
    if (field.m_role == Field::Role::Calculated || field.m_readOnly || field.m_kind == FieldKind::Counter)
        return false;

    if (field.m_role == Field::Role::Lookup)
        return setLookupValue(field, value);

    QVariant v;
    if (!value.isNull() && value.isValid()) {
        switch (field.m_kind) {
        case FieldKind::Text:
        case FieldKind::Memo:
            v = value.toString();
            break;
        case FieldKind::Long:
        case FieldKind::Counter: {
            if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
                break;
            bool ok = false;
            const qint64 n = value.typeId() == QMetaType::QString ? value.toString().trimmed().toLongLong(&ok)
                                                                  : value.toLongLong(&ok);
            if (!ok) {
                m_lastError = DbError::make(
                    QStringLiteral("'%1' is not a valid integer value for %2.").arg(value.toString(), field.label()));
                return false;
            }
            v = n;
            break;
        }
        case FieldKind::YesNo:
            v = value.toBool();
            break;
        case FieldKind::DateTime: {
            QDateTime dt;
            if (value.typeId() == QMetaType::QDateTime)
                dt = value.toDateTime();
            else if (value.typeId() == QMetaType::QDate)
                dt = QDateTime(value.toDate(), QTime(0, 0));
            else {
                const QString s = value.toString().trimmed();
                if (s.isEmpty())
                    break;
                dt = QDateTime::fromString(s, Dialect::dateTimeFormat());
                if (!dt.isValid())
                    dt = QDateTime::fromString(s, Qt::ISODate);
                if (!dt.isValid()) {
                    const QDate d = Dates::parseEnteredDate(s);
                    if (d.isValid())
                        dt = QDateTime(d, QTime(0, 0));
                }
            }
            if (!dt.isValid()) {
                m_lastError = DbError::make(
                    QStringLiteral("'%1' is not a valid date for %2.").arg(value.toString(), field.label()));
                return false;
            }
            v = dt;
            break;
        }
        }
        if (field.m_raw)
            v = value;
    }
    if (field.m_kind == FieldKind::Text && field.m_size > 0 && v.toString().size() > field.m_size) {
        m_lastError = DbError::make(
            QStringLiteral("The value of %1 is longer than %2 characters.").arg(field.label()).arg(field.m_size));
        return false;
    }
    if (!isEditing() && !edit())
        return false;
    Row *row = m_editRow;
    if (!row || field.m_slot < 0)
        return false;
    if (row->values[field.m_slot] == v && row->values[field.m_slot].isNull() == v.isNull())
        return true;
    row->values[field.m_slot] = v;
    if (field.m_index < m_modified.size())
        m_modified[field.m_index] = true;
    calculate(*row);
    Q_EMIT dataChanged(&field);
    Q_EMIT rowChanged(m_current);
    return true;
}

bool DataSet::setLookupValue(Field &field, const QVariant &value)
{
    const Field::LookupDef *def = field.m_lookup.get();
    const DataSet *src = def ? def->source : nullptr;
    if (!src || !src->isActive())
        return false;
    QList<Field *> targets;
    for (const QString &k : def->keyFields)
        targets << findField(k);
    if (targets.contains(nullptr))
        return false;
    QVariantList keys;
    if (value.isNull() || value.toString().isEmpty()) {
        for (qsizetype i = 0; i < targets.size(); ++i)
            keys << QVariant();
    } else if (const std::optional<QVariantList> found = m_lookups->sourceKeys(*def, value)) {
        keys = *found;
    } else {
        m_lastError
            = DbError::make(QStringLiteral("'%1' is not in the list of %2.").arg(value.toString(), field.label()));
        return false;
    }
    for (qsizetype i = 0; i < targets.size(); ++i)
        if (!targets[i]->setValue(keys.value(i)))
            return false;
    return true;
}

// --- Editing ----------------------------------------------------------------

void DataSet::setState(State state)
{
    m_state = state;
    Q_EMIT stateChanged(state);
}

bool DataSet::refuseChange()
{
    if (canModify())
        return false;
    m_lastError = DbError::make(QStringLiteral("Cannot modify a read-only data set."));
    return true;
}

bool DataSet::edit()
{
    if (!isActive())
        return false;
    if (isEditing())
        return true;
    if (m_view.isEmpty())
        return insert();
    if (!checkBrowseMode() || refuseChange())
        return false;
    if (m_beforeEdit && !m_beforeEdit(*this))
        return false;
    m_editRow = currentRow();
    prepareForEdit(*m_editRow);
    m_backup = std::make_unique<Row>(*m_editRow);
    m_modified = QList<bool>(fieldCount(), false);
    setState(State::Edit);
    if (m_state != State::Edit)
        return false;
    Q_EMIT afterEdit();
    return true;
}

bool DataSet::insert()
{
    return startInsert(false);
}

bool DataSet::append()
{
    return startInsert(true);
}

bool DataSet::startInsert(bool atEnd)
{
    if (!isActive() || !checkBrowseMode() || refuseChange())
        return false;
    if (m_beforeInsert && !m_beforeInsert(*this))
        return false;
    if (m_beforeScroll && !m_beforeScroll(*this))
        return false;
    auto row = std::make_shared<Row>();
    row->values.resize(m_slots);
    // Calculated once the defaults are in, as below.
    row->complete = row->calculated = true;
    const int pos = atEnd || m_current < 0 ? int(m_view.size()) : m_current;
    if (atEnd || m_current < 0) {
        m_rows.push_back(row);
    } else {
        const Row *before = m_view[m_current];
        auto it = std::find_if(m_rows.begin(), m_rows.end(), [before](const auto &r) { return r.get() == before; });
        m_rows.insert(it, row);
    }
    m_view.insert(pos, row.get());
    m_current = pos;
    m_editRow = row.get();
    m_backup.reset();
    m_modified = QList<bool>(fieldCount(), false);
    m_bof = m_eof = false;
    Q_EMIT rowInserted(pos);
    setState(State::Insert);
    if (m_state != State::Insert)
        return false;
    if (m_master) {
        for (qsizetype i = 0; i < m_detailFields.size() && i < m_masterFields.size(); ++i) {
            Field *d = findField(m_detailFields[i]);
            const Field *mf = m_master->findField(m_masterFields[i]);
            if (d && mf && d->m_slot >= 0)
                row->values[d->m_slot] = mf->value();
        }
    }
    Q_EMIT newRecord();
    if (m_state != State::Insert)
        return false;
    m_modified = QList<bool>(fieldCount(), false);
    calculate(*row);
    Q_EMIT currentRowChanged(m_current);
    Q_EMIT afterInsert();
    Q_EMIT afterScroll();
    return true;
}

bool DataSet::checkBrowseMode()
{
    if (!isActive())
        return true;
    if (!detailsBrowse())
        return false;
    if (!isEditing())
        return true;
    return isModified() ? post() : cancel();
}

bool DataSet::detailsBrowse()
{
    for (DataSet *d : std::as_const(m_details))
        if (d->isActive() && !d->checkBrowseMode())
            return false;
    return true;
}

void DataSet::refreshDetails()
{
    for (DataSet *d : std::as_const(m_details)) {
        if (!d->isActive())
            continue;
        if (d->isEditing())
            d->cancel();
        d->reload(d->masterKey() == d->m_lastMaster);
    }
}

bool DataSet::failPost(const DbError &error)
{
    m_lastError = error;
    Q_EMIT postError(error);
    return false;
}

bool DataSet::checkValues()
{
    for (const auto &f : m_fields) {
        if (!f->isWritable())
            continue;
        const QVariant v = m_editRow->values[f->m_slot];
        if (f->m_required && v.isNull())
            return failPost(DbError::make(QStringLiteral("Field '%1' must have a value.").arg(f->label())));
        if (f->m_kind == FieldKind::Text && f->m_size > 0 && v.toString().size() > f->m_size)
            return failPost(DbError::make(
                QStringLiteral("The value of %1 is longer than %2 characters.").arg(f->label()).arg(f->m_size)));
    }
    return true;
}

bool DataSet::writeUpdate()
{
    QList<TableWriter::ColumnValue> changed;
    for (const auto &f : m_fields)
        if (f->isWritable() && m_modified.value(f->m_index))
            changed << columnValue(*f, *m_editRow);
    const QList<TableWriter::ColumnValue> original = originalRow(*m_backup);
    const TableWriter::Statement statement = writer().update(changed, original);
    if (!statement.error.isEmpty())
        return failPost(DbError::make(statement.error));
    if (statement.sql.isEmpty())
        return true;
    const ChangeLog::Outcome done
        = ChangeLog::write(m_db, writer(), statement, ChangeLog::Action::Update, changed, original);
    if (done.error.isValid())
        return failPost(done.error);
    if (done.rowsAffected == 0)
        return failPost(DbError::make(QStringLiteral(
            "Row cannot be located for updating. Some values may have been changed since it was last read.")));
    return true;
}

bool DataSet::writeInsert()
{
    QList<TableWriter::ColumnValue> values;
    const Field *counter = nullptr;
    for (const auto &f : m_fields) {
        if (f->m_role != Field::Role::Data || !f->m_inResult)
            continue;
        if (f->m_kind == FieldKind::Counter) {
            if (!counter)
                counter = f.get();
            continue;
        }
        if (f->isWritable())
            values << columnValue(*f, *m_editRow);
    }
    const QString counterColumn = counter ? counter->m_columnName : QString();
    const TableWriter::Statement statement = writer().insert(values, counterColumn);
    const ChangeLog::Outcome done
        = ChangeLog::write(m_db, writer(), statement, ChangeLog::Action::Insert, values, {}, counterColumn);
    if (done.error.isValid())
        return failPost(done.error);
    if (counter)
        m_editRow->values[counter->m_slot] = m_dialect.fromDb(done.counter, FieldKind::Counter);
    return true;
}

bool DataSet::post()
{
    if (!isActive())
        return false;
    if (!isEditing())
        return true;
    if (!detailsBrowse())
        return false;
    if (m_beforePost && !m_beforePost(*this))
        return false;
    if (!checkValues())
        return false;
    if (!(m_state == State::Edit ? writeUpdate() : writeInsert()))
        return false;
    m_lastError = DbError();
    m_backup.reset();
    calculate(*m_editRow);
    m_editRow = nullptr;
    m_modified = QList<bool>(fieldCount(), false);
    bumpGeneration();
    Q_EMIT rowChanged(m_current);
    setState(State::Browse);
    refreshDetails();
    Q_EMIT afterPost();
    return true;
}

bool DataSet::cancel()
{
    if (!isEditing())
        return isActive();
    if (m_beforeCancel && !m_beforeCancel(*this))
        return false;
    const bool wasInsert = m_state == State::Insert;
    if (wasInsert) {
        const int pos = int(m_view.indexOf(m_editRow));
        dropRow(pos);
        m_editRow = nullptr;
        Q_EMIT rowRemoved(pos);
    } else {
        m_editRow->values = m_backup->values;
        m_editRow = nullptr;
        m_backup.reset();
        Q_EMIT rowChanged(m_current);
    }
    m_modified = QList<bool>(fieldCount(), false);
    setState(State::Browse);
    Q_EMIT dataChanged(nullptr);
    if (wasInsert)
        announceCurrentRow();
    Q_EMIT afterCancel();
    return true;
}

bool DataSet::remove()
{
    if (!isActive())
        return false;
    if (m_state == State::Insert)
        return cancel();
    if (m_view.isEmpty() || refuseChange())
        return false;
    if (!detailsBrowse())
        return false;
    if (m_beforeDelete && !m_beforeDelete(*this))
        return false;
    if (m_beforeScroll && !m_beforeScroll(*this))
        return false;
    const Row &original = m_backup ? *m_backup : *currentRow();
    auto fail = [this](const DbError &e) {
        m_lastError = e;
        Q_EMIT deleteError(e);
        return false;
    };
    const QList<TableWriter::ColumnValue> originalValues = originalRow(original);
    const TableWriter::Statement statement = writer().remove(originalValues);
    if (!statement.error.isEmpty())
        return fail(DbError::make(statement.error));
    const ChangeLog::Outcome done
        = ChangeLog::write(m_db, writer(), statement, ChangeLog::Action::Delete, {}, originalValues);
    if (done.error.isValid())
        return fail(done.error);
    if (done.rowsAffected == 0)
        return fail(DbError::make(QStringLiteral(
            "Row cannot be located for deleting. Some values may have been changed since it was last read.")));
    m_lastError = DbError();
    const bool wasEdit = m_state == State::Edit;
    const int pos = m_current;
    m_backup.reset();
    m_editRow = nullptr;
    m_modified = QList<bool>(fieldCount(), false);
    dropRow(pos);
    bumpGeneration();
    Q_EMIT rowRemoved(pos);
    if (wasEdit)
        setState(State::Browse);
    announceCurrentRow();
    Q_EMIT afterDelete();
    Q_EMIT afterScroll();
    return true;
}

// --- Filter and sort --------------------------------------------------------

void DataSet::setFilter(Predicate predicate)
{
    m_filter = std::move(predicate);
    if (m_filtered)
        resetView();
}

void DataSet::setFiltered(bool on)
{
    if (m_filtered == on)
        return;
    m_filtered = on;
    resetView();
}

void DataSet::setSort(const QList<SortKey> &keys)
{
    m_sort = keys;
    resetView();
}

void DataSet::setSortText(const QString &text)
{
    QList<SortKey> keys;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList words = part.simplified().split(QLatin1Char(' '));
        if (words.isEmpty() || words.first().isEmpty())
            continue;
        SortKey k{words.first(), Qt::AscendingOrder};
        if (words.size() > 1 && words.at(1).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0)
            k.order = Qt::DescendingOrder;
        keys << k;
    }
    setSort(keys);
}

QString DataSet::sortText() const
{
    QStringList parts;
    for (const SortKey &k : m_sort)
        parts << (k.order == Qt::DescendingOrder ? k.field + QStringLiteral(" DESC") : k.field);
    return parts.join(QStringLiteral(", "));
}

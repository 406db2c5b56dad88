#include "core/data/DataSet.h"

#include "core/data/CalcRowGuard.h"
#include "core/data/LookupFields.h"
#include "core/data/ValueCompare.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

DataSet::DataSet(const QSqlDatabase &db, QObject *parent)
    : QObject(parent), m_db(db), m_dialect(Dialect::forDatabase(db)), m_fields(this),
      m_store(m_dialect, {[this](const Row &row) { calculateRow(row); },
                          [this](const Row &row, int slot) {
                              return calculateSlot(row, slot);
                          }}),
      m_rowWriter(db, m_fields, m_store), m_lookups(std::make_unique<LookupFields>(*this))
{}

DataSet::~DataSet()
{
    if (m_master)
        m_master->m_details.removeAll(this);
    for (DataSet *d : std::as_const(m_details))
        d->m_master = nullptr;
}

// --- Source -----------------------------------------------------------------

void DataSet::setTable(const QString &table, const QString &orderBy)
{
    m_source.setTable(table, orderBy);
    if (updateTable().isEmpty() || updateTable().compare(table, Qt::CaseInsensitive) == 0) {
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
    m_rowWriter.setTable(table, keyFields);
}

bool DataSet::canModify() const
{
    return !m_readOnly && !updateTable().isEmpty();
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
        return m_dialect.bindValue(mf->value(), mf->kind(), mf->isRaw());
    };

    QStringList names;
    QString error;
    if (!m_source.statement(m_master ? m_detailFields : QStringList(), &sql, &names, &error)) {
        m_lastError = DbError::make(error);
        return false;
    }
    if (!m_source.table().isEmpty()) {
        for (const QString &d : std::as_const(names))
            binds << masterValue(d).value_or(QVariant());
        return true;
    }
    for (const QString &n : std::as_const(names)) {
        const std::optional<QVariant> fromMaster = masterValue(n);
        binds << (fromMaster ? *fromMaster : m_dialect.paramValue(param(n)));
    }
    return true;
}

bool DataSet::runQuery()
{
    QString sql;
    QList<QVariant> binds;
    if (!selectSql(sql, binds))
        return false;
    // Catalog look-ups first: a forward-only PostgreSQL result is lost when
    // another statement runs on the connection before it is read.
    m_rowWriter.writer();
    return m_store.read(
        m_db, sql, binds, [this](const QSqlRecord &record) { return buildFields(record); }, &m_lastError);
}

RowStore::Layout DataSet::buildFields(const QSqlRecord &record)
{
    const TableWriter &tableWriter = m_rowWriter.writer();
    m_fields.rebuild(record, Schema::table(updateTable()), tableWriter, m_source.sql());
    m_lookups->reset();
    return m_fields.layout();
}

// --- Life -------------------------------------------------------------------

bool DataSet::open()
{
    if (isActive())
        return true;
    m_lastError = DbError();
    if (!runQuery())
        return false;
    m_lookups->openSources();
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
    m_store.clear();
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
        parts << (f ? ValueCompare::keyPart(f->value()) : QString());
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
    const QStringList oldKey = m_rowWriter.keyOf(currentRow());
    const int oldIndex = m_current;
    if (!runQuery())
        return false;
    m_lastMaster = masterKey();
    rebuildView(nullptr);
    if (keepPosition && !m_view.isEmpty()) {
        int found = -1;
        if (!oldKey.isEmpty())
            for (int i = 0; i < m_view.size() && found < 0; ++i)
                if (m_rowWriter.keyOf(m_view[i]) == oldKey)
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

void DataSet::calculateRow(const Row &row) const
{
    CalcRowGuard on(*this, &row);
    for (const auto &f : m_fields)
        if (f->isCalculated() && f->calculation() && f->slot() >= 0)
            m_store.setCalculated(row, f->slot(), f->calculation()(*this));
}

QVariant DataSet::calculateSlot(const Row &row, int slot) const
{
    for (const auto &f : m_fields)
        if (f->isCalculated() && f->slot() == slot) {
            if (!f->calculation())
                return QVariant();
            CalcRowGuard on(*this, &row);
            return f->calculation()(*this);
        }
    return QVariant();
}

void DataSet::rebuildView(const Row *keep)
{
    CalcRowGuard on(*this);
    m_view = m_order.arrange(m_store.rows(), *this, m_fields, [&on](const Row *row) { on.set(row); });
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
    RowStore::Peek peek(m_store);
    return field(fieldIndex).value();
}

QString DataSet::textAt(int row, int fieldIndex) const
{
    if (row < 0 || row >= m_view.size() || fieldIndex < 0 || fieldIndex >= fieldCount())
        return QString();
    CalcRowGuard on(*this, m_view[row]);
    return field(fieldIndex).asString();
}

void DataSet::forEachRow(const std::function<bool()> &visit) const
{
    CalcRowGuard on(*this);
    for (const auto &r : m_store.rows()) {
        on.set(r.get());
        if (!visit())
            return;
    }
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

bool DataSet::scrollTo(int index, bool bof, bool eof)
{
    if (!moveToIndex(index))
        return false;
    m_bof = bof;
    m_eof = eof;
    return true;
}

void DataSet::announceCurrentRow()
{
    if (Row *r = currentRow())
        m_store.calculate(*r);
    Q_EMIT currentRowChanged(m_current);
    refreshDetails();
}

void DataSet::dropRow(int pos)
{
    m_store.remove(m_view.takeAt(pos));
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
    return scrollTo(0, true, false);
}

bool DataSet::last()
{
    if (!leaveRow())
        return false;
    if (m_view.isEmpty()) {
        m_bof = m_eof = true;
        return false;
    }
    return scrollTo(int(m_view.size()) - 1, false, true);
}

bool DataSet::next()
{
    if (!leaveRow())
        return false;
    if (m_current + 1 >= m_view.size()) {
        m_eof = true;
        return false;
    }
    return scrollTo(m_current + 1, false, false);
}

bool DataSet::prior()
{
    if (!leaveRow())
        return false;
    if (m_current <= 0) {
        m_bof = true;
        return false;
    }
    return scrollTo(m_current - 1, false, false);
}

bool DataSet::moveTo(int recNo)
{
    if (!leaveRow() || recNo < 1 || recNo > m_view.size())
        return false;
    return scrollTo(recNo - 1, false, false);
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
    int found = -1;
    {
        CalcRowGuard on(*this);
        for (int i = 0; i < m_view.size() && found < 0; ++i) {
            on.set(m_view[i]);
            bool all = true;
            for (qsizetype k = 0; k < fs.size() && all; ++k)
                all = ValueCompare::matches(fs[k]->value(), values[k], partial);
            if (all)
                found = i;
        }
    }
    if (found < 0 || !leaveRow())
        return false;
    return scrollTo(found, false, false);
}

// --- Fields -----------------------------------------------------------------

Field &DataSet::addLookupField(const QString &name, const Field::LookupDef &def)
{
    Field &f = m_fields.addLookup(name, def);
    m_modified.resize(fieldCount());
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
    Field &f = m_fields.addCalculated(name, kind, std::move(calculation), m_store.addCalculatedSlot());
    m_modified.resize(fieldCount());
    if (m_backup)
        m_store.fitSlots(*m_backup);
    Q_EMIT rowsReset();
    return f;
}

QVariant DataSet::fieldValue(const Field &field) const
{
    const Row *row = activeRow();
    if (!row)
        return QVariant();
    if (field.isLookup())
        return m_lookups->value(field);
    return m_store.value(*row, field.slot());
}

QVariant DataSet::fieldOldValue(const Field &field) const
{
    const Row *row = activeRow();
    if (m_backup && row == m_editRow) {
        if (field.isLookup()) {
            CalcRowGuard on(*this, m_backup.get());
            return m_lookups->value(field);
        }
        // The copy holds every slot converted and calculated.
        if (field.slot() >= 0)
            return m_store.value(*m_backup, field.slot());
    }
    if (m_state == State::Insert && row == m_editRow)
        return QVariant();
    return fieldValue(field);
}

bool DataSet::fieldModified(const Field &field) const
{
    return isEditing() && (!m_calcRow || m_calcRow == m_editRow) && field.index() >= 0
           && field.index() < m_modified.size() && m_modified[field.index()];
}

bool DataSet::setFieldValue(Field &field, const QVariant &value)
{
    if (!isActive() || field.index() < 0)
        return false;
    if (field.isCalculated() || field.isReadOnly() || field.kind() == FieldKind::Counter)
        return false;
    if (field.isLookup())
        return m_lookups->setValue(field, value, &m_lastError);
    QVariant v;
    if (!field.convertEntered(value, &v, &m_lastError))
        return false;
    if (!isEditing() && !edit())
        return false;
    Row *row = m_editRow;
    if (!row || field.slot() < 0)
        return false;
    if (!m_store.setValue(*row, field.slot(), v))
        return true;
    if (field.index() < m_modified.size())
        m_modified[field.index()] = true;
    m_store.calculate(*row);
    Q_EMIT dataChanged(&field);
    Q_EMIT rowChanged(m_current);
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
    m_store.prepareForChange(*m_editRow);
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
    const bool atTheEnd = atEnd || m_current < 0;
    const int pos = atTheEnd ? int(m_view.size()) : m_current;
    Row *row = m_store.insert(atTheEnd ? nullptr : m_view[m_current]);
    m_view.insert(pos, row);
    m_current = pos;
    m_editRow = row;
    m_backup.reset();
    m_modified = QList<bool>(fieldCount(), false);
    m_bof = m_eof = false;
    Q_EMIT rowInserted(pos);
    setState(State::Insert);
    if (m_state != State::Insert)
        return false;
    // Through m_editRow: a handler may have cancelled this insert and begun another.
    if (m_master) {
        for (qsizetype i = 0; i < m_detailFields.size() && i < m_masterFields.size(); ++i) {
            Field *d = findField(m_detailFields[i]);
            const Field *mf = m_master->findField(m_masterFields[i]);
            if (d && mf && d->slot() >= 0)
                m_store.setValue(*m_editRow, d->slot(), mf->value());
        }
    }
    Q_EMIT newRecord();
    if (m_state != State::Insert)
        return false;
    m_modified = QList<bool>(fieldCount(), false);
    m_store.calculate(*m_editRow);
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
        // A value another tool stored past the rule is saved back as it was
        // read: only a change must follow the rule.
        const bool asRead = m_state == State::Edit && !fieldModified(*f);
        const DbError error = f->postError(m_store.value(*m_editRow, f->slot()), asRead);
        if (error.isValid())
            return failPost(error);
    }
    return true;
}

bool DataSet::writeUpdate()
{
    const DbError error = m_rowWriter.update(*m_editRow, *m_backup, m_modified);
    return error.isValid() ? failPost(error) : true;
}

bool DataSet::writeInsert()
{
    const Field *counter = nullptr;
    QVariant id;
    const DbError error = m_rowWriter.insert(*m_editRow, &counter, &id);
    if (error.isValid())
        return failPost(error);
    if (counter)
        m_store.setValue(*m_editRow, counter->slot(), m_dialect.fromDb(id, FieldKind::Counter));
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
    m_store.calculate(*m_editRow);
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
        RowStore::restore(*m_editRow, *m_backup);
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
    const DbError error = m_rowWriter.remove(m_backup ? *m_backup : *currentRow());
    if (error.isValid()) {
        m_lastError = error;
        Q_EMIT deleteError(error);
        return false;
    }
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
    m_order.setFilter(std::move(predicate));
    if (isFiltered())
        resetView();
}

void DataSet::setFiltered(bool on)
{
    if (isFiltered() == on)
        return;
    m_order.setFiltered(on);
    resetView();
}

void DataSet::setSort(const QList<SortKey> &keys)
{
    m_order.setSort(keys);
    resetView();
}

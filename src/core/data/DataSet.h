#pragma once

#include "core/data/DbError.h"
#include "core/data/Dialect.h"
#include "core/data/Field.h"
#include "core/data/FieldList.h"
#include "core/data/QuerySource.h"
#include "core/data/RowOrder.h"
#include "core/data/RowStore.h"
#include "core/data/RowWriter.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class LookupFields;

// Rows of a query or table held as a snapshot (static cursor), with a current
// row, editing states and the hooks the record windows are written against.
//
// Order of hooks and notifications (a veto returning false stops the action
// silently, nothing after it fires, the call returns false):
//   open():     [stateChanged(Browse)] rowsReset afterOpen afterScroll
//   close():    pending edit dropped, rowsReset stateChanged(Inactive) afterClose
//   first/prior/next/last/moveTo/locate:
//               [pending edit posted, or cancelled when unmodified]
//               beforeScroll | currentRowChanged afterScroll   (only when the row changes)
//   edit():     beforeEdit | stateChanged(Edit) afterEdit      (an empty set inserts instead)
//   insert()/append():
//               [pending edit posted] beforeInsert | beforeScroll |
//               rowInserted stateChanged(Insert) newRecord currentRowChanged afterInsert afterScroll
//               (detail link fields are filled before newRecord; the modified
//               flags are cleared after newRecord, so defaults alone are no change)
//   setValue:   [edit() when browsing] dataChanged(field) rowChanged (calculated fields recomputed first)
//   post():     beforePost | checks (required, text size) | write |
//               rowChanged stateChanged(Browse) afterPost
//               on any failure: postError(error), state stays Edit/Insert
//   cancel():   beforeCancel | rowRemoved (insert) or rowChanged (edit) stateChanged(Browse)
//               dataChanged(nullptr) [currentRowChanged after an insert] afterCancel
//   remove():   (Insert state: cancel()) beforeDelete | beforeScroll | write |
//               rowRemoved [stateChanged(Browse)] currentRowChanged afterDelete afterScroll
//               on failure: deleteError(error), nothing changes
//   requery():  [pending edit posted] rowsReset currentRowChanged afterScroll
// Any stateChanged handler may cancel(); the action that caused it then stops.
// Detail data sets of a master follow it before the master's afterOpen,
// afterScroll, afterPost, afterDelete and afterCancel fire; a detail's pending
// edit is posted before the master moves (a failed post stops the move).
class DataSet : public QObject
{
    Q_OBJECT

public:
    enum class State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)

    using SortKey = RowOrder::SortKey;
    using Veto = std::function<bool(DataSet &)>;
    using Predicate = RowOrder::Predicate;

    // The dialect comes from the connection's driver.
    explicit DataSet(const QSqlDatabase &db, QObject *parent = nullptr);
    ~DataSet() override;

    QSqlDatabase database() const { return m_db; }
    const Dialect &dialect() const { return m_dialect; }

    // --- Source -------------------------------------------------------------
    // A SQL text with named parameters ":name" (outside quotes; "::" is left alone).
    void setSql(const QString &sql) { m_source.setSql(sql); }
    QString sql() const { return m_source.sql(); }
    // Parameter names of the SQL text, in order of first appearance.
    QStringList params() const { return m_source.params(); }
    // Case-insensitive name; dates and booleans are converted for the engine.
    void setParam(const QString &name, const QVariant &value) { m_source.setParam(name, value); }
    QVariant param(const QString &name) const { return m_source.param(name); }

    // A whole table, ordered by `orderBy` (a list of column names, each
    // optionally followed by DESC). The update table becomes this table with
    // its schema key, unless setUpdateTable says otherwise.
    void setTable(const QString &table, const QString &orderBy = QString());
    QString tableName() const { return m_source.table(); }

    // Detail rows follow the master's current row: masterFields' values become
    // the parameters (SQL source) or column conditions (table source) named by
    // detailFields. New detail rows get the master's values in detailFields.
    void setMaster(DataSet *master, const QStringList &masterFields, const QStringList &detailFields);
    DataSet *master() const { return m_master; }

    // Writes go to this table, rows found by keyFields (original values).
    void setUpdateTable(const QString &table, const QStringList &keyFields);
    QString updateTable() const { return m_rowWriter.table(); }
    QStringList keyFields() const { return m_rowWriter.keyFields(); }

    // A read-only data set refuses edit, insert and delete.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }
    bool canModify() const;

    // --- Life ---------------------------------------------------------------
    // Runs the query; false (lastError set) when the database refuses it.
    bool open();
    void close();
    bool isActive() const { return m_state != State::Inactive; }
    // Re-runs the query and returns to the same row, found by key fields (by
    // position when there are none or the row is gone).
    bool requery();

    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    // Any field changed in the pending edit or insert.
    bool isModified() const;
    // The last refused operation: open, setValue, post or remove.
    DbError lastError() const { return m_lastError; }

    // --- Navigation ---------------------------------------------------------
    int recordCount() const { return int(m_view.size()); }
    // 1-based position of the current row; 0 when empty or closed.
    int recNo() const { return m_current < 0 ? 0 : m_current + 1; }
    bool isEmpty() const { return m_view.isEmpty(); }
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    bool first();
    bool prior();
    bool next();
    bool last();
    bool moveTo(int recNo);
    // First row (from the top) whose field equals value; text compares
    // case-insensitively and, with partial, the field's text only needs to
    // start with the value. Stays put and returns false when no row matches.
    bool locate(const QString &field, const QVariant &value, bool partial = false);
    bool locate(const QStringList &fields, const QVariantList &values, bool partial = false);

    // --- Fields -------------------------------------------------------------
    int fieldCount() const { return m_fields.count(); }
    Field &field(int index) const { return m_fields.at(index); }
    // Case-insensitive; nullptr when there is none.
    Field *findField(const QString &name) const { return m_fields.find(name); }
    // Case-insensitive; a missing name gives an inert null field (and a warning).
    Field &fieldByName(const QString &name) const { return m_fields.byName(name); }
    QVariant value(const QString &name) const { return fieldByName(name).value(); }

    // Adds a lookup field (kind Text unless set later). Source may be open or
    // not; its changes show at once.
    Field &addLookupField(const QString &name, const Field::LookupDef &def);
    // A lookup over a query this data set owns, opened with it.
    Field &addLookupField(const QString &name, const QStringList &keyFields, const QString &lookupSql,
                          const QStringList &sourceKeyFields, const QString &resultField);
    // A value computed per row from the other fields, recomputed when the row
    // is read, on scroll and after every change of the row.
    Field &addCalculatedField(const QString &name, FieldKind kind, Field::Calculation calculation);

    // For views: the value of a field on the row at 0-based position `row`.
    QVariant valueAt(int row, int fieldIndex) const;
    // The same value, converted or calculated without being kept in the row:
    // for passes over every row (measuring texts) that would otherwise keep a
    // converted copy of the whole result.
    QVariant peekAt(int row, int fieldIndex) const;
    QString textAt(int row, int fieldIndex) const;

    // Calls `visit` for every row in the query's order, filter and sort
    // aside, with the fields reading that row; stops when it returns false.
    void forEachRow(const std::function<bool()> &visit) const;
    // Moves on whenever the rows are read again, written or removed: for
    // caches of what the rows hold.
    quint64 generation() const { return m_generation; }

    // --- Editing ------------------------------------------------------------
    bool edit();
    // A new row before the current one (at the top when empty).
    bool insert();
    // A new row after the last one.
    bool append();
    // True when written, or when nothing is pending; false (postError fired,
    // lastError set, record still in Edit/Insert) when refused or vetoed.
    bool post();
    // True when nothing is pending or the changes were dropped.
    bool cancel();
    // Deletes the current row (cancels a pending insert instead).
    bool remove();
    // Posts a modified pending edit, cancels an unmodified one; false when the post failed.
    bool checkBrowseMode();

    // --- Vetoes (one handler each; an empty function allows) -----------------
    void setBeforeEdit(Veto veto) { m_beforeEdit = std::move(veto); }
    void setBeforeInsert(Veto veto) { m_beforeInsert = std::move(veto); }
    void setBeforePost(Veto veto) { m_beforePost = std::move(veto); }
    void setBeforeDelete(Veto veto) { m_beforeDelete = std::move(veto); }
    void setBeforeScroll(Veto veto) { m_beforeScroll = std::move(veto); }
    void setBeforeCancel(Veto veto) { m_beforeCancel = std::move(veto); }

    // --- Client filter and sort (no re-query) --------------------------------
    void setFilter(Predicate predicate);
    void setFiltered(bool on);
    bool isFiltered() const { return m_order.isFiltered(); }
    // Text sorts case-insensitively, nulls first (last when descending). An
    // empty list restores the query's order.
    void setSort(const QList<SortKey> &keys);
    QList<SortKey> sort() const { return m_order.sort(); }
    // "CatName", "CatName DESC", "A, B DESC".
    void setSortText(const QString &text) { setSort(RowOrder::parseSortText(text)); }
    QString sortText() const { return m_order.sortText(); }

Q_SIGNALS:
    void stateChanged(DataSet::State state);
    // field is nullptr when the whole record changed.
    void dataChanged(Field *field);
    void newRecord();
    void afterOpen();
    void afterClose();
    void afterScroll();
    void afterEdit();
    void afterInsert();
    void afterPost();
    void afterCancel();
    void afterDelete();
    void postError(const DbError &error);
    void deleteError(const DbError &error);
    // For views (0-based rows).
    void rowsReset();
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void currentRowChanged(int row);

private:
    // Reads and writes the current row for its fields.
    friend class Field;
    using Row = RowStore::Row;
    class CalcRowGuard;

    QVariant fieldValue(const Field &field) const;
    QVariant fieldOldValue(const Field &field) const;
    bool fieldModified(const Field &field) const;
    bool setFieldValue(Field &field, const QVariant &value);
    const Row *activeRow() const;
    Row *currentRow() const;
    // For the row store: every calculated value of `row`, and one of them.
    void calculateRow(const Row &row) const;
    QVariant calculateSlot(const Row &row, int slot) const;

    // The query's text and binds; false (lastError set) when the table source is not plain names.
    bool selectSql(QString &sql, QList<QVariant> &binds);
    QString masterKey() const;
    bool reload(bool keepPosition);
    void resetView();
    bool leaveRow();
    bool refuseChange();
    // Reads the rows in place of those held; false (lastError set) when refused.
    bool runQuery();
    RowStore::Layout buildFields(const class QSqlRecord &record);
    void rebuildView(const Row *keep);
    bool moveToIndex(int index);
    // moveToIndex, then bof and eof as given.
    bool scrollTo(int index, bool bof, bool eof);
    // Calculates the current row and tells views and detail sets it is current.
    void announceCurrentRow();
    // Takes the row at view position `pos` out; the one after it, or the new last, becomes current.
    void dropRow(int pos);
    void setState(State state);
    void refreshDetails();
    bool detailsBrowse();
    bool startInsert(bool atEnd);
    bool checkValues();
    bool writeUpdate();
    bool writeInsert();
    bool failPost(const DbError &error);
    void bumpGeneration() { ++m_generation; }

    QSqlDatabase m_db;
    const Dialect &m_dialect;
    QuerySource m_source;
    DataSet *m_master = nullptr;
    QStringList m_masterFields;
    QStringList m_detailFields;
    QList<DataSet *> m_details;
    QString m_lastMaster; // master link values of the last query
    bool m_readOnly = false;

    State m_state = State::Inactive;
    FieldList m_fields;
    RowStore m_store; // query order
    RowWriter m_rowWriter;
    QList<Row *> m_view; // filtered and sorted
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;
    std::unique_ptr<Row> m_backup; // the row as read, during an edit
    Row *m_editRow = nullptr;
    QList<bool> m_modified;
    mutable const Row *m_calcRow = nullptr; // set by CalcRowGuard
    DbError m_lastError;
    quint64 m_generation = 0;

    RowOrder m_order;

    std::unique_ptr<LookupFields> m_lookups;

    Veto m_beforeEdit;
    Veto m_beforeInsert;
    Veto m_beforePost;
    Veto m_beforeDelete;
    Veto m_beforeScroll;
    Veto m_beforeCancel;
};

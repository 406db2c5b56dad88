#pragma once

#include "core/data/DbError.h"
#include "core/data/Schema.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class DataSet;

// One column of a data set, read and written on the data set's current row.
// Fields are owned by their data set; a Field pointer stays valid for the life
// of the data set (re-opening keeps the field of the same name and its
// settings: label, kind, size, flags).
class Field
{
public:
    enum class Role { Data, Lookup, Calculated };

    // Where a lookup field takes its shown value: the row of `source` whose
    // `sourceKeyFields` equal this data set's `keyFields` (text compares
    // case-insensitively) gives the value of `resultField`.
    struct LookupDef
    {
        QStringList keyFields;
        DataSet *source = nullptr;
        QStringList sourceKeyFields;
        QString resultField;
    };

    using Calculation = std::function<QVariant(const DataSet &)>;

    DataSet &dataSet() const { return *m_dataSet; }
    int index() const { return m_index; }
    // The name as written in the SQL text or the schema (not the engine's folded one).
    const QString &name() const { return m_name; }
    // The column name the engine reports; used for writing.
    const QString &columnName() const { return m_columnName; }

    // Display label: the label set, or the name when none is set.
    QString label() const { return m_label.isEmpty() ? m_name : m_label; }
    void setLabel(const QString &label) { m_label = label; }

    FieldKind kind() const { return m_kind; }
    void setKind(FieldKind kind) { m_kind = kind; }
    // Characters for text fields; 0 means no limit.
    int size() const { return m_size; }
    void setSize(int size) { m_size = size; }

    // Read-only fields refuse setValue; counters, lookups and calculated fields
    // are never written to the database whatever this flag says.
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // A required field must not be null when posted (checked after beforePost).
    bool isRequired() const { return m_required; }
    void setRequired(bool required) { m_required = required; }
    // For grids: hidden fields get no column.
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    // Grid width in characters; 0 lets the view choose.
    int displayWidth() const { return m_displayWidth; }
    void setDisplayWidth(int characters) { m_displayWidth = characters; }

    Role role() const { return m_role; }
    bool isLookup() const { return m_role == Role::Lookup; }
    bool isCalculated() const { return m_role == Role::Calculated; }
    // A column the data set writes to its update table.
    bool isWritable() const;
    // A result column of the update table; joined and computed columns are
    // shown but never written.
    bool isTableColumn() const { return m_inResult; }
    // A result type no kind describes (e.g. a fraction): values are kept as read.
    bool isRaw() const { return m_raw; }
    // Where the data set's rows keep this field's value; -1 for lookups and
    // for columns no longer in the result.
    int slot() const { return m_slot; }
    const LookupDef *lookup() const { return m_lookup.get(); }
    // Empty for fields that are not calculated.
    const Calculation &calculation() const { return m_calculation; }

    // Value on the current row (null QVariant for null or when there is no row):
    // QString for text/memo, qint64 for long/counter, bool for yes/no, QDateTime for dates.
    QVariant value() const;
    // Value as it was read from the database (before the pending edit).
    QVariant oldValue() const;
    bool isNull() const;
    // Text as shown: dates in the short date format (time added when not midnight),
    // yes/no as "True"/"False", null as "".
    QString asString() const;
    // Changed since the record went into edit or insert (defaults set by
    // newRecord handlers do not count, see DataSet::insert).
    bool isModified() const;

    // Puts the data set into edit first when it is browsing. Returns false and
    // leaves the value unchanged when refused: read-only field, a data set that
    // cannot be edited, a veto, or a text longer than size() (then
    // DataSet::lastError() holds "The value of <label> is longer than <n> characters.").
    // Setting a lookup field stores the key of the source row whose result
    // field equals the value (single key only).
    bool setValue(const QVariant &value);
    bool clear() { return setValue(QVariant()); }

    // The rules of a value set on this field. `entered` as the field keeps it:
    // text for text and memo, a whole number from a number or its text, a
    // yes/no, a date-time from a date, a date-time or a text (stored form, ISO
    // or as typed); null for null and for empty texts other than text/memo; a
    // raw field keeps it as given. False with *error set when it does not
    // convert or is longer than size().
    bool convertEntered(const QVariant &entered, QVariant *value, DbError *error) const;
    // What stops `value` being posted (invalid when nothing does): a required
    // field without a value, a text longer than size() unless it is the value
    // as read (asRead), which a save of the row's other fields keeps.
    DbError postError(const QVariant &value, bool asRead = false) const;

private:
    friend class FieldList;
    Field(DataSet *dataSet, Role role, const QString &name);

    DataSet *m_dataSet;
    Role m_role;
    int m_index = -1;
    int m_slot = -1; // position in the row buffer; -1 for lookups
    QString m_name;
    QString m_columnName;
    QString m_label;
    FieldKind m_kind = FieldKind::Text;
    int m_size = 0;
    bool m_readOnly = false;
    bool m_required = false;
    bool m_visible = true;
    int m_displayWidth = 0;
    bool m_inResult = false;
    bool m_raw = false; // a result type no kind describes (e.g. a fraction): kept as read
    std::shared_ptr<LookupDef> m_lookup;
    Calculation m_calculation;
};

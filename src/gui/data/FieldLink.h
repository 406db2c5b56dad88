#pragma once

#include "core/data/DataSet.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

class Field;

// What every data-aware control shares: which field it shows, when to show the
// field again (scroll, state change, re-query, a change made elsewhere), and
// how a user's change reaches the field (the data set goes into edit through
// its own edit(), with its vetoes and the window's confirmation).
class FieldLink : public QObject
{
    Q_OBJECT

public:
    // `refresh` is called whenever the control should show the field again.
    FieldLink(QObject *control, std::function<void()> refresh);

    void bind(DataSet *dataSet, const QString &fieldName);
    DataSet *dataSet() const { return m_dataSet; }
    const QString &fieldName() const { return m_fieldName; }
    // nullptr while unbound or before the data set has the field (it appears on open).
    Field *field() const;
    // The field a write goes to: for a lookup field its (single) key field.
    Field *storageField() const;

    // The user may change the field now (active, modifiable data set, writable field).
    bool canEdit() const;
    // Puts a browsing data set into edit; false when it stays out of edit
    // (refused, or cancelled by the window's confirmation). The control is not
    // refreshed meanwhile: on false the caller shows the field again.
    bool startEdit();
    // startEdit() and then the value into the storage field; the control is
    // not refreshed by its own write. False when refused.
    bool write(const QVariant &value);
    bool isWriting() const { return m_writing; }

private:
    void changed();

    std::function<void()> m_refresh;
    QPointer<DataSet> m_dataSet;
    QString m_fieldName;
    bool m_writing = false;
};

#pragma once

#include "core/common/PictureMask.h"
#include "core/data/DataSet.h"
#include "core/data/DbError.h"

#include <QObject>

class Clock;
class TDM;

// The data sets of the CEU records window: the CEU rows of the medic that is
// current in `medic` (the medic window's record), oldest first, with the
// class and category shown by name, and the two lists they are chosen from.
class ManageCEUsData : public QObject
{
    Q_OBJECT
public:
    ManageCEUsData(TDM &dm, const Clock &clock, DataSet &medic, QObject *parent = nullptr);
    ~ManageCEUsData() override;

    // False with lastError().
    bool open();
    void close();
    DbError lastError() const { return m_lastError; }

    // A changed row is saved, an untouched new row dropped; false when the save was refused.
    bool saveCurrent();

    // Whole numbers from 0 to 65535 (leading zeros allowed), and its message.
    static const PictureMask &hoursMask();
    static QString hoursMessage();

    DataSet *const ADOTableMedicCEUs;
    DataSet *const ADOTableClasses;
    DataSet *const ADOTableCategories;

private:
    void configureFields();
    bool fail(const DbError &error);

    DataSet &m_medic;
    const Clock &m_clock;
    DbError m_lastError;
};

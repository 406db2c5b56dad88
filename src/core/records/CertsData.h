#pragma once

#include "core/data/DataSet.h"
#include "core/data/DbError.h"

#include <QObject>

class TDM;

// The data sets of the certification types window: the types in name order,
// the choices of the "Equivalent" drop-down, and the count of medics holding
// a type. A new type starts with the defaults, before anything is typed.
class CertsData : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultRenewalCycle = 2;
    static constexpr int DefaultReminder = 30;

    explicit CertsData(TDM &dm, QObject *parent = nullptr);
    ~CertsData() override;

    // Opens what is closed; false with lastError().
    bool open();
    DbError lastError() const { return m_lastError; }

    // The medics holding the type, counted afresh; -1 (lastError set) when the count fails.
    int holderCount(const QVariant &certId);
    bool requeryEqList();

    // The question before a type that medics hold is deleted.
    static QString deleteQuestion(int holders, const QString &certName);
    // The fields a save needs, in the order they are checked.
    static QStringList mandatoryFields();

    DataSet *const ADOQueryCerts;
    DataSet *const ADOQueryEqList;

private:
    void configureFields();
    bool fail(const DbError &error);

    TDM &m_dm;
    DbError m_lastError;
};

#pragma once

#include "core/data/DataSet.h"
#include "core/data/DbError.h"

#include <QObject>

#include <optional>

class TDM;

// The data sets of the certification editor: the certifications of the
// medic that `medic` is on (new rows take its number), and the types with
// their renewal cycles, in name order.
class MedicCertData : public QObject
{
    Q_OBJECT
public:
    MedicCertData(TDM &dm, DataSet &medic, QObject *parent = nullptr);
    ~MedicCertData() override;

    bool open();
    DbError lastError() const { return m_lastError; }

    // The renewal cycle of the type with this CertID; nullopt when there is no such type or it has no cycle.
    std::optional<int> renewalCycle(const QVariant &certId) const;
    // The same for the first type (in name order) with this name.
    std::optional<int> renewalCycleOfName(const QString &certName) const;
    // Re-reads the types and puts the list on the one with this CertID; false when it is not there.
    bool requeryCerts(const QVariant &certId);

    DataSet *const ADOQueryCertifications;
    DataSet *const ADOTableCerts;

private:
    std::optional<int> cycleAt(int row) const;
    bool fail(const DbError &error);

    DbError m_lastError;
};

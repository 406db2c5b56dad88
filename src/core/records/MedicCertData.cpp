#include "core/records/MedicCertData.h"

#include "core/data/TDM.h"

namespace {

DataSet *makeSet(TDM &dm, QObject *parent, const char *name)
{
    auto *set = new DataSet(dm.ADOConnection(), parent);
    set->setObjectName(QString::fromLatin1(name));
    return set;
}

} // namespace

MedicCertData::MedicCertData(TDM &dm, DataSet &medic, QObject *parent)
    : QObject(parent), ADOQueryCertifications(makeSet(dm, this, "ADOQueryCertifications")),
      ADOTableCerts(makeSet(dm, this, "ADOTableCerts"))
{
    ADOTableCerts->setTable(QStringLiteral("Certs"), QStringLiteral("CertName"));
    ADOTableCerts->setReadOnly(true);

    ADOQueryCertifications->setSql(
        QStringLiteral("SELECT MedicXCert.MedicNum, MedicXCert.CertID, MedicXCert.Instructor, MedicXCert.Issued, "
                       "MedicXCert.Expires, MedicXCert.CertNum\n"
                       "FROM MedicXCert\n"
                       "WHERE MedicXCert.MedicNum = :MedicNum\n"
                       "ORDER BY MedicXCert.Expires"));
    ADOQueryCertifications->setUpdateTable(QStringLiteral("MedicXCert"),
                                           {QStringLiteral("MedicNum"), QStringLiteral("CertID")});
    ADOQueryCertifications->setMaster(&medic, {QStringLiteral("MedicNum")}, {QStringLiteral("MedicNum")});
    Field &cert = ADOQueryCertifications->addLookupField(
        QStringLiteral("cboCert"),
        Field::LookupDef{
            {QStringLiteral("CertID")}, ADOTableCerts, {QStringLiteral("CertID")}, QStringLiteral("CertName")});
    cert.setLabel(QStringLiteral("Cert"));
    cert.setDisplayWidth(8);
}

MedicCertData::~MedicCertData() = default;

bool MedicCertData::fail(const DbError &error)
{
    m_lastError = error;
    return false;
}

bool MedicCertData::open()
{
    m_lastError = DbError();
    for (DataSet *set : {ADOTableCerts, ADOQueryCertifications})
        if (!set->isActive() && !set->open())
            return fail(set->lastError());
    const QList<std::pair<const char *, QString>> labels{{"Issued", QStringLiteral("Issued")},
                                                         {"Expires", QStringLiteral("Expires")},
                                                         {"Instructor", QStringLiteral("Instr")},
                                                         {"CertNum", QStringLiteral("Cert Number")}};
    for (const auto &[name, label] : labels)
        if (Field *f = ADOQueryCertifications->findField(QString::fromLatin1(name)))
            f->setLabel(label);
    for (const char *hidden : {"MedicNum", "CertID"})
        if (Field *f = ADOQueryCertifications->findField(QString::fromLatin1(hidden)))
            f->setVisible(false);
    return true;
}

std::optional<int> MedicCertData::cycleAt(int row) const
{
    const Field *cycle = ADOTableCerts->findField(QStringLiteral("RenewalCycle"));
    if (row < 0 || !cycle)
        return std::nullopt;
    const QVariant value = ADOTableCerts->valueAt(row, cycle->index());
    if (value.isNull())
        return std::nullopt;
    return value.toInt();
}

std::optional<int> MedicCertData::renewalCycle(const QVariant &certId) const
{
    const Field *id = ADOTableCerts->findField(QStringLiteral("CertID"));
    if (certId.isNull() || !id)
        return std::nullopt;
    for (int row = 0; row < ADOTableCerts->recordCount(); ++row)
        if (ADOTableCerts->valueAt(row, id->index()).toLongLong() == certId.toLongLong())
            return cycleAt(row);
    return std::nullopt;
}

std::optional<int> MedicCertData::renewalCycleOfName(const QString &certName) const
{
    const Field *name = ADOTableCerts->findField(QStringLiteral("CertName"));
    if (certName.isEmpty() || !name)
        return std::nullopt;
    for (int row = 0; row < ADOTableCerts->recordCount(); ++row)
        if (ADOTableCerts->valueAt(row, name->index()).toString() == certName)
            return cycleAt(row);
    return std::nullopt;
}

bool MedicCertData::requeryCerts(const QVariant &certId)
{
    if (!ADOTableCerts->requery())
        return fail(ADOTableCerts->lastError());
    return ADOTableCerts->locate(QStringLiteral("CertID"), certId);
}

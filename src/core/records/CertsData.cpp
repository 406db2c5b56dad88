#include "core/records/CertsData.h"

#include "core/data/BoundSql.h"
#include "core/data/TDM.h"

#include <QSqlError>
#include <QSqlQuery>

#include <tuple>

namespace {

DataSet *makeSet(TDM &dm, QObject *parent, const char *name)
{
    auto *set = new DataSet(dm.ADOConnection(), parent);
    set->setObjectName(QString::fromLatin1(name));
    return set;
}

} // namespace

CertsData::CertsData(TDM &dm, QObject *parent)
    : QObject(parent), ADOQueryCerts(makeSet(dm, this, "ADOQueryCerts")),
      ADOQueryEqList(makeSet(dm, this, "ADOQueryEqList")), m_dm(dm)
{
    ADOQueryCerts->setSql(QStringLiteral("SELECT * FROM Certs ORDER BY CertName"));
    ADOQueryCerts->setUpdateTable(QStringLiteral("Certs"), {QStringLiteral("CertID")});
    ADOQueryEqList->setSql(QStringLiteral("SELECT CertID, CertName FROM Certs ORDER BY CertName"));
    ADOQueryEqList->setReadOnly(true);
    ADOQueryCerts
        ->addLookupField(QStringLiteral("cboEq"), Field::LookupDef{{QStringLiteral("equivalent")},
                                                                   ADOQueryEqList,
                                                                   {QStringLiteral("CertID")},
                                                                   QStringLiteral("CertName")})
        .setLabel(QStringLiteral("Equivalent"));
    connect(ADOQueryCerts, &DataSet::newRecord, this, [this] {
        ADOQueryCerts->fieldByName(QStringLiteral("reminder")).setValue(DefaultReminder);
        ADOQueryCerts->fieldByName(QStringLiteral("RenewalCycle")).setValue(DefaultRenewalCycle);
        ADOQueryCerts->fieldByName(QStringLiteral("Required")).setValue(true);
    });
}

CertsData::~CertsData() = default;

bool CertsData::fail(const DbError &error)
{
    m_lastError = error;
    return false;
}

bool CertsData::open()
{
    m_lastError = DbError();
    // The list before the types, so their "Equivalent" shows from the first row.
    for (DataSet *set : {ADOQueryEqList, ADOQueryCerts})
        if (!set->isActive() && !set->open())
            return fail(set->lastError());
    configureFields();
    return true;
}

void CertsData::configureFields()
{
    const QList<std::tuple<const char *, QString, int>> shown{{"CertName", QStringLiteral("Cert Name"), 9},
                                                              {"CertFull", QStringLiteral("Cert Full Description"), 29},
                                                              {"RenewalCycle", QStringLiteral("Renewal Cycle [Y]"), 8},
                                                              {"Required", QStringLiteral("Required"), 7},
                                                              {"cboEq", QStringLiteral("Equivalent"), 8},
                                                              {"reminder", QStringLiteral("Reminder [D]"), 8},
                                                              {"equivalent", QStringLiteral("Equivalent"), 0}};
    for (const auto &[name, label, width] : shown) {
        if (Field *f = ADOQueryCerts->findField(QString::fromLatin1(name))) {
            f->setLabel(label);
            f->setDisplayWidth(width);
        }
    }
    if (Field *f = ADOQueryCerts->findField(QStringLiteral("cboEq")))
        f->setSize(25);
    for (const char *hidden : {"equivalent", "CertID"})
        if (Field *f = ADOQueryCerts->findField(QString::fromLatin1(hidden)))
            f->setVisible(false);
}

int CertsData::holderCount(const QVariant &certId)
{
    QSqlQuery q(m_dm.ADOConnection());
    if (!BoundSql::exec(q, QStringLiteral("SELECT COUNT(*) FROM MedicXCert WHERE CertID = :CertID"),
                        QVariantMap{{QStringLiteral("CertID"), certId}})
        || !q.next()) {
        fail(DbError::fromSqlError(q.lastError(), m_dm.ADOConnection()));
        return -1;
    }
    return q.value(0).toInt();
}

bool CertsData::requeryEqList()
{
    return ADOQueryEqList->requery() || fail(ADOQueryEqList->lastError());
}

QString CertsData::deleteQuestion(int holders, const QString &certName)
{
    return QStringLiteral("There are/is %1 medic(s) certified in %2. This action would delete all those information "
                          "and you would not be able to undo the changes. Would you like to delete this certificate?")
        .arg(QString::number(holders), certName);
}

QStringList CertsData::mandatoryFields()
{
    return {QStringLiteral("CertName"), QStringLiteral("CertFull"), QStringLiteral("RenewalCycle"),
            QStringLiteral("reminder")};
}

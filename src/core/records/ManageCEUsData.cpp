#include "core/records/ManageCEUsData.h"

#include "core/common/Clock.h"
#include "core/data/TDM.h"

#include <QDateTime>

namespace {

DataSet *makeSet(TDM &dm, QObject *parent, const char *name)
{
    auto *set = new DataSet(dm.ADOConnection(), parent);
    set->setObjectName(QString::fromLatin1(name));
    return set;
}

const QString medicNum = QStringLiteral("MedicNum");

} // namespace

ManageCEUsData::ManageCEUsData(TDM &dm, const Clock &clock, DataSet &medic, QObject *parent)
    : QObject(parent), ADOTableMedicCEUs(makeSet(dm, this, "ADOTableMedicCEUs")),
      ADOTableClasses(makeSet(dm, this, "ADOTableClasses")),
      ADOTableCategories(makeSet(dm, this, "ADOTableCategories")), m_medic(medic), m_clock(clock)
{
    ADOTableClasses->setTable(QStringLiteral("Classes"), QStringLiteral("ClassTitle"));
    ADOTableClasses->setReadOnly(true);
    ADOTableCategories->setTable(QStringLiteral("Categories"), QStringLiteral("CatName"));
    ADOTableCategories->setReadOnly(true);

    ADOTableMedicCEUs->setTable(QStringLiteral("MedicCEUs"), QStringLiteral("DateCompleted, MedicCEUID"));
    ADOTableMedicCEUs->setMaster(&m_medic, {medicNum}, {medicNum});
    Field &title = ADOTableMedicCEUs->addLookupField(
        QStringLiteral("ClassTitle"),
        Field::LookupDef{
            {QStringLiteral("ClassID")}, ADOTableClasses, {QStringLiteral("ClassID")}, QStringLiteral("ClassTitle")});
    title.setSize(255);
    title.setLabel(QStringLiteral("Class Title"));
    title.setDisplayWidth(20);
    Field &category = ADOTableMedicCEUs->addLookupField(QStringLiteral("CategoryName"),
                                                        Field::LookupDef{{QStringLiteral("CategoryID")},
                                                                         ADOTableCategories,
                                                                         {QStringLiteral("CategoryID")},
                                                                         QStringLiteral("CatName")});
    category.setSize(255);
    category.setLabel(QStringLiteral("Category Name"));
    category.setDisplayWidth(30);

    connect(ADOTableMedicCEUs, &DataSet::newRecord, this, [this] {
        ADOTableMedicCEUs->fieldByName(QStringLiteral("DateCompleted"))
            .setValue(QDateTime(m_clock.today(), QTime(0, 0)));
    });
    // Whatever the row held: it belongs to the medic the window was opened for.
    ADOTableMedicCEUs->setBeforePost([this](DataSet &ceus) {
        ceus.fieldByName(medicNum).setValue(m_medic.value(medicNum));
        return true;
    });
}

ManageCEUsData::~ManageCEUsData() = default;

bool ManageCEUsData::fail(const DbError &error)
{
    m_lastError = error;
    return false;
}

bool ManageCEUsData::open()
{
    m_lastError = DbError();
    for (DataSet *set : {ADOTableClasses, ADOTableCategories, ADOTableMedicCEUs})
        if (!set->open())
            return fail(set->lastError());
    configureFields();
    ADOTableMedicCEUs->setSortText(QStringLiteral("DateCompleted"));
    ADOTableMedicCEUs->first();
    return true;
}

void ManageCEUsData::close()
{
    for (DataSet *set : {ADOTableMedicCEUs, ADOTableClasses, ADOTableCategories})
        set->close();
}

void ManageCEUsData::configureFields()
{
    DataSet *ceus = ADOTableMedicCEUs;
    const QList<std::tuple<const char *, QString, int>> shown{{"Hours", QStringLiteral("Hours"), 7},
                                                              {"DateCompleted", QStringLiteral("Date Completed"), 13},
                                                              {"Refresh", QStringLiteral("Refresh"), 7}};
    for (const auto &[name, label, width] : shown) {
        if (Field *f = ceus->findField(QString::fromLatin1(name))) {
            f->setLabel(label);
            f->setDisplayWidth(width);
        }
    }
    for (const char *hidden : {"MedicCEUID", "MedicNum", "ClassID", "CategoryID"})
        if (Field *f = ceus->findField(QString::fromLatin1(hidden)))
            f->setVisible(false);
    if (Field *id = ceus->findField(QStringLiteral("MedicCEUID")))
        id->setReadOnly(true);
}

bool ManageCEUsData::saveCurrent()
{
    DataSet *ceus = ADOTableMedicCEUs;
    if (!ceus->isEditing())
        return true;
    if (!ceus->isModified())
        return ceus->cancel();
    return ceus->post() || fail(ceus->lastError());
}

const PictureMask &ManageCEUsData::hoursMask()
{
    // Up to four digits, or five up to 65535; any number of leading zeros.
    static const PictureMask mask(QStringLiteral(
        "*;0{#[#][#][#],{1,2,3,4,5}*4{#},6{0,1,2,3,4}*3{#},65{0,1,2,3,4}*2{#},655{0,1,2}#,6553{0,1,2,3,4,5}}"));
    return mask;
}

QString ManageCEUsData::hoursMessage()
{
    return QStringLiteral("Hours should be a whole number from 0 to 65535.");
}

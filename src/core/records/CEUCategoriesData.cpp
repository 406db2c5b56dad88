#include "core/records/CEUCategoriesData.h"

#include "core/data/BoundSql.h"
#include "core/data/TDM.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

DataSet *makeSet(TDM &dm, QObject *parent, const char *name)
{
    auto *set = new DataSet(dm.ADOConnection(), parent);
    set->setObjectName(QString::fromLatin1(name));
    return set;
}

void show(DataSet *set, const char *name, const QString &label, int width)
{
    if (Field *f = set->findField(QString::fromLatin1(name))) {
        f->setLabel(label);
        f->setDisplayWidth(width);
    }
}

void hide(DataSet *set, const char *name)
{
    if (Field *f = set->findField(QString::fromLatin1(name)))
        f->setVisible(false);
}

} // namespace

CEUCategoriesData::CEUCategoriesData(TDM &dm, QObject *parent)
    : QObject(parent), ADOTableClasses(makeSet(dm, this, "ADOTableClasses")),
      ADOTableCategories(makeSet(dm, this, "ADOTableCategories")),
      ADOQueryCategoryLookup(makeSet(dm, this, "ADOQueryCategoryLookup")), m_dm(dm)
{
    ADOQueryCategoryLookup->setSql(QStringLiteral("SELECT CategoryID, CatName\nFROM Categories\nORDER BY CatName"));
    ADOQueryCategoryLookup->setReadOnly(true);

    // The key's order is the order the rows were entered in.
    ADOTableClasses->setTable(QStringLiteral("Classes"), QStringLiteral("ClassID"));
    Field &category = ADOTableClasses->addLookupField(QStringLiteral("CategoryTypeLookup"),
                                                      Field::LookupDef{{QStringLiteral("CategoryID")},
                                                                       ADOQueryCategoryLookup,
                                                                       {QStringLiteral("CategoryID")},
                                                                       QStringLiteral("CatName")});
    category.setSize(255);
    category.setLabel(QStringLiteral("Category"));
    category.setDisplayWidth(27);

    ADOTableCategories->setTable(QStringLiteral("Categories"), QStringLiteral("CategoryID"));
}

CEUCategoriesData::~CEUCategoriesData() = default;

bool CEUCategoriesData::fail(const DbError &error)
{
    m_lastError = error;
    return false;
}

bool CEUCategoriesData::open()
{
    m_lastError = DbError();
    for (DataSet *set : {ADOQueryCategoryLookup, ADOTableClasses, ADOTableCategories})
        if (!set->open())
            return fail(set->lastError());
    configureFields();
    ADOTableCategories->setSortText(QStringLiteral("CatName"));
    // Opened on the first name, not on the first row entered.
    ADOTableCategories->first();
    return true;
}

void CEUCategoriesData::close()
{
    for (DataSet *set : {ADOTableClasses, ADOTableCategories, ADOQueryCategoryLookup})
        set->close();
}

void CEUCategoriesData::configureFields()
{
    show(ADOTableClasses, "ClassTitle", QStringLiteral("Class Title"), 23);
    show(ADOTableClasses, "ClassHours", QStringLiteral("Hours"), 6);
    hide(ADOTableClasses, "CategoryID");
    hide(ADOTableClasses, "ClassID");
    if (Field *id = ADOTableClasses->findField(QStringLiteral("ClassID")))
        id->setReadOnly(true);
    show(ADOTableCategories, "CatName", QStringLiteral("Category"), 44);
    show(ADOTableCategories, "CatReq", QStringLiteral("Required"), 8);
    hide(ADOTableCategories, "CategoryID");
    if (Field *id = ADOTableCategories->findField(QStringLiteral("CategoryID")))
        id->setReadOnly(true);
}

QString CEUCategoriesData::nextSortText(const QString &current, const QString &field)
{
    return current.compare(field, Qt::CaseInsensitive) == 0 ? field + QStringLiteral(" DESC") : field;
}

bool CEUCategoriesData::sortsClasses(const QString &field)
{
    return field.compare(QLatin1String("ClassTitle"), Qt::CaseInsensitive) == 0
           || field.compare(QLatin1String("ClassHours"), Qt::CaseInsensitive) == 0;
}

bool CEUCategoriesData::sortClassesBy(const QString &field)
{
    if (!sortsClasses(field))
        return false;
    ADOTableClasses->setSortText(nextSortText(ADOTableClasses->sortText(), field));
    return true;
}

void CEUCategoriesData::sortCategoriesBy(const QString &field)
{
    ADOTableCategories->setSortText(nextSortText(ADOTableCategories->sortText(), field));
}

bool CEUCategoriesData::refreshAfterCategoryPost()
{
    if (!ADOQueryCategoryLookup->requery())
        return fail(ADOQueryCategoryLookup->lastError());
    if (!ADOTableClasses->requery())
        return fail(ADOTableClasses->lastError());
    return true;
}

std::optional<CEUCategoriesData::CategoryUse> CEUCategoriesData::categoryUse(const QVariant &categoryId)
{
    CategoryUse use;
    for (auto [table, count] : {std::pair{"Classes", &use.classes}, std::pair{"MedicCEUs", &use.ceuRecords}}) {
        QSqlQuery q(m_dm.ADOConnection());
        if (!BoundSql::exec(
                q, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CategoryID = :CategoryID").arg(QLatin1String(table)),
                QVariantMap{{QStringLiteral("CategoryID"), categoryId}})
            || !q.next()) {
            fail(DbError::fromSqlError(q.lastError(), m_dm.dialect()));
            return std::nullopt;
        }
        *count = q.value(0).toInt();
    }
    return use;
}

QString CEUCategoriesData::deleteQuestion(const CategoryUse &use)
{
    return QStringLiteral("%1 classes and %2 CEU records use this category. Delete it anyway?")
        .arg(use.classes)
        .arg(use.ceuRecords);
}

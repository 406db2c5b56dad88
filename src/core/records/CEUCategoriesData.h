#pragma once

#include "core/data/DataSet.h"
#include "core/data/DbError.h"

#include <QObject>

#include <optional>

class TDM;

// The data sets of the CEU classes and categories window: the classes with
// their category shown by name, the categories, and the list of category
// names a class chooses from.
class CEUCategoriesData : public QObject
{
    Q_OBJECT
public:
    explicit CEUCategoriesData(TDM &dm, QObject *parent = nullptr);
    ~CEUCategoriesData() override;

    // Classes first, then categories, these sorted by name; false with lastError().
    bool open();
    void close();
    DbError lastError() const { return m_lastError; }

    // The sort text a click on a column title gives: the field, or the field
    // and " DESC" when the list is sorted by that field alone, ascending.
    static QString nextSortText(const QString &current, const QString &field);
    // Only "ClassTitle" and "ClassHours" sort the class list; false for any other field.
    static bool sortsClasses(const QString &field);
    bool sortClassesBy(const QString &field);
    void sortCategoriesBy(const QString &field);

    // After a category is saved: the names are read again, and so is the
    // class list, which comes back to the class it was on.
    bool refreshAfterCategoryPost();

    struct CategoryUse
    {
        int classes = 0;
        int ceuRecords = 0;
    };
    // The classes and CEU records that name the category; nothing with lastError().
    std::optional<CategoryUse> categoryUse(const QVariant &categoryId);
    static QString deleteQuestion(const CategoryUse &use);
    // After a category is deleted: the names, and the classes that lost theirs.
    bool refreshAfterCategoryDelete() { return refreshAfterCategoryPost(); }

    DataSet *const ADOTableClasses;
    DataSet *const ADOTableCategories;
    DataSet *const ADOQueryCategoryLookup;

private:
    void configureFields();
    bool fail(const DbError &error);

    TDM &m_dm;
    DbError m_lastError;
};

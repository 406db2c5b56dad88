#pragma once

#include <QDialog>

class AppContext;
class CEUCategoriesData;
class DBGrid;
class DBNavigator;
class QGroupBox;
class QPushButton;
class QStatusBar;
struct DbError;

// The CEU classes and categories window, shown modally: the classes with
// their category and hours on the left, the categories with their required
// flag on the right, both edited in place.
class TFormCEUCategories : public QDialog
{
    Q_OBJECT

public:
    explicit TFormCEUCategories(AppContext &context, QWidget *parent = nullptr);
    ~TFormCEUCategories() override;

    CEUCategoriesData &data() const { return *m_data; }

    // The close box, Esc and "&Close": unsaved rows are asked for first.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void wireData();
    void openLists();
    void classTitleClicked(const QString &fieldName);
    void categoryTitleClicked(const QString &fieldName);
    void categoryPosted();
    void categoryDeleted();
    void showDbError(const DbError &error);
    void showCounter();

    AppContext &m_context;
    CEUCategoriesData *m_data;

    QGroupBox *GroupBoxClasses = nullptr;
    DBGrid *wwDBGridClasses = nullptr;
    DBNavigator *wwDBNavigator2 = nullptr;
    QGroupBox *GroupBoxCategories = nullptr;
    DBGrid *wwDBGrid1 = nullptr;
    DBNavigator *wwDBNavigator1 = nullptr;
    QPushButton *ButtonClose = nullptr;
    QStatusBar *StatusBar1 = nullptr;
};

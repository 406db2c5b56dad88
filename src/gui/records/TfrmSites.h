#pragma once

#include "gui/records/AddNewLoop.h"

#include <QVariant>
#include <QWidget>

class AppContext;
class DBEdit;
class DBGrid;
class DBNavigator;
class QSpacerItem;
class QPushButton;
class QStatusBar;
class QTabWidget;
class SitesData;
class TfrmMedic;
struct DbError;
namespace DataEntry {
class EnterReleasedOnClose;
}

// The sites window: the places medics work at, each with its supervisor, one
// at a time on "Form View" or all of them on "Datasheet View" (the window
// widens with it). An ordinary child window of the main window, or, after
// addNewSite(), a separate modal dialog that inserts exactly one site. Changes
// are pushed into an open medic window's site lists.
class TfrmSites : public QWidget
{
    Q_OBJECT

public:
    static constexpr int HelpContext = 1300;
    static constexpr int FormWidth = 400;
    static constexpr int DatasheetWidth = 752;

    explicit TfrmSites(AppContext &context, QWidget *parent = nullptr);
    ~TfrmSites() override;

    // Turns a fresh instance into the add-new dialog for one site with this code.
    void addNewSite(const QString &code);
    // Shows the add-new dialog modally: QDialog::Accepted once the site is saved.
    int exec();
    bool isAddNew() const { return m_addNew; }
    // The SiteID of the current row (the new site after an accepted exec()).
    QVariant currentSiteId() const;
    SitesData &data() const { return *m_data; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void buildUi();
    QWidget *buildFormView();
    void bindControls();
    void wireSites();
    void placeInMainWindow();
    void fitToPage();

    void focusFirstField();
    void focusField(const QString &fieldName);
    void sitesStateChanged();
    bool sitesBeforePost();
    bool sitesBeforeDelete();
    void sitesAfterPost();
    void sitesAfterDelete();
    void sitesPostError(const DbError &error);
    void showCounter();
    TfrmMedic *medicWindow() const;

    void sendEmailClick();
    void Button1Click();
    void Button2Click();
    void finish(int result);

    AppContext &m_context;
    SitesData *m_data;
    DataEntry::EnterReleasedOnClose *m_enterOnClose = nullptr;
    AddNewLoop m_addNewLoop;
    QSpacerItem *m_navigatorIndent = nullptr;
    bool m_addNew = false;
    bool m_navigatorInitiated = false;
    bool m_shown = false;
    bool m_closing = false;

    QTabWidget *PageControl1 = nullptr;
    DBEdit *wwDBEditSite = nullptr;
    DBEdit *wwDBEditSiteName = nullptr;
    DBEdit *wwDBEditSupervisorFirst = nullptr;
    DBEdit *wwDBEditSupervisorMiddle = nullptr;
    DBEdit *wwDBEditSupervisorLast = nullptr;
    DBEdit *wwDBEditSiteAddress = nullptr;
    DBEdit *wwDBEditSiteCity = nullptr;
    DBEdit *wwDBEditSiteState = nullptr;
    DBEdit *wwDBEditSiteZip = nullptr;
    DBEdit *wwDBEditPhone = nullptr;
    DBEdit *wwDBEditEmail = nullptr;
    QPushButton *sendEmail = nullptr;
    DBGrid *wwDBGrid2 = nullptr;
    DBNavigator *wwDBNavigator1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
};

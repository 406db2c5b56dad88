#pragma once

#include "gui/records/RecordWindow.h"

#include <QVariant>

class QSpacerItem;
class SitesData;

// The sites window: the places medics work at, each with its supervisor, one
// at a time on "Form View" or all of them on "Datasheet View" (the window
// widens with it). An ordinary child window of the main window, or, after
// addNewSite(), a separate modal dialog that inserts exactly one site. Changes
// are pushed into an open medic window's site lists.
class TfrmSites : public RecordWindow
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
    // The SiteID of the current row (the new site after an accepted exec()).
    QVariant currentSiteId() const;
    SitesData &data() const { return *m_data; }

protected:
    QWidget *buildFormView() override;
    QList<QWidget *> formFields() const override;
    void placeNavigator(QVBoxLayout &outer) override;
    void fitToPage() override;
    void focusFirstField() override;
    void focusField(const QString &fieldName) override;
    bool beforePost() override;
    bool beforeDelete() override;
    void afterInsert() override;
    void afterPost() override;
    void afterDelete() override;
    void closingSaved() override;

private:
    // The form's edits in tab order: the control, its object name, label and field.
    struct Entry
    {
        DBEdit *TfrmSites::*edit;
        const char *name;
        const char *label;
        const char *field;
    };
    static const QList<Entry> &entries();

    void bindControls();
    void sendEmailClick();

    SitesData *m_data;
    QSpacerItem *m_navigatorIndent = nullptr;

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
};

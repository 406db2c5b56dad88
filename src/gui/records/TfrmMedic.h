#pragma once

#include "core/records/MedicWorkflow.h"
#include "core/reports/TfrmFileReport.h"
#include "gui/records/MedicHookedEdit.h"

#include <QVariant>
#include <QWidget>

class DataSet;
class DBDateEdit;
class DBEdit;
class DBLookupCombo;
class DBNavigator;
class DBRadioGroup;
class MedicCEUsPage;
class MedicCertsPage;
class MedicData;
class MedicSitesPanel;
class DBRichEdit;
class QGroupBox;
class QPushButton;
class QStatusBar;
class QTabWidget;
class AppContext;
class TfrmStatusReportOptions;
struct DbError;
namespace DataEntry {
class EnterAsTab;
}

// The medic window: one medic at a time with personal data, phones, status,
// employment dates and notes; the sites the medic works at (MedicSitesPanel)
// and the medic's certifications and CEU hours (MedicCertsPage,
// MedicCEUsPage). Other windows reach it through the switchboard's reference
// (Switchboard::Window::Medic).
class TfrmMedic : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmMedic(AppContext &context, QWidget *parent = nullptr);
    ~TfrmMedic() override;

    // --- Operations other windows call ------------------------------------
    // Certification types or a medic's certifications changed.
    void requeryCerts();
    // Sites or the medic's site links changed; without the links while a
    // sites dialog adds a site for the link row being edited.
    void requerySites(bool withLinks = true);
    // CEU records, classes or categories changed; recomputes the total.
    void requeryCEUs();
    void updateTotalCEUs();
    // The current medic (the certification editor's list follows it).
    DataSet *currentMedic() const;
    QString medicNumberText() const;
    QString emailText() const;
    MedicData &data() const { return *m_data; }

    // The opening rules of the certification editor and the CEU records
    // window; true when the window would open.
    bool openCertEditor();
    void openReminderHistory();
    void openChangeHistory();
    bool openCEURecords();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    QWidget *buildUpperArea();
    void bindControls();
    void wireMedic();
    void placeInMainWindow();
    void setTabOrder();

    // Medic record
    void medicStateChanged();
    bool medicBeforePost();
    bool medicBeforeScroll();
    void medicAfterScroll();
    void medicAfterPost();
    void medicPostError(const DbError &error);
    bool hasSavedMedicWithoutSites() const;
    void numberFieldEntered();
    void numberFieldLeft(QWidget *field);
    bool resolveUnsaved(const QString &medicQuestion, const QString &sitesQuestion);

    // Find by
    bool resolveFindByUnsaved();
    void findByCancelled();
    void RadioGroup1Click(int index);
    void setUpFindBy();
    void wwDBLookupCombo2Picked(const QVariant &key);

    bool openingRule();

    void Button3Click();
    void Button1Click();
    void ButtonGenerateStatusClick();
    void ButtonDetailReportClick();

    AppContext &m_context;
    TfrmStatusReportOptions *m_statusOptions = nullptr;
    TfrmFileReport m_fileReport;
    MedicData *m_data;
    MedicWorkflow m_workflow;
    DataEntry::EnterAsTab *m_enterAsTab = nullptr;
    bool m_shown = false;
    bool m_closing = false;
    bool m_findByCancelled = false; // until the focus leaves the list after a Cancel

    // Upper area
    MedicHookedEdit<DBEdit> *eMedicNumber = nullptr;
    DBRadioGroup *RadioGroup1 = nullptr;
    DBLookupCombo *wwDBLookupCombo2 = nullptr;
    DBEdit *wwDBEditFirstName = nullptr;
    DBEdit *wwDBEditMiddle = nullptr;
    DBEdit *eLastName = nullptr;
    DBDateEdit *wwDBEditDOB = nullptr;
    DBEdit *eADDRESS = nullptr;
    DBEdit *wwDBEditSSN4 = nullptr;
    DBEdit *wwDBEditCity = nullptr;
    DBEdit *wwDBEditState = nullptr;
    DBEdit *wwDBEditZip = nullptr;
    DBEdit *wwDBEditEmail = nullptr;
    QPushButton *Button3 = nullptr;
    QGroupBox *GroupBoxPhones = nullptr;
    DBEdit *wwDBEditHomephone = nullptr;
    DBEdit *wwDBEditWorkPhone = nullptr;
    DBEdit *wwDBEditCellPhone = nullptr;
    DBEdit *wwDBEditPagerNum = nullptr;
    DBRadioGroup *DBRadioGroup1 = nullptr;
    QGroupBox *GroupBoxEmployment = nullptr;
    DBDateEdit *wwDBEditHireDate = nullptr;
    DBDateEdit *wwDBEditReleaseDate = nullptr;
    DBDateEdit *wwDBEditInitialCertDate = nullptr;
    MedicSitesPanel *GroupBoxSites = nullptr;

    // Lower area
    QTabWidget *PageControl1 = nullptr;
    MedicCertsPage *GroupBoxCerts = nullptr;
    MedicCEUsPage *m_ceusPage = nullptr;
    DBRichEdit *DBRichEditNotes = nullptr;

    // Bottom row
    QPushButton *Button1 = nullptr;
    QPushButton *ButtonGenerateStatus = nullptr;
    QPushButton *ButtonDetailReport = nullptr;
    QPushButton *btnHistory = nullptr;
    DBNavigator *wwDBNavigator1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
};

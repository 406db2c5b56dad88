#pragma once

#include "gui/records/AddNewLoop.h"

#include <QVariant>
#include <QWidget>

class AppContext;
class CertsData;
class DBCheckBox;
class DBEdit;
class DBGrid;
class DBLookupCombo;
class DBNavigator;
class QPushButton;
class QStatusBar;
class QTabWidget;
class TfrmMedic;
struct DbError;
namespace DataEntry {
class EnterReleasedOnClose;
}

// The certification types window: the types a medic can hold, one at a time
// on "Form View" or all of them on "Datasheet View". An ordinary child window
// of the main window, or, after addNewCert(), a separate modal dialog that
// inserts exactly one type. Every change is pushed into an open medic window.
class TfrmCerts : public QWidget
{
    Q_OBJECT

public:
    static constexpr int HelpContext = 1200;

    explicit TfrmCerts(AppContext &context, QWidget *parent = nullptr);
    ~TfrmCerts() override;

    // Turns a fresh instance into the add-new dialog for one type named `name`.
    void addNewCert(const QString &name);
    // Shows the add-new dialog modally: QDialog::Accepted once the type is saved.
    int exec();
    bool isAddNew() const { return m_addNew; }
    // The CertID of the current row (the new type after an accepted exec()).
    QVariant currentCertId() const;
    CertsData &data() const { return *m_data; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void buildUi();
    QWidget *buildFormView();
    void bindControls();
    void wireCerts();
    void placeInMainWindow();

    void focusFirstField();
    void focusField(const QString &fieldName);
    void certsStateChanged();
    bool certsBeforePost();
    bool certsBeforeDelete();
    void certsAfterPost();
    void certsAfterDelete();
    void certsPostError(const DbError &error);
    void showCounter();
    TfrmMedic *medicWindow() const;
    void refreshMedicWindow();

    void Button1Click();
    void Button2Click();
    void finish(int result);

    AppContext &m_context;
    CertsData *m_data;
    DataEntry::EnterReleasedOnClose *m_enterOnClose = nullptr;
    AddNewLoop m_addNewLoop;
    bool m_addNew = false;
    bool m_navigatorInitiated = false;
    bool m_shown = false;
    bool m_closing = false;
    bool m_saveRefused = false;

    QTabWidget *PageControl1 = nullptr;
    DBEdit *wwDBEditCertName = nullptr;
    DBEdit *wwDBEditCertFull = nullptr;
    DBEdit *wwDBEditRenewalCycle = nullptr;
    DBLookupCombo *wwDBLookupCombo2 = nullptr;
    DBEdit *wwDBEditReminder = nullptr;
    DBCheckBox *wwCheckBoxRequired = nullptr;
    DBGrid *wwDBGrid1 = nullptr;
    DBNavigator *wwDBNavigator1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
};

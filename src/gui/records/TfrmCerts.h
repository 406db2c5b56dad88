#pragma once

#include "gui/records/RecordWindow.h"

#include <QVariant>

class CertsData;
class DBCheckBox;
class DBLookupCombo;
class QPushButton;

// The certification types window: the types a medic can hold, one at a time
// on "Form View" or all of them on "Datasheet View". An ordinary child window
// of the main window, or, after addNewCert(), a separate modal dialog that
// inserts exactly one type. Every change is pushed into an open medic window.
class TfrmCerts : public RecordWindow
{
    Q_OBJECT

public:
    static constexpr int HelpContext = 1200;

    explicit TfrmCerts(AppContext &context, QWidget *parent = nullptr);
    ~TfrmCerts() override;

    // Turns a fresh instance into the add-new dialog for one type named `name`.
    void addNewCert(const QString &name);
    // The CertID of the current row (the new type after an accepted exec()).
    QVariant currentCertId() const;
    CertsData &data() const { return *m_data; }

protected:
    QWidget *buildFormView() override;
    QList<QWidget *> formFields() const override;
    void focusFirstField() override;
    void focusField(const QString &fieldName) override;
    bool beforePost() override;
    bool beforeDelete() override;
    void afterPost() override;
    void afterDelete() override;
    void closingSaved() override;

private:
    void bindControls();
    void typesChanged();
    void refreshMedicWindow();
    void editCERequirement();

    CertsData *m_data;
    bool m_saveRefused = false;

    DBEdit *wwDBEditCertName = nullptr;
    DBEdit *wwDBEditCertFull = nullptr;
    DBEdit *wwDBEditRenewalCycle = nullptr;
    DBLookupCombo *wwDBLookupCombo2 = nullptr;
    DBEdit *wwDBEditReminder = nullptr;
    DBCheckBox *wwCheckBoxRequired = nullptr;
    QPushButton *ButtonCERequirement = nullptr;
};

#pragma once

#include "core/settings/TestEmailOutcome.h"

#include <QWidget>

#include <functional>

class AppContext;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

// The Utilities window: the settings the reminder documents need, each
// stored into the settings object when the user leaves its field, and the
// whole settings file written each time the window stops being the active
// one. Also leads to the program password and sends a test e-mail.
class TfrmDocuments : public QWidget
{
    Q_OBJECT

public:
    static constexpr int HelpContext = 1600;

    // Runs the change-password dialog modally over `parent`.
    using PasswordDialog = std::function<void(QWidget *parent)>;

    TfrmDocuments(AppContext &context, PasswordDialog changePassword, QWidget *parent = nullptr);
    ~TfrmDocuments() override;

    // Until it is given, "&Send Test Email" stays disabled.
    void setTestEmailSender(TestEmailSender sender);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    QWidget *buildAdminPage();
    QWidget *buildMessagesPage(const char *const names[5]);
    QWidget *buildEmailPage();
    void fillFields();
    void placeInWorkArea();

    // Stores a changed field; false (nothing stored) for an e-mail that is not valid.
    bool storeField(QWidget *field);
    bool storeChangedFields();
    void emailLeft();
    bool loadLogo(const QString &fileName);
    void deactivated();

    void btnImageClick();
    void btnChangePasswordClick();
    void cbOutlookClick(bool ticked);
    void btnSendTestEmailClick();
    void updatePasswordCaption();
    void updateEmailControls();
    void portChanged();
    void securityChosen(int index);

    AppContext &m_context;
    PasswordDialog m_changePassword;
    TestEmailSender m_sendTestEmail;
    int m_shownPort = 0;
    QList<QWidget *> m_boundFields;
    bool m_placed = false;
    bool m_refusing = false;
    bool m_saving = false;

    QTabWidget *PageControl1 = nullptr;
    // Admin Info
    QLineEdit *leUserFirstName = nullptr;
    QLineEdit *leUserMiddleName = nullptr;
    QLineEdit *leUserLastName = nullptr;
    QLineEdit *meEmail = nullptr;
    QLineEdit *leTitle = nullptr;
    QLabel *imgLogo = nullptr;
    QPushButton *btnImage = nullptr;
    QPushButton *btnChangePassword = nullptr;
    // Email
    QCheckBox *cbOutlook = nullptr;
    QLineEdit *leSmtpServer = nullptr;
    QSpinBox *seSmtpPort = nullptr;
    QComboBox *cbSmtpSecurity = nullptr;
    QLineEdit *leSmtpUser = nullptr;
    QLineEdit *lePassword = nullptr;
    QCheckBox *cbRememberPassword = nullptr;
    QLineEdit *leEmailAddress = nullptr;
    QPushButton *btnSendTestEmail = nullptr;

    QPushButton *btnClose = nullptr;
};

#pragma once

#include <QString>

#include <array>
#include <optional>

class SecretStore;

// The settings of medics.ini, held in memory for the whole run.
//
// The SMTP password never goes into the file: with RememberPassword on it is
// kept in the secret store (the desktop keyring), and a scrambled password
// left in the file by the old Windows program is moved there on load. The
// store is read when the password is first asked for, not on load, so a
// locked or silent keyring never holds up start-up. When the store cannot be
// used, the password lives in memory for this run only and takeNotice() tells
// the user once.
class TIniParams
{
public:
    // The ten message texts, in the order of the file.
    enum class Message {
        MedicOverDue,
        MedicMsg30,
        MedicMsg60,
        MedicMsg90,
        MedicSalutation,
        SupervisorOverDue,
        SupervisorMsg30,
        SupervisorMsg60,
        SupervisorMsg90,
        SupervisorSalutation,
    };
    static constexpr int MessageCount = 10;

    // `secrets` keeps the remembered password and must outlive these settings.
    explicit TIniParams(SecretStore &secrets, const QString &path = defaultPath());

    // SettingsPlace::iniPath(): the same file for every mode of the program.
    static QString defaultPath();
    static QString defaultWorkgroupKey() { return QStringLiteral("Vantrel-EMS-2004"); }
    // The name of the SMTP password in the secret store.
    static QString secretKey() { return QStringLiteral("SmtpPassword"); }

    QString path() const { return m_path; }

    void load();
    // False with "Unable to write to <path>" when the file cannot be written;
    // the file on disk then stays as it was.
    bool save(QString *errorText = nullptr);

    // The missing items, separated by LF CR (in that order).
    bool checkParams(QString &list) const;
    QString userFullName() const;

    // RememberPassword on and `password` put into the secret store now, also
    // after an earlier failure of the store; false with *error when it refused.
    bool storePassword(const QString &password, QString *error);

    // A message for the user, given once, or empty.
    QString takeNotice();

    QString cmpLogoFileName() const { return m_cmpLogoFileName; }
    void setCmpLogoFileName(const QString &value) { m_cmpLogoFileName = value; }
    QString firstName() const { return m_firstName; }
    void setFirstName(const QString &value) { m_firstName = value; }
    QString midName() const { return m_midName; }
    void setMidName(const QString &value) { m_midName = value; }
    QString lastName() const { return m_lastName; }
    void setLastName(const QString &value) { m_lastName = value; }
    QString email() const { return m_email; }
    void setEmail(const QString &value) { m_email = value; }
    QString title() const { return m_title; }
    void setTitle(const QString &value) { m_title = value; }
    bool useOutlook() const { return m_useOutlook; }
    void setUseOutlook(bool value) { m_useOutlook = value; }
    bool rememberPassword() const { return m_rememberPassword; }
    void setRememberPassword(bool value) { m_rememberPassword = value; }
    QString smtpServer() const { return m_smtpServer; }
    void setSmtpServer(const QString &value) { m_smtpServer = value; }
    QString smtpUser() const { return m_smtpUser; }
    void setSmtpUser(const QString &value) { m_smtpUser = value; }
    // The first call reads the remembered password from the store.
    QString smtpPassword() const;
    void setSmtpPassword(const QString &value);
    // True until the remembered password has been asked for.
    bool passwordPending() const { return m_passwordPending; }
    // [Reminders] LetterFolder: where the unattended run saves its letters;
    // empty for the working folder. Set by hand in the file, so only read.
    QString letterFolder() const { return m_letterFolder; }
    void setLetterFolder(const QString &folder) { m_letterFolder = folder; }
    int smtpPort() const { return m_smtpPort; }
    void setSmtpPort(int value) { m_smtpPort = value; }
    // starttls-if-offered, starttls, tls or none, as written in the file.
    QString smtpSecurity() const { return m_smtpSecurity; }
    void setSmtpSecurity(const QString &value) { m_smtpSecurity = value; }
    QString workgroupKey() const { return m_workgroupKey; }
    void setWorkgroupKey(const QString &value) { m_workgroupKey = value; }

    // Readers give CR LF line breaks; writers take CR LF line breaks.
    QString message(Message which) const;
    void setMessage(Message which, const QString &text);
    // The form kept in the file, with "\n" for each line break.
    QString storedMessage(Message which) const;
    void setStoredMessage(Message which, const QString &stored);

    QString medicOverDue() const { return message(Message::MedicOverDue); }
    void setMedicOverDue(const QString &text) { setMessage(Message::MedicOverDue, text); }
    QString medicMsg30() const { return message(Message::MedicMsg30); }
    void setMedicMsg30(const QString &text) { setMessage(Message::MedicMsg30, text); }
    QString medicMsg60() const { return message(Message::MedicMsg60); }
    void setMedicMsg60(const QString &text) { setMessage(Message::MedicMsg60, text); }
    QString medicMsg90() const { return message(Message::MedicMsg90); }
    void setMedicMsg90(const QString &text) { setMessage(Message::MedicMsg90, text); }
    QString medicSalutation() const { return message(Message::MedicSalutation); }
    void setMedicSalutation(const QString &text) { setMessage(Message::MedicSalutation, text); }
    QString supervisorOverDue() const { return message(Message::SupervisorOverDue); }
    void setSupervisorOverDue(const QString &text) { setMessage(Message::SupervisorOverDue, text); }
    QString supervisorMsg30() const { return message(Message::SupervisorMsg30); }
    void setSupervisorMsg30(const QString &text) { setMessage(Message::SupervisorMsg30, text); }
    QString supervisorMsg60() const { return message(Message::SupervisorMsg60); }
    void setSupervisorMsg60(const QString &text) { setMessage(Message::SupervisorMsg60, text); }
    QString supervisorMsg90() const { return message(Message::SupervisorMsg90); }
    void setSupervisorMsg90(const QString &text) { setMessage(Message::SupervisorMsg90, text); }
    QString supervisorSalutation() const { return message(Message::SupervisorSalutation); }
    void setSupervisorSalutation(const QString &text) { setMessage(Message::SupervisorSalutation, text); }

    // CR LF -> "\n" and back, every occurrence, left to right; a lone CR or
    // LF stays as it is.
    static QString escapeLineBreaks(const QString &text);
    static QString restoreLineBreaks(const QString &stored);

private:
    void moveLegacyPassword(const QString &legacyValue, bool *blankLegacy);
    void readPendingPassword() const;
    void syncSecret();
    void setNotice(const QString &text) const;

    QString m_path;
    QString m_cmpLogoFileName = QStringLiteral("nologo.bmp");
    QString m_firstName;
    QString m_midName;
    QString m_lastName;
    QString m_email;
    QString m_title;
    std::array<QString, MessageCount> m_messages;
    bool m_useOutlook = true;
    bool m_rememberPassword = false;
    QString m_smtpServer;
    QString m_smtpUser;
    // Filled in by the first smtpPassword() while m_passwordPending.
    mutable QString m_smtpPassword;
    mutable bool m_passwordPending = false;
    int m_smtpPort = 25;
    QString m_letterFolder;
    QString m_smtpSecurity = QStringLiteral("starttls-if-offered");
    QString m_workgroupKey = defaultWorkgroupKey();

    SecretStore &m_secrets;
    // What the store holds under secretKey(), when known.
    mutable std::optional<QString> m_storedSecret = QString();
    // After one failure the store is left alone for the rest of the run.
    mutable bool m_storeFailed = false;
    mutable bool m_noticeGiven = false;
    mutable QString m_notice;
};

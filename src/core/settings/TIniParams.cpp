#include "core/settings/TIniParams.h"

#include "core/settings/ProfileFile.h"
#include "core/settings/SecretStore.h"
#include "core/settings/SettingsPlace.h"
#include "core/settings/SmtpScramble.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString kFiles = QStringLiteral("Files");
const QString kUser = QStringLiteral("User");
const QString kEmails = QStringLiteral("Emails");
const QString kDatabase = QStringLiteral("Database");
const QString kSmtpPassword = QStringLiteral("SmtpPassword");

struct MessageKey
{
    const char *section;
    const char *key;
    const char *missing;
};

constexpr std::array<MessageKey, TIniParams::MessageCount> kMessageKeys = {{
    {"MedicMsgs", "OverDue", "* medic over due message"},
    {"MedicMsgs", "msg30", "* medic expires in 30 days message"},
    {"MedicMsgs", "msg60", "* medic expires in 60 days message"},
    {"MedicMsgs", "msg90", "* medic expires in 90 days message"},
    {"MedicMsgs", "Salutation", "* medic salutation message"},
    {"SupervisorMsgs", "OverDue", "* supervisor over due message"},
    {"SupervisorMsgs", "msg30", "* supervisor expires in 30 days message"},
    {"SupervisorMsgs", "msg60", "* supervisor expires in 60 days message"},
    {"SupervisorMsgs", "msg90", "* supervisor expires in 90 days message"},
    {"SupervisorMsgs", "Salutation", "* supervisor salutation message"},
}};

QString boolText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

const QString kCannotRemember
    = QStringLiteral("The SMTP password cannot be remembered on this computer: no keyring service is available. "
                     "It is kept until the program closes.");
// The store's own reason, so a locked keyring is not reported as a missing one.
QString cannotRead(const QString &why)
{
    QString reason = why.isEmpty() ? QStringLiteral("the keyring did not answer") : why;
    if (reason.endsWith(u'.'))
        reason.chop(1);
    // Inside the sentence, unless the reason starts with a name ("D-Bus").
    if (reason.size() > 1 && reason.at(1).isLower())
        reason[0] = reason.at(0).toLower();
    return QStringLiteral("The remembered SMTP password cannot be read: %1. "
                          "Please type it again in Utilities; it is kept until the program closes.")
        .arg(reason);
}
} // namespace

TIniParams::TIniParams(SecretStore &secrets, const QString &path) : m_path(path), m_secrets(secrets) {}

QString TIniParams::defaultPath()
{
    return SettingsPlace::iniPath();
}

void TIniParams::load()
{
    ProfileFile file(m_path);
    m_cmpLogoFileName = file.readString(kFiles, QStringLiteral("CmpLogoFileName"), QStringLiteral("nologo.bmp"));
    m_firstName = file.readString(kUser, QStringLiteral("FirstName"));
    m_midName = file.readString(kUser, QStringLiteral("MidName"));
    m_lastName = file.readString(kUser, QStringLiteral("LastName"));
    m_email = file.readString(kUser, QStringLiteral("email"));
    m_title = file.readString(kUser, QStringLiteral("title"));
    for (int i = 0; i < MessageCount; ++i)
        m_messages[i] = file.readString(QLatin1String(kMessageKeys[i].section), QLatin1String(kMessageKeys[i].key));
    m_useOutlook = file.readInt(kEmails, QStringLiteral("UseOutlook"), 1) != 0;
    m_rememberPassword = file.readInt(kEmails, QStringLiteral("RememberPassword"), 0) != 0;
    m_smtpServer = file.readString(kEmails, QStringLiteral("SmtpServer"));
    m_smtpUser = file.readString(kEmails, QStringLiteral("SmtpUser"));
    m_smtpPort = file.readInt(kEmails, QStringLiteral("SmtpPort"), 25);
    m_smtpSecurity = file.readString(kEmails, QStringLiteral("SmtpSecurity"), QStringLiteral("starttls-if-offered"));

    m_smtpPassword.clear();
    // Nothing is assumed in the store while the password is not remembered,
    // so users who never tick the box never wake the keyring.
    m_storedSecret = QString();
    m_passwordPending = false;
    bool blankLegacy = false;
    if (m_rememberPassword) {
        const QString legacy = file.readString(kEmails, kSmtpPassword);
        if (!legacy.isEmpty()) {
            moveLegacyPassword(legacy, &blankLegacy);
        } else {
            m_storedSecret.reset();
            m_passwordPending = true;
        }
    }

    m_workgroupKey = file.readString(kDatabase, QStringLiteral("WorkgroupKey"), defaultWorkgroupKey());
    m_letterFolder = file.readString(QStringLiteral("Reminders"), QStringLiteral("LetterFolder"));

    // A refusal here is met again, and reported, by the next save().
    if (blankLegacy)
        file.writeString(kEmails, kSmtpPassword, QString());
}

void TIniParams::moveLegacyPassword(const QString &legacyValue, bool *blankLegacy)
{
    m_smtpPassword = SmtpScramble::unscramble(legacyValue);
    m_storedSecret.reset();
    syncSecret();
    *blankLegacy = m_storedSecret.has_value();
}

QString TIniParams::smtpPassword() const
{
    readPendingPassword();
    return m_smtpPassword;
}

void TIniParams::setSmtpPassword(const QString &value)
{
    // What is typed replaces what the store may hold; syncSecret() writes it.
    m_passwordPending = false;
    m_smtpPassword = value;
}

void TIniParams::readPendingPassword() const
{
    if (!m_passwordPending)
        return;
    m_passwordPending = false;
    QString value;
    QString error;
    if (m_secrets.read(secretKey(), &value, &error)) {
        m_smtpPassword = value;
        m_storedSecret = value;
        return;
    }
    m_storeFailed = true;
    setNotice(cannotRead(error));
}

void TIniParams::syncSecret()
{
    if (m_storeFailed)
        return;
    // Not read yet: the store keeps what it has, never an empty stand-in.
    if (m_passwordPending && m_rememberPassword)
        return;
    const QString wanted = m_rememberPassword ? m_smtpPassword : QString();
    if (m_storedSecret == wanted)
        return;
    QString error;
    const bool ok
        = wanted.isEmpty() ? m_secrets.remove(secretKey(), &error) : m_secrets.write(secretKey(), wanted, &error);
    if (ok) {
        m_storedSecret = wanted;
        return;
    }
    m_storeFailed = true;
    if (!wanted.isEmpty())
        setNotice(kCannotRemember);
}

bool TIniParams::storePassword(const QString &password, QString *error)
{
    m_rememberPassword = true;
    m_smtpPassword = password;
    m_passwordPending = false;
    m_storeFailed = false;
    if (!m_secrets.write(secretKey(), password, error)) {
        m_storeFailed = true;
        return false;
    }
    m_storedSecret = password;
    return true;
}

bool TIniParams::save(QString *errorText)
{
    syncSecret();

    QDir().mkpath(QFileInfo(m_path).absolutePath());
    ProfileFile file(m_path);
    file.beginUpdate();
    file.writeString(kFiles, QStringLiteral("CmpLogoFileName"), m_cmpLogoFileName);
    file.writeString(kUser, QStringLiteral("FirstName"), m_firstName);
    file.writeString(kUser, QStringLiteral("MidName"), m_midName);
    file.writeString(kUser, QStringLiteral("LastName"), m_lastName);
    file.writeString(kUser, QStringLiteral("email"), m_email);
    file.writeString(kUser, QStringLiteral("title"), m_title);
    for (int i = 0; i < MessageCount; ++i)
        file.writeString(QLatin1String(kMessageKeys[i].section), QLatin1String(kMessageKeys[i].key), m_messages[i]);
    file.writeString(kEmails, QStringLiteral("UseOutlook"), boolText(m_useOutlook));
    file.writeString(kEmails, QStringLiteral("RememberPassword"), boolText(m_rememberPassword));
    file.writeString(kEmails, QStringLiteral("SmtpServer"), m_smtpServer);
    file.writeString(kEmails, QStringLiteral("SmtpUser"), m_smtpUser);
    // The key stays in its place, always empty; an old scrambled value is
    // wiped whether or not the password is remembered.
    if (m_rememberPassword || !file.readString(kEmails, kSmtpPassword).isEmpty())
        file.writeString(kEmails, kSmtpPassword, QString());
    // After the keys of the old program, which keeps them in this order.
    file.writeString(kEmails, QStringLiteral("SmtpPort"), QString::number(m_smtpPort));
    file.writeString(kEmails, QStringLiteral("SmtpSecurity"), m_smtpSecurity);
    file.writeString(kDatabase, QStringLiteral("WorkgroupKey"), m_workgroupKey);
    if (!file.commit()) {
        if (errorText)
            *errorText = QStringLiteral("Unable to write to %1").arg(m_path);
        return false;
    }
    return true;
}

bool TIniParams::checkParams(QString &list) const
{
    QStringList missing;
    if (userFullName().isEmpty())
        missing << QStringLiteral("* User name");
    if (m_email.isEmpty())
        missing << QStringLiteral("* User email");
    for (int i = 0; i < MessageCount; ++i) {
        if (m_messages[i].isEmpty())
            missing << QLatin1String(kMessageKeys[i].missing);
    }
    if (!m_useOutlook) {
        if (m_smtpServer.isEmpty())
            missing << QStringLiteral("* SMTP server address");
        if (m_smtpUser.isEmpty())
            missing << QStringLiteral("* SMTP user id");
    }
    list = missing.join(QStringLiteral("\n\r"));
    return missing.isEmpty();
}

QString TIniParams::userFullName() const
{
    QString name = m_firstName;
    if (!m_midName.isEmpty()) {
        name += u' ' + m_midName;
        if (m_midName.size() == 1)
            name += u'.';
    }
    if (!m_lastName.isEmpty())
        name += u' ' + m_lastName;
    return name;
}

void TIniParams::setNotice(const QString &text) const
{
    if (m_noticeGiven)
        return;
    m_noticeGiven = true;
    m_notice = text;
}

QString TIniParams::takeNotice()
{
    QString notice;
    notice.swap(m_notice);
    return notice;
}

QString TIniParams::message(Message which) const
{
    return restoreLineBreaks(storedMessage(which));
}

void TIniParams::setMessage(Message which, const QString &text)
{
    setStoredMessage(which, escapeLineBreaks(text));
}

QString TIniParams::storedMessage(Message which) const
{
    return m_messages[static_cast<int>(which)];
}

void TIniParams::setStoredMessage(Message which, const QString &stored)
{
    m_messages[static_cast<int>(which)] = stored;
}

QString TIniParams::escapeLineBreaks(const QString &text)
{
    QString stored = text;
    return stored.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
}

QString TIniParams::restoreLineBreaks(const QString &stored)
{
    QString text = stored;
    return text.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
}

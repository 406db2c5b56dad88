#include "core/mail/SmtpSession.h"

#include "core/common/MessageBoxes.h"
#include "core/settings/TIniParams.h"

SmtpSession::SmtpSession(SmtpClient &client, const TIniParams &ini, MessageBoxes &boxes)
    : m_client(client), m_ini(ini), m_boxes(boxes)
{}

SmtpSession::~SmtpSession()
{
    m_client.disconnect();
}

SmtpClient::Settings SmtpSession::settingsFrom(const TIniParams &ini, QString *problem)
{
    SmtpClient::Settings settings;
    settings.host = ini.smtpServer().trimmed();
    settings.port = ini.smtpPort();
    settings.user = ini.smtpUser();
    settings.heloName = ini.smtpUser();
    settings.password = ini.smtpPassword();
    if (const std::optional<SmtpClient::Security> security = SmtpClient::securityFromText(ini.smtpSecurity()))
        settings.security = *security;
    else
        *problem = QStringLiteral("The setting SmtpSecurity=%1 in %2 is not one of starttls-if-offered, starttls, "
                                  "tls and none.")
                       .arg(ini.smtpSecurity(), ini.path());
    return settings;
}

bool SmtpSession::connectSmtp()
{
    QString problem;
    const SmtpClient::Settings settings = settingsFrom(m_ini, &problem);
    if (!problem.isEmpty()) {
        m_error = {SmtpClient::Error::Kind::Connect, problem};
    } else if (m_client.connect(settings)) {
        m_error = SmtpClient::Error();
        return true;
    } else {
        m_error = m_client.lastError();
    }
    m_boxes.error(m_error.text);
    return false;
}

bool SmtpSession::send(const MailMessage &message)
{
    if (m_client.send(message)) {
        m_error = SmtpClient::Error();
        return true;
    }
    m_error = m_client.lastError();
    return false;
}

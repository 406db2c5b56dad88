#include "core/mail/SmtpSession.h"

#include "core/common/MessageBoxes.h"
#include "core/settings/TIniParams.h"

#include <algorithm>

SmtpSession::SmtpSession(SmtpClient &client, TIniParams &ini, MessageBoxes &boxes)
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
    // A server may refuse a greeting that is not a host name.
    settings.heloName = SmtpClient::heloNameFor(ini.smtpUser());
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
    // The remembered password is read here first when no window asked for it.
    if (const QString notice = m_ini.takeNotice(); !notice.isEmpty())
        m_boxes.inform(notice);
    if (!problem.isEmpty()) {
        m_error = SmtpClient::Error();
        m_error.kind = SmtpClient::Error::Kind::Connect;
        m_error.text = problem;
    } else if (m_client.connect(settings)) {
        m_error = SmtpClient::Error();
        return true;
    } else {
        m_error = m_client.lastError();
    }
    // The user who cancelled knows.
    if (m_error.kind != SmtpClient::Error::Kind::Cancelled)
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

namespace {

QString shown(const QString &address)
{
    QString out = address;
    for (QChar &c : out)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    return out;
}

} // namespace

SmtpSession::Delivery SmtpSession::deliver(MailMessage message)
{
    Delivery delivery;
    m_error = SmtpClient::Error();
    if (!message.from || message.from->address.trimmed().isEmpty()) {
        delivery.failure = noSenderText();
        return delivery;
    }
    // Blanks around an address are a typing slip, not part of it.
    for (QList<MailMessage::Address> *list : {&message.to, &message.cc})
        for (MailMessage::Address &a : *list)
            a.address = a.address.trimmed();
    for (const MailMessage::Address &a : std::as_const(message.to)) {
        if (!MailMessage::isValidAddress(a.address)) {
            delivery.failure = QStringLiteral("\"%1\" is not a usable e-mail address.").arg(shown(a.address));
            return delivery;
        }
    }
    for (qsizetype i = message.cc.size() - 1; i >= 0; --i) {
        if (!MailMessage::isValidAddress(message.cc.at(i).address)) {
            delivery.droppedCopies.prepend(shown(message.cc.at(i).address)
                                           + QStringLiteral(": not a usable e-mail address"));
            message.cc.removeAt(i);
        }
    }
    while (true) {
        if (m_client.send(message)) {
            delivery.sent = true;
            delivery.recipients = message.recipients();
            return delivery;
        }
        m_error = m_client.lastError();
        const bool permanent = m_error.kind == SmtpClient::Error::Kind::Reply && m_error.reply.startsWith('5');
        if (permanent && !m_error.refusedRecipient.isEmpty()) {
            const auto copy = std::find_if(message.cc.begin(), message.cc.end(), [this](const MailMessage::Address &a) {
                return a.address.compare(m_error.refusedRecipient, Qt::CaseInsensitive) == 0;
            });
            if (copy != message.cc.end()) {
                delivery.droppedCopies << copy->address + QStringLiteral(": ") + m_error.reply;
                message.cc.erase(copy);
                continue;
            }
        }
        using Kind = SmtpClient::Error::Kind;
        delivery.failure = m_error.text;
        delivery.connectionLost = m_error.connectionLost || m_error.kind == Kind::Refused || m_error.kind == Kind::Login
                                  || m_error.kind == Kind::Tls || m_error.kind == Kind::Timeout
                                  || m_error.kind == Kind::Cancelled;
        return delivery;
    }
}

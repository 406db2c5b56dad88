#include "gui/common/DesktopMailClient.h"

#include "core/common/Desktop.h"

#include <QByteArrayList>

namespace {

// A recipient entry may hold several addresses joined with ";", as site lists do.
QStringList addressesOf(const MailClient::Message &message, MailClient::Recipient::Type type)
{
    QStringList addresses;
    for (const MailClient::Recipient &recipient : message.recipients) {
        if (recipient.type != type)
            continue;
        for (const QString &part : recipient.address.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString address = part.trimmed();
            if (!address.isEmpty())
                addresses << address;
        }
    }
    return addresses;
}

} // namespace

bool DesktopMailClient::send(const Message &)
{
    m_lastError = QStringLiteral("The desktop's mail program cannot send messages by itself.");
    return false;
}

QStringList DesktopMailClient::composerArguments(const Message &message)
{
    QStringList arguments{QStringLiteral("--utf8")};
    for (const QString &cc : addressesOf(message, Recipient::Type::Cc))
        arguments << QStringLiteral("--cc") << cc;
    if (!message.subject.isEmpty())
        arguments << QStringLiteral("--subject") << message.subject;
    if (!message.body.isEmpty())
        arguments << QStringLiteral("--body") << message.body;
    arguments << addressesOf(message, Recipient::Type::To);
    return arguments;
}

QUrl DesktopMailClient::mailtoUrl(const Message &message)
{
    // Encoded by hand: "&", "?", "#" or "%" typed into a subject must reach the mail program as typed.
    QByteArray encoded
        = "mailto:" + QUrl::toPercentEncoding(addressesOf(message, Recipient::Type::To).join(QLatin1Char(',')), "@,");
    QByteArrayList items;
    const auto add = [&items](const char *key, const QString &value) {
        if (!value.isEmpty())
            items << QByteArray(key) + '=' + QUrl::toPercentEncoding(value, "@,");
    };
    add("cc", addressesOf(message, Recipient::Type::Cc).join(QLatin1Char(',')));
    add("subject", message.subject);
    add("body", message.body);
    if (!items.isEmpty())
        encoded += '?' + items.join('&');
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

bool DesktopMailClient::display(const Message &message)
{
    m_lastError.clear();
    if (m_desktop.startProgram(QStringLiteral("xdg-email"), composerArguments(message), QString()))
        return true;
    if (m_desktop.openUrl(mailtoUrl(message)))
        return true;
    m_lastError = QStringLiteral("No mail program could be started.");
    return false;
}

#include "gui/common/DesktopMailClient.h"

#include "core/common/Desktop.h"

#include <QByteArrayList>

namespace {

// A recipient entry may hold several addresses joined with ";", as site lists do.
QStringList addressesOf(const DesktopMailClient::Item &item, MailClient::RecipientType type)
{
    QStringList addresses;
    for (const DesktopMailClient::Item::Recipient &recipient : item.recipients) {
        if (recipient.type != type)
            continue;
        for (const QString &part : recipient.address.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString address = part.trimmed();
            // The composer would read a leading "-" as one of its options.
            if (!address.isEmpty() && !address.startsWith(QLatin1Char('-')))
                addresses << address;
        }
    }
    return addresses;
}

} // namespace

QString DesktopMailClient::cannotSendText()
{
    return QStringLiteral("The desktop's mail program cannot send messages by itself; choose \"Let me send them\" "
                          "to open each message in it");
}

bool DesktopMailClient::connect()
{
    // Nothing to attach to: the composer is started for each message.
    m_error = Error();
    m_haveItem = false;
    return true;
}

void DesktopMailClient::disconnect()
{
    m_haveItem = false;
    m_item = Item();
}

bool DesktopMailClient::createItem()
{
    m_error = Error();
    m_item = Item();
    m_haveItem = true;
    return true;
}

bool DesktopMailClient::haveItem()
{
    if (m_haveItem)
        return true;
    m_error = {Error::Kind::Automation, QStringLiteral("No mail item has been created")};
    return false;
}

bool DesktopMailClient::setPlainTextFormat()
{
    // The composer is always given plain text.
    return haveItem();
}

bool DesktopMailClient::addRecipient(const QString &address, RecipientType type)
{
    if (!haveItem())
        return false;
    m_item.recipients.append({address, type});
    return true;
}

bool DesktopMailClient::setSubject(const QString &subject)
{
    if (!haveItem())
        return false;
    m_item.subject = subject;
    return true;
}

bool DesktopMailClient::setBody(const QString &body)
{
    if (!haveItem())
        return false;
    m_item.body = body;
    return true;
}

bool DesktopMailClient::send()
{
    if (!haveItem())
        return false;
    m_error = {Error::Kind::Automation, cannotSendText()};
    return false;
}

QStringList DesktopMailClient::composerArguments(const Item &item)
{
    QStringList arguments{QStringLiteral("--utf8")};
    for (const QString &cc : addressesOf(item, RecipientType::Cc))
        arguments << QStringLiteral("--cc") << cc;
    if (!item.subject.isEmpty())
        arguments << QStringLiteral("--subject") << item.subject;
    // xdg-email writes each line end as CR LF itself.
    if (!item.body.isEmpty())
        arguments << QStringLiteral("--body")
                  << QString(item.body).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    arguments << addressesOf(item, RecipientType::To);
    return arguments;
}

QUrl DesktopMailClient::mailtoUrl(const Item &item)
{
    // Encoded by hand: "&", "?", "#" or "%" typed into a subject must reach the mail program as typed.
    QByteArray encoded
        = "mailto:" + QUrl::toPercentEncoding(addressesOf(item, RecipientType::To).join(QLatin1Char(',')), "@,");
    QByteArrayList items;
    const auto add = [&items](const char *key, const QString &value) {
        if (!value.isEmpty())
            items << QByteArray(key) + '=' + QUrl::toPercentEncoding(value, "@,");
    };
    add("cc", addressesOf(item, RecipientType::Cc).join(QLatin1Char(',')));
    add("subject", item.subject);
    // Line ends in a mailto: body are CR LF (RFC 6068), whatever the text held.
    add("body", QString(item.body)
                    .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                    .replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    if (!items.isEmpty())
        encoded += '?' + items.join('&');
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

bool DesktopMailClient::display()
{
    if (!haveItem())
        return false;
    m_error = Error();
    QString why;
    switch (m_desktop.runProgram(QStringLiteral("xdg-email"), composerArguments(m_item), ComposerWaitMs, &why)) {
    case Desktop::Run::Done:
        return true;
    case Desktop::Run::Failed:
        // It ran and found no mail program: a mailto: link would meet the same desktop.
        m_error = {Error::Kind::System, why};
        return false;
    case Desktop::Run::NotStarted:
        break;
    }
    if (m_desktop.openUrl(mailtoUrl(m_item)))
        return true;
    m_error = {Error::Kind::System, QStringLiteral("No mail program could be started")};
    return false;
}

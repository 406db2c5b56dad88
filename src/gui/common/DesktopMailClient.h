#pragma once

#include "core/common/MailClient.h"

#include <QList>
#include <QStringList>
#include <QUrl>

class Desktop;

// Opens the desktop's own mail composer with the item filled in: xdg-email
// first, a mailto: link when that cannot be started. Each composer is waited
// for, so they open one after another and one that fails is reported. It
// cannot send by itself, so send() refuses with a reason instead of pretending.
class DesktopMailClient final : public MailClient
{
public:
    struct Item
    {
        struct Recipient
        {
            QString address;
            RecipientType type = RecipientType::To;
        };
        QList<Recipient> recipients;
        QString subject;
        QString body;
    };

    explicit DesktopMailClient(Desktop &desktop) : m_desktop(desktop) {}

    static QString cannotSendText();
    // How long one composer is waited for before the next is opened.
    static constexpr int ComposerWaitMs = 15000;

    bool connect() override;
    void disconnect() override;
    bool createItem() override;
    bool setPlainTextFormat() override;
    bool addRecipient(const QString &address, RecipientType type) override;
    bool setSubject(const QString &subject) override;
    bool setBody(const QString &body) override;
    bool send() override;
    bool display() override;
    Error lastError() const override { return m_error; }

    static QStringList composerArguments(const Item &item);
    static QUrl mailtoUrl(const Item &item);

private:
    bool haveItem();

    Desktop &m_desktop;
    Item m_item;
    bool m_haveItem = false;
    Error m_error;
};

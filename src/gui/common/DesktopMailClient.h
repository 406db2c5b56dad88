#pragma once

#include "core/common/MailClient.h"

#include <QStringList>
#include <QUrl>

class Desktop;

// Opens the desktop's own mail composer with the message filled in: xdg-email
// first, a mailto: link when that cannot be started. It cannot send by itself.
class DesktopMailClient final : public MailClient
{
public:
    explicit DesktopMailClient(Desktop &desktop) : m_desktop(desktop) {}

    bool canSend() const override { return false; }
    bool send(const Message &message) override;
    bool display(const Message &message) override;
    QString lastError() const override { return m_lastError; }

    static QStringList composerArguments(const Message &message);
    static QUrl mailtoUrl(const Message &message);

private:
    Desktop &m_desktop;
    QString m_lastError;
};

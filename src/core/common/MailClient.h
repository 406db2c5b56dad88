#pragma once

#include <QList>
#include <QString>

// The mail program the user works with (the role Outlook had): a message is
// handed to it to be sent at once or opened for the user to send.
class MailClient
{
public:
    struct Recipient
    {
        enum class Type { To, Cc };
        QString address; // one address, or several joined with ";"
        Type type = Type::To;
    };
    struct Message
    {
        QList<Recipient> recipients;
        QString subject;
        QString body; // plain text
    };

    virtual ~MailClient() = default;
    // False when this client can only open messages for the user.
    virtual bool canSend() const = 0;
    // Both return false with lastError() set when the message was not handed over.
    virtual bool send(const Message &message) = 0;
    virtual bool display(const Message &message) = 0;
    virtual QString lastError() const = 0;
};

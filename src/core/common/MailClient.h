#pragma once

#include <QString>

// The mail program the user works with, driven the way Outlook's automation
// is: connect, then per message create an item, set its body format, add the
// recipients with their types, set the subject and the body, and send it at
// once or open it for the user; disconnect at the end.
//
// Every call but disconnect() returns false with lastError() set when it failed.
class MailClient
{
public:
    enum class RecipientType { To = 1, Cc = 2 };

    struct Error
    {
        // Automation: the mail program refused a call ("Ole Error" in the
        // reminder run's summary); System: the mail program could not be
        // reached at all ("SysOleError").
        enum class Kind { None, Automation, System };
        Kind kind = Kind::None;
        QString text;
    };

    virtual ~MailClient() = default;

    // Attaches to the running mail program or starts it; never closes it.
    virtual bool connect() = 0;
    virtual void disconnect() = 0;

    // A new mail item; the calls below fill it.
    virtual bool createItem() = 0;
    // Plain text; a mail program that cannot be told so may refuse, and the
    // caller goes on without it.
    virtual bool setPlainTextFormat() = 0;
    // One address, or several joined with ";" as one recipient.
    virtual bool addRecipient(const QString &address, RecipientType type) = 0;
    virtual bool setSubject(const QString &subject) = 0;
    virtual bool setBody(const QString &body) = 0;
    virtual bool send() = 0;
    // Opens the item in the mail program for the user to check and send.
    virtual bool display() = 0;

    virtual Error lastError() const = 0;
};

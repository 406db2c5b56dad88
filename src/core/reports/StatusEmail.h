#pragma once

#include <QString>

class MailClient;
class RowSource;

// The status e-mail: one medic's certifications in a message opened in the
// mail program for the user to check and send.
class StatusEmail
{
public:
    struct Sender
    {
        QString firstName;
        QString middleName;
        QString lastName;
        QString title;
        QString email;
        QString salutation; // as stored: lines joined by backslash-n
    };

    static QString subject(const RowSource &rows);
    static QString body(const RowSource &rows, const Sender &sender);
    // First name, middle initial with a full stop (or the longer middle name), last name.
    static QString fullName(const Sender &sender);

    // Composes and displays the message; false with the mail program's error
    // text in *error. Always disconnects once connected.
    static bool compose(MailClient &mail, const QString &medicEmail, const RowSource &rows, const Sender &sender,
                        QString *error);
};

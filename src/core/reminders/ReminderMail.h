#pragma once

#include "core/mail/MailMessage.h"
#include "core/reminders/ReminderRow.h"

#include <QDateTime>
#include <QList>
#include <QString>

class TIniParams;

// The reminder e-mail to one medic, composed from an e-mail row of
// output_source and the settings: the HTML message for SMTP and the
// plain-text body for the mail program.
class ReminderMail
{
public:
    // From the settings; messages with CR LF line breaks.
    struct Texts
    {
        QString overDue;
        QString msg30;
        QString msg60;
        QString msg90;
        QString salutation;
        QString userFullName;
        QString userTitle;
        QString userEmail;

        static Texts fromSettings(const TIniParams &ini);
    };

    static QString subject(const ReminderRow &row);
    static QString plainBody(const ReminderRow &row, const Texts &texts);
    // The ten lines, joined with CR LF. Values from the database are escaped;
    // the user's message texts go in as they are, HTML and all.
    static QStringList htmlLines(const ReminderRow &row, const Texts &texts);
    static QString htmlBody(const ReminderRow &row, const Texts &texts);
    // From the user (when the settings have an address) to the medic, with
    // the given supervisors copied.
    static MailMessage smtpMessage(const ReminderRow &row, const Texts &texts,
                                   const QList<MailMessage::Address> &copies, const QDateTime &date);

    static QString closingRequest()
    {
        return QStringLiteral("Please forward copies of your certification(s) to your Site Supervisor and myself as "
                              "soon as possible, thank you.");
    }
};

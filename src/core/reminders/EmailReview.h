#pragma once

#include "core/mail/MailMessage.h"

#include <QList>
#include <QString>

class ReminderLog;

// Where the messages of a run go that the user sends himself: the e-mail
// window, which replaces the one an earlier run left open.
class EmailReview
{
public:
    struct Pending
    {
        QString medicNum;
        MailMessage message;
    };

    virtual ~EmailReview() = default;
    // Each message the user sends from there is written to `log`, when one
    // is given, as the run would have written it.
    virtual void reviewEmails(const QList<Pending> &messages, const ReminderLog *log) = 0;
};

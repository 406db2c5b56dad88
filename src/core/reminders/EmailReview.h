#pragma once

#include "core/mail/MailMessage.h"

#include <QList>
#include <QString>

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
    virtual void reviewEmails(const QList<Pending> &messages) = 0;
};

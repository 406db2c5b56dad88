#include "core/mail/TestEmail.h"

#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/common/MessageBoxes.h"
#include "core/mail/SmtpSession.h"
#include "core/settings/TIniParams.h"

TestEmail::Outcome TestEmail::send(AppContext &context, const QString &address)
{
    MessageBoxes &boxes = context.boxes();
    TIniParams &ini = context.ini();
    if (address.isEmpty()) {
        boxes.inform(QStringLiteral("You should enter email address first!"));
        return Outcome::NeedAddress;
    }
    if (ini.smtpServer().isEmpty()) {
        boxes.inform(QStringLiteral("You should enter smtp server ip or name (hostname.domainname) first!"));
        return Outcome::NeedServer;
    }
    if (ini.smtpUser().isEmpty()) {
        boxes.inform(QStringLiteral("You should enter smtp server user id first!"));
        return Outcome::NeedUser;
    }

    // Without a sender the message is shaped like a bounce, and servers bin it.
    if (ini.email().trimmed().isEmpty()) {
        boxes.inform(SmtpSession::noSenderText());
        return Outcome::Failed;
    }

    SmtpSession session(context.smtp(), ini, boxes);
    if (!session.connectSmtp())
        return Outcome::NotConnected;
    MailMessage message;
    message.from = MailMessage::Address{QStringLiteral("Vantrel"), ini.email().trimmed()};
    message.to = {{QStringLiteral("You"), address}};
    message.subject = QStringLiteral("Test");
    message.body = QStringLiteral("This is test message from Vantrel.");
    message.date = context.clock().now();
    if (!session.send(message)) {
        boxes.error(session.lastError().text);
        return Outcome::Failed;
    }
    boxes.inform(QStringLiteral("Your message has been sent. Check ") + address + QLatin1Char('.'));
    return Outcome::Sent;
}

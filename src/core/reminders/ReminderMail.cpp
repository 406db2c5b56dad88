#include "core/reminders/ReminderMail.h"

#include "core/settings/TIniParams.h"

namespace {

const QString Crlf = QStringLiteral("\r\n");

struct Category
{
    ReminderRow::Field list;
    QString message;
};

QList<Category> categories(const ReminderMail::Texts &texts)
{
    return {{&ReminderRow::certOD, texts.overDue},
            {&ReminderRow::cert30, texts.msg30},
            {&ReminderRow::cert60, texts.msg60},
            {&ReminderRow::cert90, texts.msg90}};
}

QString htmlBlock(const QString &message, const QString &categoryText)
{
    if (categoryText.isEmpty())
        return QString();
    const QString rows = categoryText.toHtmlEscaped()
                             .replace(QStringLiteral("\t\t"), QStringLiteral("</td><td>"))
                             .replace(Crlf, QStringLiteral("</td></tr><tr><td>"));
    return QStringLiteral("<p>") + message + QStringLiteral("<br><table><tr><td>Cert</td><td>Expires</td></tr><tr><td>")
           + rows + QStringLiteral("</td></tr></table>");
}

} // namespace

ReminderMail::Texts ReminderMail::Texts::fromSettings(const TIniParams &ini)
{
    return {ini.medicOverDue(),    ini.medicMsg30(),   ini.medicMsg60(), ini.medicMsg90(),
            ini.medicSalutation(), ini.userFullName(), ini.title(),      ini.email()};
}

QString ReminderMail::subject(const ReminderRow &row)
{
    return QStringLiteral("Medic Cert Status  ") + row.medicNum + QStringLiteral(" - ") + row.fullName;
}

QString ReminderMail::plainBody(const ReminderRow &row, const Texts &texts)
{
    QString body = QStringLiteral("Dear ") + row.firstName + QLatin1Char(':') + Crlf
                   + QStringLiteral("Our records show:") + Crlf;
    for (const Category &category : categories(texts)) {
        const QString &list = row.*category.list;
        if (!list.isEmpty())
            body += category.message + Crlf + QStringLiteral("Cert\t\tExpires") + Crlf + list + Crlf;
    }
    return body + closingRequest() + Crlf + texts.salutation + Crlf + texts.userFullName + Crlf + texts.userTitle;
}

QStringList ReminderMail::htmlLines(const ReminderRow &row, const Texts &texts)
{
    QStringList lines{QStringLiteral("Dear ") + row.firstName.toHtmlEscaped() + QStringLiteral(":<br>"),
                      QStringLiteral("Our records show:")};
    for (const Category &category : categories(texts))
        lines << htmlBlock(category.message, row.*category.list);
    lines << QStringLiteral("<p>") + closingRequest() << QStringLiteral("<p>") + texts.salutation
          << QStringLiteral("<p>") + texts.userFullName.toHtmlEscaped()
          << QStringLiteral("<br>") + texts.userTitle.toHtmlEscaped();
    return lines;
}

QString ReminderMail::htmlBody(const ReminderRow &row, const Texts &texts)
{
    return htmlLines(row, texts).join(Crlf);
}

MailMessage ReminderMail::smtpMessage(const ReminderRow &row, const Texts &texts,
                                      const QList<MailMessage::Address> &copies, const QDateTime &date)
{
    MailMessage message;
    if (!texts.userEmail.isEmpty())
        message.from = MailMessage::Address{texts.userFullName, texts.userEmail};
    if (!row.email.isEmpty())
        message.to = {{row.fullName, row.email}};
    message.cc = copies;
    message.subject = subject(row);
    message.contentType = QStringLiteral("text/html");
    message.body = htmlBody(row, texts);
    message.plainBody = plainBody(row, texts);
    message.date = date;
    return message;
}

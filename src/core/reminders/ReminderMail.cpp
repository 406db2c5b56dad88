#include "core/reminders/ReminderMail.h"

#include "core/settings/TIniParams.h"

namespace {

const QString Crlf = QStringLiteral("\r\n");

QString text(const QVariantMap &row, const char *column)
{
    return row.value(QLatin1String(column)).toString();
}

struct Category
{
    const char *column;
    QString message;
};

QList<Category> categories(const ReminderMail::Texts &texts)
{
    return {{"certOD", texts.overDue}, {"cert30", texts.msg30}, {"cert60", texts.msg60}, {"cert90", texts.msg90}};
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

QString ReminderMail::subject(const QVariantMap &row)
{
    return QStringLiteral("Medic Cert Status  ") + text(row, "MedicNum") + QStringLiteral(" - ")
           + text(row, "FullName");
}

QString ReminderMail::plainBody(const QVariantMap &row, const Texts &texts)
{
    QString body = QStringLiteral("Dear ") + text(row, "FIRSTNAME") + QLatin1Char(':') + Crlf
                   + QStringLiteral("Our records show:") + Crlf;
    for (const Category &category : categories(texts)) {
        const QString list = text(row, category.column);
        if (!list.isEmpty())
            body += category.message + Crlf + QStringLiteral("Cert\t\tExpires") + Crlf + list + Crlf;
    }
    return body + closingRequest() + Crlf + texts.salutation + Crlf + texts.userFullName + Crlf + texts.userTitle;
}

QStringList ReminderMail::htmlLines(const QVariantMap &row, const Texts &texts)
{
    QStringList lines{QStringLiteral("Dear ") + text(row, "FIRSTNAME").toHtmlEscaped() + QStringLiteral(":<br>"),
                      QStringLiteral("Our records show:")};
    for (const Category &category : categories(texts))
        lines << htmlBlock(category.message, text(row, category.column));
    lines << QStringLiteral("<p>") + closingRequest() << QStringLiteral("<p>") + texts.salutation
          << QStringLiteral("<p>") + texts.userFullName.toHtmlEscaped()
          << QStringLiteral("<br>") + texts.userTitle.toHtmlEscaped();
    return lines;
}

QString ReminderMail::htmlBody(const QVariantMap &row, const Texts &texts)
{
    return htmlLines(row, texts).join(Crlf);
}

MailMessage ReminderMail::smtpMessage(const QVariantMap &row, const Texts &texts,
                                      const QList<MailMessage::Address> &copies, const QDateTime &date)
{
    MailMessage message;
    if (!texts.userEmail.isEmpty())
        message.from = MailMessage::Address{texts.userFullName, texts.userEmail};
    if (const QString email = text(row, "email"); !email.isEmpty())
        message.to = {{text(row, "FullName"), email}};
    message.cc = copies;
    message.subject = subject(row);
    message.contentType = QStringLiteral("text/html");
    message.body = htmlBody(row, texts);
    message.date = date;
    return message;
}

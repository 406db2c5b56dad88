#include "core/reports/StatusEmail.h"

#include "core/common/Dates.h"
#include "core/common/MailClient.h"
#include "core/reports/RowSource.h"

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QString Tabs = QStringLiteral("\t\t");

QString text(const RowSource &rows, int row, const char *field)
{
    const QVariant v = rows.value(row, QLatin1String(field));
    if (v.typeId() == QMetaType::QDateTime)
        return Dates::shortDate(v.toDateTime());
    return v.toString();
}

} // namespace

QString StatusEmail::subject(const RowSource &rows)
{
    const bool any = rows.rowCount() > 0;
    return QStringLiteral("Cert Status for [ ") + (any ? text(rows, 0, "MedicNum") : QString()) + QStringLiteral("] - ")
           + (any ? text(rows, 0, "FullName") : QString());
}

QString StatusEmail::fullName(const Sender &sender)
{
    QString name = sender.firstName;
    if (sender.middleName.size() == 1)
        name += QLatin1Char(' ') + sender.middleName + QLatin1Char('.');
    else if (sender.middleName.size() > 1)
        name += QLatin1Char(' ') + sender.middleName;
    if (!sender.lastName.isEmpty())
        name += QLatin1Char(' ') + sender.lastName;
    return name;
}

QString StatusEmail::body(const RowSource &rows, const Sender &sender)
{
    const QString medicName = rows.rowCount() > 0 ? text(rows, 0, "FullName") : QString();
    QString out = QStringLiteral("Dear ") + medicName + QStringLiteral(",") + CrLf;
    out += QStringLiteral("Your current certification status:") + CrLf + CrLf;
    out += QStringLiteral("Cert") + Tabs + QStringLiteral("Expires") + CrLf;
    bool expired = false;
    for (int r = 0; r < rows.rowCount(); ++r) {
        out += text(rows, r, "CertName") + Tabs + text(rows, r, "Expires") + Tabs + text(rows, r, "Req") + Tabs
               + text(rows, r, "Exp") + CrLf;
        expired = expired || text(rows, r, "Exp") != QLatin1String("Current");
    }
    if (expired)
        out += CrLf
               + QStringLiteral("Please forward copies of your certification(s) to your Site Supervisor and myself as "
                                "soon as possible, thank you.")
               + CrLf;
    out += CrLf + QString(sender.salutation).replace(QStringLiteral("\\n"), CrLf);
    out += CrLf + fullName(sender);
    out += CrLf + sender.title;
    return out;
}

bool StatusEmail::compose(MailClient &mail, const QString &medicEmail, const RowSource &rows, const Sender &sender,
                          QString *error)
{
    if (!mail.connect()) {
        *error = mail.lastError().text;
        return false;
    }
    bool ok = mail.createItem();
    if (ok)
        mail.setPlainTextFormat(); // the mail program's own format otherwise
    ok = ok && mail.addRecipient(medicEmail, MailClient::RecipientType::To);
    if (ok && !sender.email.isEmpty())
        ok = mail.addRecipient(sender.email, MailClient::RecipientType::Cc);
    ok = ok && mail.setSubject(subject(rows)) && mail.setBody(body(rows, sender)) && mail.display();
    if (!ok)
        *error = mail.lastError().text;
    mail.disconnect();
    return ok;
}

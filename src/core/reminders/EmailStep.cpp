#include "core/reminders/EmailStep.h"

#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/common/MailClient.h"
#include "core/common/MessageBoxes.h"
#include "core/mail/SmtpSession.h"
#include "core/reminders/EmailReview.h"
#include "core/reminders/MedicSiteQuery.h"
#include "core/reminders/ReminderLog.h"
#include "core/reminders/ReminderMail.h"
#include "core/settings/TIniParams.h"

namespace {

const QString unknownReason = QStringLiteral("There was an error during creation of emails. Reason unknown.");

// The summary line of a failed composition; a failure the mail program gave no kind for is shown, not summed up.
QString creationError(const MailClient::Error &error, MessageBoxes &boxes)
{
    if (error.kind == MailClient::Error::Kind::None) {
        boxes.error(error.text.isEmpty() ? unknownReason : unknownReason + QStringLiteral("\r\n") + error.text);
        return QString();
    }
    const QString kind = error.kind == MailClient::Error::Kind::System ? QStringLiteral("SysOleError [")
                                                                       : QStringLiteral("Ole Error [");
    return QStringLiteral("There was an error during creation of emails. ") + kind + error.text + QStringLiteral("].");
}

// The mail program is let go however the composition ends.
class Connected
{
public:
    explicit Connected(MailClient &mail) : m_mail(mail) {}
    ~Connected() { m_mail.disconnect(); }
    Connected(const Connected &) = delete;
    Connected &operator=(const Connected &) = delete;

private:
    MailClient &m_mail;
};

} // namespace

EmailStep::EmailStep(AppContext &context, const QSqlDatabase &db, EmailReview &review)
    : m_context(context), m_db(db), m_review(review)
{}

QString EmailStep::run(const QList<ReminderRow> &rows, bool autoSendEmails, ReminderLog *log)
{
    m_log = log;
    m_sent = 0;
    m_logError.clear();
    if (rows.isEmpty())
        return noEmailsLine();
    const QString line = m_context.ini().useOutlook() ? outlook(rows, autoSendEmails) : smtp(rows, autoSendEmails);
    flushLog();
    return m_logError.isEmpty() ? line : line + QStringLiteral("\n\r") + logFailedLine(m_logError);
}

QString EmailStep::sendBySmtp(const QList<ReminderRow> &rows, ReminderLog *log)
{
    m_log = log;
    m_sent = 0;
    m_logError.clear();
    if (rows.isEmpty())
        return noEmailsLine();
    const QString line = smtp(rows, true);
    flushLog();
    return line;
}

void EmailStep::logSent(const QString &medicNum, const QStringList &recipients, bool smtp)
{
    ++m_sent;
    if (!m_log)
        return;
    m_pending.append({medicNum, recipients});
    m_pendingSmtp = smtp;
    // A transaction per message would cost about as much as sending it; a
    // batch a hundred strong costs little and loses little if the program dies.
    if (m_pending.size() >= 100)
        flushLog();
}

void EmailStep::flushLog()
{
    if (!m_log || m_pending.isEmpty() || !m_logError.isEmpty()) {
        m_pending.clear();
        return;
    }
    QList<ReminderLog::Notice> notices;
    notices.reserve(m_pending.size());
    for (const auto &[medicNum, recipients] : std::as_const(m_pending))
        notices.append({medicNum, recipients});
    m_pending.clear();
    if (!m_log->record(notices, m_pendingSmtp ? ReminderLog::Channel::EmailSmtp : ReminderLog::Channel::EmailDesktop))
        m_logError = m_log->lastError().description;
}

QString EmailStep::outlook(const QList<ReminderRow> &rows, bool autoSendEmails)
{
    MedicSiteQuery sites(m_db);
    if (!sites.reopen()) {
        m_context.boxes().error(unknownReason + QStringLiteral("\r\n") + sites.lastError().description);
        return QString();
    }
    const ReminderMail::Texts texts = ReminderMail::Texts::fromSettings(m_context.ini());
    MailClient &mail = m_context.mail();
    if (!mail.connect())
        return creationError(mail.lastError(), m_context.boxes());
    const Connected connected(mail);
    for (const ReminderRow &row : rows) {
        if (!mail.createItem())
            return creationError(mail.lastError(), m_context.boxes());
        // A mail program that cannot be told the format keeps its own.
        mail.setPlainTextFormat();
        QStringList recipients{row.email};
        bool ok = mail.addRecipient(recipients.first(), MailClient::RecipientType::To);
        if (const QString joined = sites.siteEmails(row.medicNum); ok && !joined.isEmpty()) {
            ok = mail.addRecipient(joined, MailClient::RecipientType::Cc);
            recipients << joined;
        }
        if (ok && !texts.userEmail.isEmpty()) {
            ok = mail.addRecipient(texts.userEmail, MailClient::RecipientType::Cc);
            recipients << texts.userEmail;
        }
        ok = ok && mail.setSubject(ReminderMail::subject(row)) && mail.setBody(ReminderMail::plainBody(row, texts))
             && (autoSendEmails ? mail.send() : mail.display());
        if (!ok)
            return creationError(mail.lastError(), m_context.boxes());
        logSent(row.medicNum, recipients, false);
    }
    return autoSendEmails ? sentLine() : createdLine();
}

QString EmailStep::smtp(const QList<ReminderRow> &rows, bool autoSendEmails)
{
    MedicSiteQuery sites(m_db);
    if (!sites.reopen()) {
        m_context.boxes().error(unknownReason + QStringLiteral("\r\n") + sites.lastError().description);
        return QString();
    }
    const ReminderMail::Texts texts = ReminderMail::Texts::fromSettings(m_context.ini());
    const QDateTime now = m_context.clock().now();
    QList<EmailReview::Pending> messages;
    messages.reserve(rows.size());
    for (const ReminderRow &row : rows) {
        messages.append(
            {row.medicNum, ReminderMail::smtpMessage(row, texts, sites.supervisorCopies(row.medicNum), now)});
    }
    if (!autoSendEmails) {
        m_review.reviewEmails(messages, m_log);
        return createdLine();
    }

    SmtpSession session(m_context.smtp(), m_context.ini(), m_context.boxes());
    if (!session.connectSmtp())
        return QStringLiteral("Emails have not been sent: ") + session.lastError().text;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const EmailReview::Pending &pending = messages.at(i);
        if (!session.send(pending.message))
            return QStringLiteral("Emails have not all been sent: %1 of %2 went out before this error: %3")
                .arg(i)
                .arg(messages.size())
                .arg(session.lastError().text);
        logSent(pending.medicNum, pending.message.recipients(), true);
    }
    return sentLine();
}

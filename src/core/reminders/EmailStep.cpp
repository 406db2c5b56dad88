#include "core/reminders/EmailStep.h"

#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/common/MailClient.h"
#include "core/common/MessageBoxes.h"
#include "core/common/StopRequest.h"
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

void EmailStep::reset(ReminderLog *log)
{
    m_log = log;
    m_sent = 0;
    m_notTried = 0;
    m_cancelled = 0;
    m_logError.clear();
    m_failures.clear();
    m_droppedCopies.clear();
}

QString EmailStep::run(const QList<ReminderRow> &rows, bool autoSendEmails, ReminderLog *log)
{
    reset(log);
    if (rows.isEmpty())
        return noEmailsLine();
    const QString line
        = goesBySmtp(m_context.ini(), autoSendEmails) ? smtp(rows, autoSendEmails) : outlook(rows, autoSendEmails);
    return m_logError.isEmpty() ? line : line + QStringLiteral("\n\r") + logFailedLine(m_logError);
}

bool EmailStep::canSendAutomatically(const TIniParams &ini)
{
    return !ini.smtpServer().trimmed().isEmpty();
}

bool EmailStep::goesBySmtp(const TIniParams &ini, bool autoSendEmails)
{
    return (autoSendEmails && canSendAutomatically(ini)) || !ini.useOutlook();
}

QString EmailStep::sendBySmtp(const QList<ReminderRow> &rows, ReminderLog *log)
{
    reset(log);
    if (rows.isEmpty())
        return noEmailsLine();
    return smtp(rows, true);
}

bool EmailStep::logSent(const QString &medicNum, const QStringList &recipients, bool smtp)
{
    ++m_sent;
    if (!m_log || !m_logError.isEmpty())
        return m_logError.isEmpty();
    // Written at once: a crash or a stop later repeats at most the message in flight.
    if (!m_log->record({medicNum, recipients},
                       smtp ? ReminderLog::Channel::EmailSmtp : ReminderLog::Channel::EmailDesktop)) {
        m_logError = m_log->lastError().description;
        return false;
    }
    return true;
}

QString EmailStep::smtpLine(qsizetype total) const
{
    if (m_failures.isEmpty() && m_notTried == 0 && m_cancelled == 0 && m_droppedCopies.isEmpty())
        return sentLine();
    QStringList lines;
    if (m_failures.isEmpty() && m_notTried == 0 && m_cancelled == 0)
        lines << sentLine();
    else
        lines << QStringLiteral("Emails have not all been sent: %1 of %2 went out.").arg(m_sent).arg(total);
    for (const Failure &f : m_failures)
        lines << QStringLiteral("Medic # %1 (%2) was not reached: %3").arg(f.medicNum, f.address, f.reason);
    for (const QString &copy : m_droppedCopies)
        lines << QStringLiteral("Copy left out, medic # ") + copy;
    if (m_notTried > 0)
        lines << QStringLiteral("Stopped on request: %1 not tried.").arg(m_notTried);
    if (m_cancelled > 0)
        lines << QStringLiteral("Sending was cancelled: %1 not sent.").arg(m_cancelled);
    return lines.join(QStringLiteral("\r\n"));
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
    const auto opened = [&] {
        return QStringLiteral("\r\n%1 of %2 messages were opened in your mail program.").arg(m_sent).arg(rows.size());
    };
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ReminderRow &row = rows.at(i);
        // Composers open one after another; a desk is not buried under dozens at once.
        if (!autoSendEmails && i > 0 && i % ComposerBatch == 0
            && !m_context.boxes().confirm(QStringLiteral("%1 messages have been opened in your mail program. Open the "
                                                         "next %2?")
                                              .arg(i)
                                              .arg(std::min<qsizetype>(ComposerBatch, rows.size() - i)))) {
            m_notTried = int(rows.size() - i);
            return QStringLiteral("Emails have been created: %1 of %2 opened in your mail program, the rest not.")
                .arg(m_sent)
                .arg(rows.size());
        }
        if (!mail.createItem())
            return creationError(mail.lastError(), m_context.boxes()) + (m_sent > 0 ? opened() : QString());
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
        // The mail program that failed one would fail the rest the same way.
        if (!ok)
            return creationError(mail.lastError(), m_context.boxes()) + (m_sent > 0 ? opened() : QString());
        if (!logSent(row.medicNum, recipients, false))
            break;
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

    const auto failAll = [&](qsizetype from, const QString &reason) {
        for (qsizetype i = from; i < messages.size(); ++i) {
            const MailMessage &m = messages.at(i).message;
            m_failures.append({messages.at(i).medicNum, m.to.isEmpty() ? QString() : m.to.first().address, reason});
        }
    };
    if (texts.userEmail.trimmed().isEmpty()) {
        failAll(0, SmtpSession::noSenderText());
        return QStringLiteral("Emails have not been sent: ") + SmtpSession::noSenderText();
    }
    SmtpSession session(m_context.smtp(), m_context.ini(), m_context.boxes());
    if (!session.connectSmtp()) {
        if (session.lastError().kind == SmtpClient::Error::Kind::Cancelled) {
            m_cancelled = int(messages.size());
            return smtpLine(messages.size());
        }
        failAll(0, session.lastError().text);
        return QStringLiteral("Emails have not been sent: ") + session.lastError().text;
    }
    // Each message on its own: one refused address stops nobody else's.
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (StopRequest::requested()) {
            m_notTried = int(messages.size() - i);
            break;
        }
        EmailReview::Pending pending = messages.at(i);
        pending.message.date = m_context.clock().now();
        const SmtpSession::Delivery delivery = session.deliver(pending.message);
        for (const QString &copy : delivery.droppedCopies)
            m_droppedCopies << pending.medicNum + QStringLiteral(": ") + copy;
        if (!delivery.sent && session.lastError().kind == SmtpClient::Error::Kind::Cancelled) {
            // What went out is logged; the one in flight and the rest stay for the next run.
            m_cancelled = int(messages.size() - i);
            break;
        }
        if (!delivery.sent && delivery.connectionLost) {
            // The rest would meet the same server; they stay for the next run.
            failAll(i, delivery.failure);
            break;
        }
        if (!delivery.sent) {
            m_failures.append({pending.medicNum,
                               pending.message.to.isEmpty() ? QString() : pending.message.to.first().address,
                               delivery.failure});
            continue;
        }
        if (!logSent(pending.medicNum, delivery.recipients, true)) {
            failAll(i + 1, logFailedLine(m_logError));
            break;
        }
    }
    return smtpLine(messages.size());
}

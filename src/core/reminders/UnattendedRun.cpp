#include "core/reminders/UnattendedRun.h"

#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/data/Dialect.h"
#include "core/data/WriteTransaction.h"
#include "core/reminders/EmailReview.h"
#include "core/reminders/EmailStep.h"
#include "core/reminders/GenerationRun.h"
#include "core/reminders/LetterReport.h"
#include "core/reminders/OutputSource.h"
#include "core/reminders/ReminderLog.h"
#include "core/reminders/ReminderSql.h"
#include "core/reports/ReportRenderer.h"
#include "core/settings/TIniParams.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Sending at once never hands messages to a window.
class NoReview final : public EmailReview
{
public:
    void reviewEmails(const QList<Pending> &, const ReminderLog *) override {}
};

} // namespace

UnattendedRun::UnattendedRun(AppContext &context, const QSqlDatabase &db) : m_context(context), m_db(db) {}

QString UnattendedRun::letterFileName(const QDateTime &at)
{
    return QStringLiteral("Reminder letters %1.pdf").arg(at.toString(QStringLiteral("yyyy-MM-dd HHmmss")));
}

bool UnattendedRun::run(const QString &letterFolder)
{
    m_summary.clear();
    m_started = false;
    // Nobody is there to be asked, so incomplete settings stop the run.
    const TIniParams &ini = m_context.ini();
    QString list;
    QStringList missing;
    if (!ini.checkParams(list))
        missing = list.split(QStringLiteral("\n\r"));
    if (ini.useOutlook() && ini.smtpServer().isEmpty())
        missing << QStringLiteral("* SMTP server address");
    if (!missing.isEmpty()) {
        for (QString &item : missing)
            item.remove(0, 2);
        m_summary
            << QStringLiteral("Reminders: not started, the settings lack: %1").arg(missing.join(QStringLiteral(", ")));
        return false;
    }
    WriteTransaction txn(m_db);
    if (!txn.isActive()) {
        m_summary << QStringLiteral("Reminders: not started, the database is busy or cannot be written: %1")
                         .arg(txn.error().description);
        return false;
    }
    // A second unattended copy waits here until this run's log is committed, so its
    // selection leaves out what this one sent; beginning alone takes no lock on PostgreSQL.
    if (const QString lock = Dialect::forDatabase(m_db).lockTableSql(QStringLiteral("output_source"));
        !lock.isEmpty()) {
        QSqlQuery q(m_db);
        if (!q.exec(lock)) {
            m_summary << QStringLiteral("Reminders: not started, the database is busy or cannot be written: %1")
                             .arg(q.lastError().text());
            return false;
        }
    }
    ReminderSql selection;
    selection.setFilter(ReminderSql::Filter::All);
    selection.setSkipReminded(true);
    const QDate today = m_context.clock().today();
    OutputSource output(m_db);
    if (!output.fillOutputSource(selection, today)) {
        m_summary << QStringLiteral("Reminders: the selection failed: %1").arg(output.lastError().description);
        return false;
    }
    m_started = true;
    ReminderLog log(m_db, selection, today, m_context.clock().now(), m_context.ini().userFullName());
    const bool lettersOut = letters(output, log, letterFolder);
    const bool emailsOut = emails(output, log);
    // What went out stays logged even when a later notice failed.
    if (!txn.commit()) {
        m_summary << QStringLiteral("Reminder log: what went out could not be saved: %1").arg(txn.error().description);
        return false;
    }
    return lettersOut && emailsOut;
}

bool UnattendedRun::letters(const OutputSource &output, ReminderLog &log, const QString &folder)
{
    const QList<ReminderRow> &rows = output.letterRows();
    if (rows.isEmpty()) {
        m_summary << QStringLiteral("Letters: none due.");
        return true;
    }
    LetterReport form;
    const QString logoMessage = form.prepare(GenerationRun::letterTexts(m_context.ini(), m_context.clock().today()));
    if (!logoMessage.isEmpty())
        m_summary << QStringLiteral("Letters: ") + logoMessage;
    const QString file = QDir(folder).absoluteFilePath(letterFileName(m_context.clock().now()));
    QString why;
    if (!QDir().mkpath(folder) || !ReportRenderer::writePdf(form.source(rows), file, &why)) {
        m_summary << QStringLiteral("Letters: %1 letters not saved to %2: %3")
                         .arg(2 * rows.size())
                         .arg(QDir::toNativeSeparators(file), why.isEmpty() ? QStringLiteral("no folder") : why);
        return false;
    }
    m_summary << QStringLiteral("Letters: %1 letters for %2 medics saved to %3.")
                     .arg(2 * rows.size())
                     .arg(rows.size())
                     .arg(QDir::toNativeSeparators(file));
    if (!log.record(ReminderLog::letterNotices(rows), ReminderLog::Channel::LetterPdf)) {
        m_summary << QStringLiteral("Reminder log: ") + EmailStep::logFailedLine(log.lastError().description);
        return false;
    }
    return true;
}

bool UnattendedRun::emails(const OutputSource &output, ReminderLog &log)
{
    const QList<ReminderRow> rows = output.emailRows();
    if (rows.isEmpty()) {
        m_summary << QStringLiteral("E-mails: none due.");
        return true;
    }
    NoReview review;
    EmailStep step(m_context, m_db, review);
    const QString line = step.sendBySmtp(rows, &log);
    const bool all = step.sentCount() == rows.size() && step.logError().isEmpty();
    m_summary << QStringLiteral("E-mails: %1 of %2 sent by SMTP.").arg(step.sentCount()).arg(rows.size());
    if (!all)
        m_summary << QStringLiteral("E-mails: ") + QString(line).replace(QStringLiteral("\n\r"), QStringLiteral(" "));
    return all;
}

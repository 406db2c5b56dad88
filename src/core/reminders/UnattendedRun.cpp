#include "core/reminders/UnattendedRun.h"

#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/reminders/EmailReview.h"
#include "core/reminders/EmailStep.h"
#include "core/reminders/GenerationRun.h"
#include "core/reminders/LetterReport.h"
#include "core/reminders/OutputSource.h"
#include "core/reminders/ReminderLog.h"
#include "core/reminders/ReminderSql.h"
#include "core/reminders/RunLock.h"
#include "core/reports/ReportRenderer.h"
#include "core/settings/TIniParams.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// A second run waits this long for the first; a slow server may take minutes.
constexpr int RunLockWaitMs = 30 * 60 * 1000;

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
    // One run at a time, but no write lock while the mail server is talked to:
    // the window's saves go on meanwhile.
    RunLock runLock(m_db);
    if (!runLock.acquire(RunLockWaitMs)) {
        m_summary << QStringLiteral("Reminders: not started, the database is busy or cannot be written: %1")
                         .arg(runLock.error());
        return false;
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
    // Each notice is logged as it goes out.
    const bool lettersOut = letters(output, log, letterFolder);
    const bool emailsOut = emails(output, log);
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
    step.sendBySmtp(rows, &log);
    const bool all = step.sentCount() == rows.size() && step.logError().isEmpty();
    m_summary << QStringLiteral("E-mails: %1 of %2 sent by SMTP.").arg(step.sentCount()).arg(rows.size());
    // One line per medic not reached; they were not logged, so the next run tries them again.
    for (const EmailStep::Failure &f : step.failures())
        m_summary << QStringLiteral("E-mails: not sent to medic # %1 (%2): %3").arg(f.medicNum, f.address, f.reason);
    for (const QString &copy : step.droppedCopies())
        m_summary << QStringLiteral("E-mails: copy left out, medic # ") + copy;
    if (step.notTried() > 0)
        m_summary << QStringLiteral("E-mails: stopped on request, %1 not tried.").arg(step.notTried());
    return all;
}

#pragma once

#include "core/reminders/ReminderRow.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class AppContext;
class EmailReview;
class ReminderLog;
class TIniParams;

// The e-mail step of a reminder run: one message per e-mail row, through the
// user's mail program or through SMTP, sent at once or left for the user, and
// the e-mails line of the run's summary.
//
// The rows are the ones the run read from the work table, so two copies of
// the program running at once each send their own; the site addresses are
// read when the step starts.
class EmailStep
{
public:
    EmailStep(AppContext &context, const QSqlDatabase &db, EmailReview &review);

    // Each message that went out is written to `log` when one is given.
    QString run(const QList<ReminderRow> &rows, bool autoSendEmails, ReminderLog *log = nullptr);

    // The unattended way: every message sent at once over SMTP, whatever
    // transport the user chose for the window.
    QString sendBySmtp(const QList<ReminderRow> &rows, ReminderLog *log);

    // A medic the last run did not reach, with the address and the reason
    // (the server's reply when it refused).
    struct Failure
    {
        QString medicNum;
        QString address;
        QString reason;
    };

    // Of the last run: the messages that went out, and why the log could not
    // record one of them (empty when it could).
    int sentCount() const { return m_sent; }
    QString logError() const { return m_logError; }
    const QList<Failure> &failures() const { return m_failures; }
    // One "medic # N: address: reason" per copy left out of a message that went.
    const QStringList &droppedCopies() const { return m_droppedCopies; }
    // The run stopped early on a stop request; the messages not tried are not failures.
    int notTried() const { return m_notTried; }
    // The user cancelled a wait for the server: this many were not sent.
    int cancelled() const { return m_cancelled; }
    static QString logFailedLine(const QString &why)
    {
        return QStringLiteral("The reminder log could not record what went out: ") + why;
    }

    // "Send them automaticly" goes through SMTP whenever a server is set: the
    // desktop's mail program cannot send by itself.
    static bool canSendAutomatically(const TIniParams &ini);
    // Whether run() sends or leaves the messages through SMTP rather than the mail program.
    static bool goesBySmtp(const TIniParams &ini, bool autoSendEmails);
    static QString noAutomaticSendText()
    {
        return QStringLiteral("No SMTP server is set in Utilities (Email): the desktop's mail program cannot send "
                              "by itself, so each message is opened in it for you to send.");
    }
    // The mail program's composers are opened this many at a time; the user is asked before the next ones.
    static constexpr int ComposerBatch = 10;

    static QString noEmailsLine() { return QStringLiteral("No emails have not been created."); }
    static QString sentLine() { return QStringLiteral("Emails have been sent successfully."); }
    static QString createdLine() { return QStringLiteral("Emails have been created successfully."); }

private:
    QString outlook(const QList<ReminderRow> &rows, bool autoSendEmails);
    QString smtp(const QList<ReminderRow> &rows, bool autoSendEmails);
    // False when the log could not record it: sending more would only send
    // messages the next run sends again.
    bool logSent(const QString &medicNum, const QStringList &recipients, bool smtp);
    void reset(ReminderLog *log);
    QString smtpLine(qsizetype total) const;

    AppContext &m_context;
    QSqlDatabase m_db;
    EmailReview &m_review;
    ReminderLog *m_log = nullptr;
    int m_sent = 0;
    int m_notTried = 0;
    int m_cancelled = 0;
    QString m_logError;
    QList<Failure> m_failures;
    QStringList m_droppedCopies;
};

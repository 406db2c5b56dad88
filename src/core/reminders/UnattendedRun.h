#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class AppContext;

// `medic --remind`: today's reminders without anyone at the screen. The
// certifications already reminded in their band are left out, the e-mail rows
// go out over SMTP, the letter rows into one PDF file, and every notice that
// went out is logged.
//
// Each notice is logged as soon as it went out, and no write lock is held
// while the mail server is talked to; a second run waits for this one (RunLock)
// and then finds everything logged. A stop request ends the run after the
// message in flight.
class UnattendedRun
{
public:
    UnattendedRun(AppContext &context, const QSqlDatabase &db);

    // True when every notice due went out and was logged.
    bool run(const QString &letterFolder);
    // False when the run ended before anything could be selected.
    bool started() const { return m_started; }
    // One line per outcome, for standard output.
    QStringList summary() const { return m_summary; }

    static QString letterFileName(const class QDateTime &at);

private:
    bool letters(const class OutputSource &output, class ReminderLog &log, const QString &folder);
    bool emails(const OutputSource &output, ReminderLog &log);

    AppContext &m_context;
    QSqlDatabase m_db;
    QStringList m_summary;
    bool m_started = false;
};

#pragma once

#include "core/data/DbError.h"
#include "core/reminders/ReminderRow.h"
#include "core/reminders/ReminderSql.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The record of the notices a reminder run sent: one row per certification a
// notice listed, written only once the notice went out, so the log can prove
// that a medic was told.
class ReminderLog
{
public:
    enum class Channel { LetterPrinted, LetterPdf, EmailSmtp, EmailDesktop };

    struct Notice
    {
        QString medicNum;
        QStringList recipients;
    };

    // `selection` is the query the run filled the work table from, so the
    // rows name the same certifications the notices listed.
    ReminderLog(const QSqlDatabase &db, const ReminderSql &selection, const QDate &today, const QDateTime &now,
                const QString &user);

    static QString channelText(Channel channel);
    static QString newRunId();
    // A letter row makes two letters, to the medic and to the supervisor.
    static QList<Notice> letterNotices(const QList<ReminderRow> &rows);

    QString runId() const { return m_runId; }
    // For a notice sent later than the run started.
    void setSentAt(const QDateTime &at);

    // One write transaction for all of them: all or nothing.
    bool record(const QList<Notice> &notices, Channel channel);
    bool record(const Notice &notice, Channel channel) { return record(QList<Notice>{notice}, channel); }

    DbError lastError() const { return m_lastError; }

private:
    QSqlDatabase m_db;
    QString m_sql;
    QVariantMap m_binds;
    QString m_runId;
    DbError m_lastError;
};

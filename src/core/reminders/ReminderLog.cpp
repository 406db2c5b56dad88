#include "core/reminders/ReminderLog.h"

#include "core/data/BoundSql.h"
#include "core/data/Dialect.h"
#include "core/data/WriteTransaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

ReminderLog::ReminderLog(const QSqlDatabase &db, const ReminderSql &selection, const QDate &today, const QDateTime &now,
                         const QString &user)
    : m_db(db), m_runId(newRunId())
{
    // The certifications are copied from the table, not from the notice's
    // text, so the expiry date is the stored value the skip option compares.
    m_sql = QStringLiteral("INSERT INTO ReminderLog (MedicNum, CertID, CertName, Expires, Band, Channel, Recipients, "
                           "RunID, SentAt, UserName) SELECT MedicXCert.MedicNum, MedicXCert.CertID, Certs.CertName, "
                           "MedicXCert.Expires, ")
            + ReminderSql::bandSql()
            + QStringLiteral(", :channel, :recipients, :run, :at, :user FROM Certs INNER JOIN MedicXCert ON "
                             "Certs.CertID = MedicXCert.CertID\n")
            + selection.line(3) + QStringLiteral(" AND MedicXCert.MedicNum = :medic AND ") + ReminderSql::bandSql()
            + QStringLiteral(" IS NOT NULL");
    const Dialect &dialect = Dialect::forDatabase(db);
    const QVariantMap days = ReminderSql::bindingsFor(m_sql, today);
    for (auto it = days.cbegin(); it != days.cend(); ++it)
        m_binds.insert(it.key(), dialect.toDb(it.value(), FieldKind::DateTime));
    m_binds.insert(QStringLiteral("run"), m_runId);
    m_binds.insert(QStringLiteral("at"), dialect.toDb(now, FieldKind::DateTime));
    m_binds.insert(QStringLiteral("user"), user.isEmpty() ? QVariant() : QVariant(user));
}

void ReminderLog::setSentAt(const QDateTime &at)
{
    m_binds.insert(QStringLiteral("at"), Dialect::forDatabase(m_db).toDb(at, FieldKind::DateTime));
}

QString ReminderLog::channelText(Channel channel)
{
    switch (channel) {
    case Channel::LetterPrinted:
        return QStringLiteral("letter printed");
    case Channel::LetterPdf:
        return QStringLiteral("letter saved as PDF");
    case Channel::EmailSmtp:
        return QStringLiteral("e-mail sent by SMTP");
    case Channel::EmailDesktop:
        return QStringLiteral("e-mail handed to the desktop mail program");
    }
    return QString();
}

QString ReminderLog::newRunId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QList<ReminderLog::Notice> ReminderLog::letterNotices(const QList<ReminderRow> &rows)
{
    QList<Notice> out;
    out.reserve(rows.size());
    for (const ReminderRow &row : rows) {
        const QString supervisor
            = QStringList{row.supervisorFirst, row.supervisorName}.join(QLatin1Char(' ')).trimmed();
        out.append({row.medicNum, {row.fullName, supervisor}});
    }
    return out;
}

bool ReminderLog::record(const QList<Notice> &notices, Channel channel)
{
    m_lastError = DbError();
    if (notices.isEmpty())
        return true;
    WriteTransaction txn(m_db);
    if (!txn.isActive()) {
        m_lastError = txn.error();
        return false;
    }
    QVariantMap binds = m_binds;
    binds.insert(QStringLiteral("channel"), channelText(channel));
    // Prepared once for all the notices: a letter run logs thousands.
    QStringList names;
    const QString sql = BoundSql::toPositional(m_sql, &names);
    QSqlQuery insert(m_db);
    if (!insert.prepare(sql)) {
        m_lastError = DbError::fromSqlError(insert.lastError(), m_db);
        return false;
    }
    for (const Notice &notice : notices) {
        binds.insert(QStringLiteral("medic"), notice.medicNum);
        binds.insert(QStringLiteral("recipients"), notice.recipients.join(QStringLiteral("; ")));
        for (int i = 0; i < names.size(); ++i)
            insert.bindValue(i, binds.value(names.at(i)));
        if (!insert.exec()) {
            m_lastError = DbError::fromSqlError(insert.lastError(), m_db);
            return false;
        }
    }
    if (!txn.commit()) {
        m_lastError = txn.error();
        return false;
    }
    return true;
}

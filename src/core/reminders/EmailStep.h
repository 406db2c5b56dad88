#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

// The e-mail step of a reminder run: composes and sends (or leaves for the
// user) one message per e-mail row and returns the e-mails line of the run's
// summary.
class EmailStep
{
public:
    virtual ~EmailStep() = default;
    virtual QString run(const QList<QVariantMap> &rows, bool autoSendEmails) = 0;

    static QString noEmailsLine() { return QStringLiteral("No emails have not been created."); }
};

// Stands in until the e-mail transports exist: says plainly that nothing was
// sent rather than claiming success.
class UnavailableEmailStep final : public EmailStep
{
public:
    QString run(const QList<QVariantMap> &rows, bool autoSendEmails) override;
};

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One e-mail as the SMTP client sends it: addresses with display names, a
// subject, a content type and a body whose lines are joined with CR LF.
//
// The wire form is RFC 5322 with MIME, all text UTF-8: non-ASCII names and
// subjects become RFC 2047 encoded words, the body is quoted-printable, every
// line ends with CR LF. A CR, LF or other control character in a name or the
// subject turns into a blank, and an address that is not a plain
// local@domain makes the message refused (problem()), so nothing typed into a
// field can add a header line.
struct MailMessage
{
    struct Address
    {
        QString name;
        QString address;

        // "name <address>", or the address alone when there is no name.
        QString displayForm() const;
    };

    // A sender with a name but no address is written as an empty group
    // ("Vantrel:;") and the envelope sender is empty.
    std::optional<Address> from;
    QList<Address> to;
    QList<Address> cc;
    QString subject;
    QString contentType = QStringLiteral("text/plain");
    QString body;
    // With an HTML body: the same text plain, sent beside it as
    // multipart/alternative (a message with HTML alone looks like spam).
    QString plainBody;
    // The current time when not set.
    QDateTime date;
    // "<unique@domain>"; made up when not set.
    QString messageId;

    static bool isValidAddress(const QString &address);

    // Why this message cannot be sent, or empty.
    QString problem() const;
    // Every address of To and Cc, in that order: the envelope recipients.
    QStringList recipients() const;
    QString envelopeSender() const;
    QByteArray wireForm() const;

    // Pieces of the wire form, for the tests of each rule.
    static QByteArray encodePhrase(const QString &text);
    static QByteArray encodeUnstructured(const QString &text);
    static QByteArray quotedPrintable(const QByteArray &utf8);
    static QByteArray dateHeader(const QDateTime &date);
};

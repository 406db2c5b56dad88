#pragma once

#include "core/mail/SmtpClient.h"

class MessageBoxes;
class TIniParams;

// One send action over the program's SMTP client: connectSmtp() connects it
// from the settings, and the session disconnects it when it goes, also after a
// failed send.
class SmtpSession
{
public:
    SmtpSession(SmtpClient &client, TIniParams &ini, MessageBoxes &boxes);
    ~SmtpSession();
    SmtpSession(const SmtpSession &) = delete;
    SmtpSession &operator=(const SmtpSession &) = delete;

    // The server, the port, the security, the user (also the EHLO name) and the
    // password held in the settings; *problem tells why they cannot be used.
    static SmtpClient::Settings settingsFrom(const TIniParams &ini, QString *problem);

    // False when no connection could be made: the refusal message, or one
    // line with the server and the reason, has been shown then.
    bool connectSmtp();
    bool send(const MailMessage &message);
    SmtpClient::Error lastError() const { return m_error; }

    // What became of one message sent with deliver().
    struct Delivery
    {
        bool sent = false;
        // The envelope recipients the server took.
        QStringList recipients;
        // One "address: reason" per copy left out.
        QStringList droppedCopies;
        // Why the message did not go out.
        QString failure;
        // The server cannot be used any more: later messages would fail alike.
        bool connectionLost = false;
    };
    // Sends one message to its medic: a copy (Cc) that is unusable or that
    // the server refuses is left out and the rest goes; an unusable or
    // refused To, or no sender, sends nothing.
    Delivery deliver(MailMessage message);

    static QString noSenderText()
    {
        return QStringLiteral("There is no sender address: fill in your e-mail address in Utilities (Admin Info, "
                              "e-mail). Mail servers refuse or bin a message without one.");
    }

private:
    SmtpClient &m_client;
    TIniParams &m_ini;
    MessageBoxes &m_boxes;
    SmtpClient::Error m_error;
};

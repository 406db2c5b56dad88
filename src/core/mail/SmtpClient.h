#pragma once

#include "core/mail/MailMessage.h"

#include <QString>

#include <optional>

// The program's SMTP client, on libcurl. connect() opens one connection
// (greeting, EHLO, STARTTLS, AUTH) that every send() until disconnect() goes
// over, so a batch of reminders pays for the handshake once.
//
// The password leaves the program only over an encrypted connection, unless
// the security setting is None. Every wait (connecting and each reply of the
// server) ends after the time-out, so a dead or silent server cannot hold the
// window.
class SmtpClient
{
public:
    enum class Security { StartTlsIfOffered, StartTls, Tls, None };

    struct Settings
    {
        QString host;
        int port = 25;
        Security security = Security::StartTlsIfOffered;
        QString user;
        QString password;
        QString heloName;
        int timeoutSeconds = 5;
    };

    struct Error
    {
        enum class Kind { None, Refused, Connect, Timeout, Tls, Login, Reply, Message };
        Kind kind = Kind::None;
        // One line naming the server and the reason.
        QString text;

        bool isError() const { return kind != Kind::None; }
        // The kind as a type name, shown in front of the text by the e-mail window.
        QString typeName() const;
    };

    static QString refusedText()
    {
        return QStringLiteral("Connection to SMTP server refused. Check host name, userid and password.");
    }
    // The words of the SmtpSecurity setting; std::nullopt for any other word.
    static std::optional<Security> securityFromText(const QString &text);
    static QString securityText(Security security);

    SmtpClient();
    ~SmtpClient();
    SmtpClient(const SmtpClient &) = delete;
    SmtpClient &operator=(const SmtpClient &) = delete;

    bool connect(const Settings &settings);
    bool isConnected() const { return m_curl != nullptr; }
    // Sends over the open connection; a connection the server dropped is
    // opened again with the same settings.
    bool send(const MailMessage &message);
    // Says goodbye to the server and closes the connection; harmless when closed.
    void disconnect();
    Error lastError() const { return m_error; }

    // Certificates to trust instead of the system's (a test server's own).
    void setCaFile(const QString &path) { m_caFile = path; }

private:
    bool open(bool tls, bool credentials);
    bool perform();
    void fail(Error::Kind kind, const QString &text);
    void failFromCurl(int code);
    QString server() const;
    struct Callbacks;
    friend struct Callbacks;

    void *m_curl = nullptr;
    struct curl_slist *m_recipients = nullptr;
    Settings m_settings;
    // STARTTLS was not to be had: the connection is plain and carries no password.
    bool m_plain = false;
    // The last failure was a server that does not offer STARTTLS.
    bool m_notOffered = false;
    QString m_caFile;
    Error m_error;
    QByteArray m_upload;
    qsizetype m_uploaded = 0;
    // The server's last refusal in this transfer.
    QString m_lastReply;
    char m_curlError[256] = {};
};

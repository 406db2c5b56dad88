#pragma once

#include "core/mail/MailMessage.h"

#include <QString>

#include <functional>
#include <optional>

// The program's SMTP client, on libcurl. connect() opens one connection
// (greeting, EHLO, STARTTLS, AUTH) that every send() until disconnect() goes
// over, so a batch of reminders pays for the handshake once.
//
// The password leaves the program only over an encrypted connection, unless
// the security setting is None. The waits are the ones mail standards give
// (RFC 5321 4.5.3.2: up to ten minutes for the reply after the data), with a
// short connect time-out; a window passes a wait hook to stay responsive and
// to be cancelled meanwhile.
//
// A temporary refusal (4xx) or a server that closes the connection is tried
// again a few times on a new connection, with a growing pause, all pauses of a
// connection together bounded.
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
        int connectTimeoutSeconds = 30;
        // Every reply of the server; never shorter than the ten minutes the
        // standard gives the reply to the data, but a test may shorten it.
        int replyTimeoutSeconds = 600;
        // Tries of one message, and the first pause between them (doubled each time).
        int tries = 3;
        int retryPauseMs = 5000;
        // All pauses of one connection together.
        int retryBudgetMs = 60000;
    };

    struct Error
    {
        enum class Kind { None, Refused, Connect, Timeout, Tls, Login, Reply, Message, Cancelled };
        Kind kind = Kind::None;
        // One line naming the server and the reason.
        QString text;
        // The server's own reply line, when it refused.
        QString reply;
        // The recipient whose RCPT the server refused, when that was the refusal.
        QString refusedRecipient;
        // The server cannot be reached any more: later messages would fail the same way.
        bool connectionLost = false;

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

    // Called about once a second while waiting for the server (`inTransfer`)
    // and during the pauses before a new try; true cancels.
    using WaitHook = std::function<bool(bool inTransfer)>;
    void setWaitHook(WaitHook hook) { m_waitHook = std::move(hook); }

    // The EHLO name: `user` when it is a host name, else this machine's
    // fully qualified name.
    static QString heloNameFor(const QString &user);
    static QString localHostName();

private:
    bool open(bool tls, bool credentials);
    bool perform();
    bool transfer(const MailMessage &message);
    bool pause(int ms);
    void fail(Error::Kind kind, const QString &text);
    void failFromCurl(int code);
    QString server() const;
    struct Callbacks;
    friend struct Callbacks;
    WaitHook m_waitHook;
    int m_pausedMs = 0;
    bool m_cancelled = false;
    // The RCPT command in flight, to name the recipient a refusal is for.
    QString m_rcptInFlight;
    QString m_refusedRecipient;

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

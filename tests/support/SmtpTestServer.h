#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A real SMTP server (aiosmtpd, through smtp_server.py) on a free port of
// 127.0.0.1, for one test: its own Maildir, so test programs run side by side.
// It goes with this object, or with the test program if that dies.
class SmtpTestServer
{
public:
    struct Options
    {
        bool starttls = false;    // offer STARTTLS (a new self-signed certificate)
        bool requireTls = false;  // nothing but STARTTLS before it
        bool implicitTls = false; // TLS from the first byte
        QString user;             // with password: AUTH is offered
        QString password;
        bool authRequired = false; // no mail before a successful AUTH
        bool authWithoutTls = false;
        QStringList reject;  // recipients containing one of these are refused (550)
        bool silent = false; // accepts connections, never answers
        int closeAfter = 0;  // 421 and the connection closed after this many messages on it
        QString deferOnce;   // the first recipient containing this gets 450
        double slowData = 0; // seconds before the reply to the data
    };

    // One message as it arrived, decoded by Python's mail parser.
    struct Mail
    {
        QJsonObject json;
        QString mailFrom() const { return json.value("mailFrom").toString(); }
        QStringList rcptTo() const;
        QString peer() const { return json.value("peer").toString(); }
        // "name <address>" per entry; empty when the header is missing.
        QStringList from() const { return addresses("from"); }
        QStringList to() const { return addresses("to"); }
        QStringList cc() const { return addresses("cc"); }
        bool hasHeader(const QString &name) const;
        QString subject() const { return json.value("subject").toString(); }
        QString contentType() const { return json.value("contentType").toString(); }
        // The type of the whole message, multipart/alternative for HTML with its plain text.
        QString topType() const { return json.value("topType").toString(); }
        // The text/plain part beside the HTML; empty when there is none.
        QString plainBody() const { return json.value("plain").toString(); }
        QString date() const { return json.value("date").toString(); }
        QString body() const { return json.value("body").toString(); }
        QStringList defects() const;
        QString raw() const { return json.value("raw").toString(); }

    private:
        QStringList addresses(const char *header) const;
    };

    SmtpTestServer() : SmtpTestServer(Options()) {}
    explicit SmtpTestServer(const Options &options);
    ~SmtpTestServer();
    SmtpTestServer(const SmtpTestServer &) = delete;
    SmtpTestServer &operator=(const SmtpTestServer &) = delete;

    static QString python() { return QStringLiteral("/usr/bin/python3"); }
    // A port of 127.0.0.1 on which nothing listens: taken and given back.
    static int closedPort();
    static QString script();

    bool isRunning() const { return m_port != 0; }
    // Why the server did not start.
    QString error() const { return m_error; }
    int port() const { return m_port; }
    // The server's certificate, to trust in the client (TLS servers only).
    QString certificate() const { return m_certificate; }
    QString maildir() const { return m_dir.filePath(QStringLiteral("mail")); }

    // Everything that arrived, in order of arrival.
    QList<Mail> messages() const;
    // Files in the Maildir, read without decoding: cheap enough for a benchmark.
    int count() const;
    // "user ok|bad tls|plain" per AUTH attempt.
    QStringList authAttempts() const { return lines(QStringLiteral("auth.log")); }
    QStringList ehloNames() const { return lines(QStringLiteral("ehlo.log")); }
    // One line per connection the server closed with 421 (closeAfter).
    QStringList closedConnections() const { return lines(QStringLiteral("closed.log")); }
    QStringList deferred() const { return lines(QStringLiteral("deferred.log")); }

private:
    QStringList lines(const QString &file) const;

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_certificate;
    QString m_error;
};

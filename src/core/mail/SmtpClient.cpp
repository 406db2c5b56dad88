#include "core/mail/SmtpClient.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>

#include <curl/curl.h>
#include <netdb.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace {

// curl_global_init / curl_global_cleanup around the clients alive: the last
// one to go releases what libcurl and its TLS library set up. Clients may
// live on different threads (copies of a run in the tests).
std::mutex g_clientsLock;
int g_clients = 0;

CURL *handle(void *curl)
{
    return static_cast<CURL *>(curl);
}

size_t discard(char *, size_t size, size_t count, void *)
{
    return size * count;
}

// Blanks and control characters cannot be part of the one-word EHLO name.
QString heloWord(const QString &name)
{
    QString out;
    for (const QChar c : name)
        if (c.unicode() > 0x20 && c.unicode() != 0x7f)
            out += c;
    return out;
}

} // namespace

struct SmtpClient::Callbacks
{
    static size_t readBody(char *buffer, size_t size, size_t count, void *client);
    static int trace(CURL *, curl_infotype type, char *data, size_t size, void *client);
    static int progress(void *client, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
};

namespace {

bool isHostName(const QString &name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)+$"));
    return name.size() <= 253 && pattern.match(name).hasMatch();
}

} // namespace

QString SmtpClient::localHostName()
{
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return QStringLiteral("localhost");
    const QString plain = QString::fromLatin1(name);
    if (isHostName(plain))
        return plain;
    addrinfo hints{};
    hints.ai_flags = AI_CANONNAME;
    addrinfo *found = nullptr;
    QString canonical;
    if (getaddrinfo(name, nullptr, &hints, &found) == 0 && found) {
        if (found->ai_canonname)
            canonical = QString::fromLatin1(found->ai_canonname);
        freeaddrinfo(found);
    }
    return isHostName(canonical) ? canonical : plain;
}

QString SmtpClient::heloNameFor(const QString &user)
{
    const QString name = user.trimmed();
    return isHostName(name) ? name : localHostName();
}

QString SmtpClient::Error::typeName() const
{
    switch (kind) {
    case Kind::None:
        return QString();
    case Kind::Refused:
    case Kind::Connect:
        return QStringLiteral("SmtpConnectError");
    case Kind::Timeout:
        return QStringLiteral("SmtpTimeoutError");
    case Kind::Tls:
        return QStringLiteral("SmtpTlsError");
    case Kind::Login:
        return QStringLiteral("SmtpLoginError");
    case Kind::Reply:
        return QStringLiteral("SmtpReplyError");
    case Kind::Message:
        return QStringLiteral("SmtpMessageError");
    case Kind::Cancelled:
        return QStringLiteral("SmtpCancelled");
    }
    return QString();
}

std::optional<SmtpClient::Security> SmtpClient::securityFromText(const QString &text)
{
    for (const Security s : {Security::StartTlsIfOffered, Security::StartTls, Security::Tls, Security::None})
        if (text.trimmed().compare(securityText(s), Qt::CaseInsensitive) == 0)
            return s;
    return std::nullopt;
}

QString SmtpClient::securityText(Security security)
{
    switch (security) {
    case Security::StartTlsIfOffered:
        return QStringLiteral("starttls-if-offered");
    case Security::StartTls:
        return QStringLiteral("starttls");
    case Security::Tls:
        return QStringLiteral("tls");
    case Security::None:
        return QStringLiteral("none");
    }
    return QString();
}

SmtpClient::SmtpClient()
{
    const std::lock_guard lock(g_clientsLock);
    if (g_clients++ == 0)
        curl_global_init(CURL_GLOBAL_DEFAULT);
}

SmtpClient::~SmtpClient()
{
    disconnect();
    const std::lock_guard lock(g_clientsLock);
    if (--g_clients == 0)
        curl_global_cleanup();
}

QString SmtpClient::server() const
{
    return m_settings.host + QLatin1Char(':') + QString::number(m_settings.port);
}

void SmtpClient::fail(Error::Kind kind, const QString &text)
{
    m_error = Error();
    m_error.kind = kind;
    m_error.text = text;
}

bool SmtpClient::connect(const Settings &settings)
{
    disconnect();
    m_settings = settings;
    m_error = Error();
    m_plain = false;
    m_pausedMs = 0;
    if (settings.host.trimmed().isEmpty()) {
        fail(Error::Kind::Connect, QStringLiteral("No SMTP server is set."));
        return false;
    }
    if (settings.port <= 0 || settings.port > 65535) {
        fail(Error::Kind::Connect,
             QStringLiteral("%1 is not a port number for SMTP server %2.").arg(settings.port).arg(settings.host));
        return false;
    }
    switch (settings.security) {
    case Security::None:
        return open(false, true);
    case Security::StartTls:
    case Security::Tls:
        return open(true, true);
    case Security::StartTlsIfOffered:
        if (open(true, true))
            return true;
        // Only a server that does not offer STARTTLS gets a plain connection,
        // and no password; a failed handshake or a refused STARTTLS ends here.
        if (!m_notOffered)
            return false;
        m_plain = true;
        return open(false, false);
    }
    return false;
}

bool SmtpClient::open(bool tls, bool credentials)
{
    disconnect();
    CURL *curl = curl_easy_init();
    if (!curl) {
        fail(Error::Kind::Connect, QStringLiteral("The SMTP client cannot be started."));
        return false;
    }
    m_curl = curl;
    const bool implicitTls = m_settings.security == Security::Tls;
    QString host = m_settings.host.trimmed();
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    // The URL's path is the EHLO name; everything in it is escaped so nothing
    // but that name reaches the command line.
    const QByteArray url = (implicitTls ? QByteArrayLiteral("smtps://") : QByteArrayLiteral("smtp://"))
                           + QUrl::toPercentEncoding(host, "[]:") + ':' + QByteArray::number(m_settings.port) + '/'
                           + QUrl::toPercentEncoding(heloWord(m_settings.heloName));
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(tls ? CURLUSESSL_ALL : CURLUSESSL_NONE));
    if (!m_caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, QFile::encodeName(m_caFile).constData());
    if (credentials && !m_settings.user.isEmpty() && !m_settings.password.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, m_settings.user.toUtf8().constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, m_settings.password.toUtf8().constData());
    }
    const long replyTimeout = std::max(1, m_settings.replyTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(std::max(1, m_settings.connectTimeoutSeconds)) * 1000);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, replyTimeout);
    // A server that takes the data and then goes quiet is a silent reply too.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, replyTimeout);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Callbacks::progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, m_curlError);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    // The trace is read only for the server's replies, to name the reason of a refusal.
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, Callbacks::trace);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, Callbacks::readBody);
    curl_easy_setopt(curl, CURLOPT_READDATA, this);

    // NOOP as the first command: the handshake runs and the connection stays
    // in the handle's cache for the messages.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "NOOP");
    const bool ok = perform();
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, nullptr);
    if (!ok) {
        const Error error = m_error;
        disconnect();
        m_error = error;
    }
    return ok;
}

bool SmtpClient::perform()
{
    m_lastReply.clear();
    m_rcptInFlight.clear();
    m_refusedRecipient.clear();
    m_cancelled = false;
    m_notOffered = false;
    m_curlError[0] = '\0';
    const CURLcode code = curl_easy_perform(handle(m_curl));
    if (code == CURLE_OK)
        return true;
    failFromCurl(code);
    return false;
}

void SmtpClient::failFromCurl(int code)
{
    const QString detail = QString::fromUtf8(m_curlError).trimmed();
    const QString reason = detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(CURLcode(code))) : detail;
    const QString reply = m_lastReply;
    const bool refusedReply = !reply.isEmpty();
    switch (code) {
    case CURLE_COULDNT_CONNECT: {
        long osError = 0;
        curl_easy_getinfo(handle(m_curl), CURLINFO_OS_ERRNO, &osError);
        if (osError == ECONNREFUSED)
            fail(Error::Kind::Refused, refusedText());
        else
            fail(Error::Kind::Connect, QStringLiteral("Cannot connect to SMTP server %1: %2.").arg(server(), reason));
        m_error.connectionLost = true;
        return;
    }
    case CURLE_COULDNT_RESOLVE_HOST:
        fail(Error::Kind::Connect,
             QStringLiteral("SMTP server %1 was not found: there is no host of that name.").arg(m_settings.host));
        m_error.connectionLost = true;
        return;
    case CURLE_ABORTED_BY_CALLBACK:
        if (m_cancelled) {
            fail(Error::Kind::Cancelled, QStringLiteral("Sending to SMTP server %1 was cancelled.").arg(server()));
            return;
        }
        break;
    case CURLE_OPERATION_TIMEDOUT: {
        curl_off_t connected = 0;
        curl_easy_getinfo(handle(m_curl), CURLINFO_CONNECT_TIME_T, &connected);
        if (connected == 0) {
            fail(Error::Kind::Timeout, QStringLiteral("SMTP server %1 could not be reached within %2 seconds.")
                                           .arg(server())
                                           .arg(std::max(1, m_settings.connectTimeoutSeconds)));
            m_error.connectionLost = true;
            return;
        }
        fail(Error::Kind::Timeout, QStringLiteral("SMTP server %1 did not answer within %2 seconds.")
                                       .arg(server())
                                       .arg(std::max(1, m_settings.replyTimeoutSeconds)));
        return;
    }
    case CURLE_USE_SSL_FAILED:
        m_notOffered = !refusedReply;
        fail(Error::Kind::Tls,
             refusedReply ? QStringLiteral("SMTP server %1 refused an encrypted connection: %2.").arg(server(), reply)
                          : QStringLiteral("SMTP server %1 does not offer an encrypted connection "
                                           "(STARTTLS).")
                                .arg(server()));
        return;
    case CURLE_PEER_FAILED_VERIFICATION:
        fail(Error::Kind::Tls,
             QStringLiteral("The certificate of SMTP server %1 cannot be trusted: %2.").arg(server(), reason));
        return;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
        fail(Error::Kind::Tls,
             QStringLiteral("The encrypted connection to SMTP server %1 failed: %2.").arg(server(), reason));
        return;
    case CURLE_LOGIN_DENIED:
        fail(Error::Kind::Login, QStringLiteral("SMTP server %1 did not accept the user id and password: %2.")
                                     .arg(server(), refusedReply ? reply : reason));
        return;
    default:
        break;
    }
    if (refusedReply) {
        QString text = QStringLiteral("SMTP server %1 refused the message: %2.").arg(server(), reply);
        // A server that wants a login it could not get: say why it did not get it.
        const bool wantsLogin = reply.startsWith(QStringLiteral("530")) || reply.contains(QStringLiteral(" 5.7."));
        if (m_plain && wantsLogin && !m_settings.password.isEmpty())
            text += QStringLiteral(" It offers no encrypted connection, so the password was not sent.");
        fail(Error::Kind::Reply, text);
        m_error.reply = reply;
        m_error.refusedRecipient = m_refusedRecipient;
        return;
    }
    fail(Error::Kind::Connect, QStringLiteral("The connection to SMTP server %1 failed: %2.").arg(server(), reason));
}

bool SmtpClient::send(const MailMessage &message)
{
    m_error = Error();
    if (!m_curl) {
        fail(Error::Kind::Connect, QStringLiteral("The SMTP client is not connected."));
        return false;
    }
    if (const QString why = message.problem(); !why.isEmpty()) {
        fail(Error::Kind::Message, QStringLiteral("The message cannot be sent: %1.").arg(why));
        return false;
    }
    for (int attempt = 1;; ++attempt) {
        if (transfer(message))
            return true;
        const QString reply = m_error.reply;
        // A permanent refusal or a cancel is final; a 4xx reply, a 421 and a
        // dropped connection are worth another try on a new connection.
        const bool dropped = m_error.kind == Error::Kind::Connect && reply.isEmpty() && !m_error.connectionLost;
        const bool temporary = reply.startsWith(QLatin1Char('4'));
        if ((!dropped && !temporary) || attempt >= std::max(1, m_settings.tries))
            return false;
        // A server that closed the connection is met again at once; one that
        // asked to wait gets a growing pause.
        if (!reply.startsWith(QStringLiteral("421")) && !dropped) {
            const int wanted = m_settings.retryPauseMs << (attempt - 1);
            if (m_pausedMs + wanted > m_settings.retryBudgetMs || !pause(wanted))
                return false;
        }
        curl_easy_setopt(handle(m_curl), CURLOPT_FRESH_CONNECT, 1L);
    }
}

bool SmtpClient::pause(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        if (m_waitHook && m_waitHook(false)) {
            fail(Error::Kind::Cancelled, QStringLiteral("Sending to SMTP server %1 was cancelled.").arg(server()));
            return false;
        }
        QThread::msleep(std::min<qint64>(100, ms - clock.elapsed()));
    }
    m_pausedMs += ms;
    return true;
}

bool SmtpClient::transfer(const MailMessage &message)
{
    CURL *curl = handle(m_curl);
    m_upload = message.wireForm();
    m_uploaded = 0;
    const QByteArray sender = message.envelopeSender().toUtf8();
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, sender.constData());
    for (const QString &address : message.recipients())
        m_recipients = curl_slist_append(m_recipients, address.toUtf8().constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, m_recipients);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(m_upload.size()));
    const bool ok = perform();
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 0L);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, nullptr);
    curl_slist_free_all(m_recipients);
    m_recipients = nullptr;
    m_upload.clear();
    return ok;
}

void SmtpClient::disconnect()
{
    if (!m_curl)
        return;
    // Closing the handle sends QUIT on the cached connection.
    curl_easy_cleanup(handle(m_curl));
    m_curl = nullptr;
    curl_slist_free_all(m_recipients);
    m_recipients = nullptr;
}

size_t SmtpClient::Callbacks::readBody(char *buffer, size_t size, size_t count, void *client)
{
    auto *self = static_cast<SmtpClient *>(client);
    const qsizetype chunk = std::min<qsizetype>(qsizetype(size * count), self->m_upload.size() - self->m_uploaded);
    memcpy(buffer, self->m_upload.constData() + self->m_uploaded, size_t(chunk));
    self->m_uploaded += chunk;
    return size_t(chunk);
}

int SmtpClient::Callbacks::trace(CURL *, curl_infotype type, char *data, size_t size, void *client)
{
    auto *self = static_cast<SmtpClient *>(client);
    // Of the commands going out (some hold the login) only the recipient is
    // read, to name the one a refusal is for.
    if (type == CURLINFO_HEADER_OUT) {
        const QByteArray command(data, qsizetype(size));
        self->m_rcptInFlight
            = command.startsWith("RCPT TO:<") ? QString::fromUtf8(command.mid(9, command.indexOf('>') - 9)) : QString();
        return 0;
    }
    // Of what the server said, only its refusals: after one, libcurl still says goodbye.
    if (type == CURLINFO_HEADER_IN && size > 0 && (data[0] == '4' || data[0] == '5') && self->m_lastReply.isEmpty()) {
        self->m_lastReply = QString::fromUtf8(data, qsizetype(size)).trimmed();
        self->m_refusedRecipient = self->m_rcptInFlight;
    }
    return 0;
}

int SmtpClient::Callbacks::progress(void *client, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto *self = static_cast<SmtpClient *>(client);
    if (self->m_waitHook && self->m_waitHook(true)) {
        self->m_cancelled = true;
        return 1;
    }
    return 0;
}

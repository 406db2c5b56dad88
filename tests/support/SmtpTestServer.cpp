#include "SmtpTestServer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

QString SmtpTestServer::script()
{
    return QStringLiteral(VANTREL_SMTP_SERVER_SCRIPT);
}

int SmtpTestServer::closedPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), length) == 0
        && getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

SmtpTestServer::SmtpTestServer(const Options &options)
{
    QStringList arguments{script(), QStringLiteral("serve"), m_dir.path()};
    if (options.starttls)
        arguments << QStringLiteral("--starttls");
    if (options.requireTls)
        arguments << QStringLiteral("--require-tls");
    if (options.implicitTls)
        arguments << QStringLiteral("--implicit-tls");
    if (!options.user.isEmpty())
        arguments << QStringLiteral("--auth") << options.user + QLatin1Char(':') + options.password;
    if (options.authRequired)
        arguments << QStringLiteral("--auth-required");
    if (options.authWithoutTls)
        arguments << QStringLiteral("--auth-without-tls");
    for (const QString &reject : options.reject)
        arguments << QStringLiteral("--reject") << reject;
    if (options.closeAfter > 0)
        arguments << QStringLiteral("--close-after") << QString::number(options.closeAfter);
    if (!options.deferOnce.isEmpty())
        arguments << QStringLiteral("--defer-once") << options.deferOnce;
    if (options.slowData > 0)
        arguments << QStringLiteral("--slow-data") << QString::number(options.slowData);
    if (options.silent)
        arguments << QStringLiteral("--silent");
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(python(), arguments);
    // Python and the certificate take a moment; a loaded machine longer.
    if (!m_process.waitForStarted(30000)) {
        m_error = m_process.errorString();
        return;
    }
    while (!m_process.canReadLine() && m_process.state() == QProcess::Running)
        m_process.waitForReadyRead(30000);
    const QStringList ready = QString::fromUtf8(m_process.readLine()).trimmed().split(QLatin1Char(' '));
    if (ready.size() != 3 || ready.first() != QStringLiteral("READY")) {
        m_error
            = QStringLiteral("smtp_server.py did not start: ") + QString::fromUtf8(m_process.readAllStandardError());
        return;
    }
    m_port = ready.at(1).toInt();
    if (ready.at(2) != QStringLiteral("-"))
        m_certificate = ready.at(2);
}

SmtpTestServer::~SmtpTestServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Closing its stdin ends the server; terminate() is the fallback.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(10000)) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QStringList SmtpTestServer::Mail::rcptTo() const
{
    QStringList out;
    for (const QJsonValue &v : json.value("rcptTo").toArray())
        out << v.toString();
    return out;
}

QStringList SmtpTestServer::Mail::addresses(const char *header) const
{
    QStringList out;
    for (const QJsonValue &v : json.value(QLatin1String(header)).toArray()) {
        const QJsonArray pair = v.toArray();
        const QString name = pair.at(0).toString(), address = pair.at(1).toString();
        out << (name.isEmpty() ? address : name + QStringLiteral(" <") + address + QLatin1Char('>'));
    }
    return out;
}

bool SmtpTestServer::Mail::hasHeader(const QString &name) const
{
    for (const QJsonValue &v : json.value("headerNames").toArray())
        if (v.toString().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList SmtpTestServer::Mail::defects() const
{
    QStringList out;
    for (const QJsonValue &v : json.value("defects").toArray())
        out << v.toString();
    return out;
}

QList<SmtpTestServer::Mail> SmtpTestServer::messages() const
{
    QProcess dump;
    dump.start(python(), {script(), QStringLiteral("dump"), m_dir.path()});
    if (!dump.waitForFinished(60000) || dump.exitCode() != 0) {
        qWarning("smtp_server.py dump failed: %s", dump.readAllStandardError().constData());
        return {};
    }
    QList<Mail> out;
    for (const QJsonValue &v : QJsonDocument::fromJson(dump.readAllStandardOutput()).array())
        out.append({v.toObject()});
    return out;
}

int SmtpTestServer::count() const
{
    return int(QDir(maildir() + QStringLiteral("/new")).entryList(QDir::Files).size());
}

QStringList SmtpTestServer::lines(const QString &file) const
{
    QFile f(m_dir.filePath(file));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

#include "core/data/WorkgroupFile.h"

#include "core/data/PasswordVerifier.h"

#include <QStringList>

namespace {

// OWASP's minimum for Argon2id: 19 MiB, two passes, one lane.
constexpr unsigned long long kOpsLimit = 2;
constexpr size_t kMemLimit = 19u * 1024u * 1024u;

} // namespace

WorkgroupFile::WorkgroupFile() : m_profile(QString())
{
    m_profile.beginUpdate();
}

bool WorkgroupFile::load(const QString &path, QString *error)
{
    m_profile = ProfileFile(path);
    m_profile.beginUpdate();
    if (m_profile.exists() && m_profile.errorString().isEmpty())
        return true;
    if (error)
        *error = m_profile.exists() ? m_profile.errorString() : QStringLiteral("the file does not exist");
    return false;
}

bool WorkgroupFile::save(const QString &path, QString *error)
{
    if (m_profile.saveAs(path))
        return true;
    if (error)
        *error = m_profile.errorString();
    return false;
}

QString WorkgroupFile::value(const QString &section, const QString &key) const
{
    return m_profile.readString(section, key);
}

void WorkgroupFile::setValue(const QString &section, const QString &key, const QString &value)
{
    m_profile.writeString(section, key, value);
}

bool WorkgroupFile::hasSection(const QString &section) const
{
    return m_profile.hasSection(section);
}

bool WorkgroupFile::setAccount(const QString &account, const QString &password, QString *error)
{
    const QString verifier = makeVerifier(password);
    if (verifier.isEmpty()) {
        if (error)
            *error = QStringLiteral("the password verifier could not be computed (out of memory)");
        return false;
    }
    setValue(QStringLiteral("Workgroup"), QStringLiteral("Account"), account);
    setValue(QStringLiteral("Workgroup"), QStringLiteral("Verifier"), verifier);
    return true;
}

bool WorkgroupFile::checkLogin(const QString &account, const QString &password) const
{
    const QString stored = this->account();
    // Always verify, so an unknown account costs the same time as a wrong password.
    const bool passwordOk = verify(value(QStringLiteral("Workgroup"), QStringLiteral("Verifier")), password);
    return passwordOk && !stored.isEmpty() && stored.compare(account, Qt::CaseInsensitive) == 0;
}

bool WorkgroupFile::server(Server *server, QString *error) const
{
    const QString section = QStringLiteral("Server");
    Server s;
    s.host = value(section, QStringLiteral("host"));
    s.database = value(section, QStringLiteral("database"));
    s.sslmode = value(section, QStringLiteral("sslmode"));
    s.workgroupKey = value(section, QStringLiteral("WorkgroupKey"));
    const QString port = value(section, QStringLiteral("port"));
    if (s.host.isEmpty() || s.database.isEmpty()) {
        if (error)
            *error = QStringLiteral("the [Server] section of medic.mdw needs host and database");
        return false;
    }
    if (!port.isEmpty()) {
        bool ok = false;
        s.port = port.toInt(&ok);
        if (!ok || s.port <= 0 || s.port > 65535) {
            if (error)
                *error = QStringLiteral("the port \"%1\" in medic.mdw is not a port number").arg(port);
            return false;
        }
    }
    // Unchecked server peers are not the default; a trusted LAN may say otherwise.
    if (s.sslmode.isEmpty())
        s.sslmode = QStringLiteral("verify-full");
    static const QStringList modes
        = {QStringLiteral("disable"), QStringLiteral("allow"),     QStringLiteral("prefer"),
           QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    if (!modes.contains(s.sslmode)) {
        if (error)
            *error = QStringLiteral("the sslmode \"%1\" in medic.mdw is not one of %2")
                         .arg(s.sslmode, modes.join(QStringLiteral(", ")));
        return false;
    }
    *server = s;
    return true;
}

QString WorkgroupFile::makeVerifier(const QString &password)
{
    return PasswordVerifier::make(password, kOpsLimit, kMemLimit);
}

bool WorkgroupFile::verify(const QString &verifier, const QString &password)
{
    // A verifier above the cost ceiling is refused as a wrong password is.
    return PasswordVerifier::verify(verifier, password, kOpsLimit, kMemLimit) == PasswordVerifier::Result::Match;
}

#include "core/data/WorkgroupFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>

#include <sodium.h>

namespace {

// OWASP's minimum for Argon2id: 19 MiB, two passes, one lane.
constexpr unsigned long long kOpsLimit = 2;
constexpr size_t kMemLimit = 19u * 1024u * 1024u;

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

bool WorkgroupFile::load(const QString &path, QString *error)
{
    m_sections.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error = file.exists() ? file.errorString() : QStringLiteral("the file does not exist");
        return false;
    }
    QTextStream in(&file);
    Section *current = nullptr;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            current = nullptr;
            for (Section &s : m_sections)
                if (s.name.compare(name, Qt::CaseInsensitive) == 0)
                    current = &s;
            if (!current) {
                m_sections.append({name, {}});
                current = &m_sections.last();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || !current)
            continue;
        const QString key = line.left(eq).trimmed();
        bool found = false;
        for (const Entry &e : current->entries)
            found = found || e.key.compare(key, Qt::CaseInsensitive) == 0;
        // The first of two equal keys wins, as the profile functions read them.
        if (!found)
            current->entries.append({key, line.mid(eq + 1).trimmed()});
    }
    return true;
}

bool WorkgroupFile::save(const QString &path, QString *error) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QTextStream out(&file);
    for (const Section &s : m_sections) {
        out << '[' << s.name << "]\n";
        for (const Entry &e : s.entries)
            out << e.key << '=' << e.value << '\n';
    }
    out.flush();
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QString WorkgroupFile::value(const QString &section, const QString &key) const
{
    for (const Section &s : m_sections) {
        if (s.name.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        for (const Entry &e : s.entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return e.value;
    }
    return {};
}

void WorkgroupFile::setValue(const QString &section, const QString &key, const QString &value)
{
    Section *target = nullptr;
    for (Section &s : m_sections)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            target = &s;
    if (!target) {
        m_sections.append({section, {}});
        target = &m_sections.last();
    }
    for (Entry &e : target->entries) {
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = value;
            return;
        }
    }
    target->entries.append({key, value});
}

bool WorkgroupFile::hasSection(const QString &section) const
{
    for (const Section &s : m_sections)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return true;
    return false;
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
    if (!sodiumReady())
        return {};
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()), kOpsLimit, kMemLimit)
        != 0)
        return {};
    return QString::fromLatin1(out);
}

bool WorkgroupFile::verify(const QString &verifier, const QString &password)
{
    if (!sodiumReady() || verifier.isEmpty())
        return false;
    const QByteArray stored = verifier.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(), static_cast<unsigned long long>(utf8.size()))
           == 0;
}

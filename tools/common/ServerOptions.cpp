#include "ServerOptions.h"

#include "core/data/ServerAccount.h"
#include "core/data/WorkgroupFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace ServerOptions {

bool parse(const QString &text, QMap<QString, QString> *settings, QString *error)
{
    static const QStringList known = {QStringLiteral("host"), QStringLiteral("port"), QStringLiteral("dbname"),
                                      QStringLiteral("user"), QStringLiteral("sslmode")};
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype eq = word.indexOf(QLatin1Char('='));
        const QString key = word.left(eq);
        if (eq <= 0 || !known.contains(key)) {
            *error
                = QStringLiteral("--server: \"%1\" is not one of %2=...").arg(word, known.join(QStringLiteral("=, ")));
            return false;
        }
        settings->insert(key, word.mid(eq + 1));
    }
    if (!settings->contains(QStringLiteral("host")) || !settings->contains(QStringLiteral("dbname"))) {
        *error = QStringLiteral("--server needs at least host=... and dbname=...");
        return false;
    }
    // The tables belong to whoever makes them; the program's login must not.
    if (!settings->contains(QStringLiteral("user"))) {
        *error = QStringLiteral("--server needs user=... naming the administrator who owns the tables; the "
                                "program's login only reads and writes rows");
        return false;
    }
    // As in medic.mdw: the server's certificate is checked unless the admin says otherwise.
    const QString sslmode = settings->value(QStringLiteral("sslmode"), QStringLiteral("verify-full"));
    if (!QStringList{"disable", "allow", "prefer", "require", "verify-ca", "verify-full"}.contains(sslmode)) {
        *error = QStringLiteral("--server: unknown sslmode \"%1\"").arg(sslmode);
        return false;
    }
    return true;
}

void configure(QSqlDatabase &db, const QMap<QString, QString> &settings)
{
    db.setHostName(settings.value(QStringLiteral("host")));
    db.setPort(settings.value(QStringLiteral("port"), QStringLiteral("5432")).toInt());
    db.setDatabaseName(settings.value(QStringLiteral("dbname")));
    db.setUserName(settings.value(QStringLiteral("user")));
    db.setConnectOptions(QStringLiteral("connect_timeout=30;sslmode=%1")
                             .arg(settings.value(QStringLiteral("sslmode"), QStringLiteral("verify-full"))));
}

bool loginKey(bool given, const QString &value, QString *key, QString *error)
{
    if (!given) {
        *key = ServerAccount::newKey();
        return true;
    }
    if (value.isEmpty()) {
        *error = QStringLiteral("--key must not be empty");
        return false;
    }
    if (ServerAccount::isShippedKey(value)) {
        *error = QStringLiteral("--key: that is the key every package ships, so anyone with the package could log "
                                "in to the server; leave out --key for a random one");
        return false;
    }
    *key = value;
    return true;
}

bool writeWorkgroup(const QString &folder, const QMap<QString, QString> &settings, const QString &key, QString *path,
                    QString *error)
{
    *path = QDir(folder).filePath(WorkgroupFile::fileName());
    WorkgroupFile file;
    if (QFileInfo::exists(*path) && !file.load(*path, error))
        return false;
    const QString section = QStringLiteral("Server");
    file.setValue(section, QStringLiteral("host"), settings.value(QStringLiteral("host")));
    file.setValue(section, QStringLiteral("port"), settings.value(QStringLiteral("port"), QStringLiteral("5432")));
    file.setValue(section, QStringLiteral("database"), settings.value(QStringLiteral("dbname")));
    file.setValue(section, QStringLiteral("sslmode"),
                  settings.value(QStringLiteral("sslmode"), QStringLiteral("verify-full")));
    file.setValue(section, QStringLiteral("WorkgroupKey"), key);
    return QDir().mkpath(folder) && file.save(*path, error);
}

} // namespace ServerOptions

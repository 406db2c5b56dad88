#include "ServerOptions.h"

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
    // As in medic.mdw: the server's certificate is checked unless the admin says otherwise.
    const QString sslmode = settings->value(QStringLiteral("sslmode"), QStringLiteral("verify-full"));
    if (!QStringList{"disable", "allow", "prefer", "require", "verify-ca", "verify-full"}.contains(sslmode)) {
        *error = QStringLiteral("--server: unknown sslmode \"%1\"").arg(sslmode);
        return false;
    }
    return true;
}

void configure(QSqlDatabase &db, const QMap<QString, QString> &settings, const std::pair<QString, QString> &login)
{
    db.setHostName(settings.value(QStringLiteral("host")));
    db.setPort(settings.value(QStringLiteral("port"), QStringLiteral("5432")).toInt());
    db.setDatabaseName(settings.value(QStringLiteral("dbname")));
    db.setUserName(asAdmin(settings) ? settings.value(QStringLiteral("user")) : login.first);
    if (!asAdmin(settings))
        db.setPassword(login.second);
    db.setConnectOptions(QStringLiteral("connect_timeout=30;sslmode=%1")
                             .arg(settings.value(QStringLiteral("sslmode"), QStringLiteral("verify-full"))));
}

} // namespace ServerOptions

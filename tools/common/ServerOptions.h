#pragma once

#include <QMap>
#include <QSqlDatabase>
#include <QString>

#include <utility>

// The --server option of the tools: "host=... port=... dbname=... user=...
// sslmode=..." as libpq writes it, and the connection it names.
namespace ServerOptions {

// Only plain key=value words of those five keys, so nothing else can reach
// the connection string; host and dbname are needed.
bool parse(const QString &text, QMap<QString, QString> *settings, QString *error);

// With user=, an administrator (password from PGPASSWORD or ~/.pgpass, never
// the command line); without it, the program's own login.
inline bool asAdmin(const QMap<QString, QString> &settings)
{
    return settings.contains(QStringLiteral("user"));
}

// Sets up `db` (a QPSQL connection) from the settings; the server's
// certificate is checked unless sslmode says otherwise.
void configure(QSqlDatabase &db, const QMap<QString, QString> &settings, const std::pair<QString, QString> &login);

} // namespace ServerOptions

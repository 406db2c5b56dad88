#pragma once

#include <QMap>
#include <QSqlDatabase>
#include <QString>

// The --server option of the tools: "host=... port=... dbname=... user=...
// sslmode=..." as libpq writes it, the connection it names, and the key of
// the program's login the tools make there.
namespace ServerOptions {

// Only plain key=value words of those five keys, so nothing else can reach
// the connection string; host, dbname and user (the administrator who will
// own the tables) are needed.
bool parse(const QString &text, QMap<QString, QString> *settings, QString *error);

// Sets up `db` (a QPSQL connection) as the administrator, whose password
// comes from PGPASSWORD or ~/.pgpass, never the command line; the server's
// certificate is checked unless sslmode says otherwise.
void configure(QSqlDatabase &db, const QMap<QString, QString> &settings);

// The key the program's login is built from: the one given, never the key
// every package ships; a new random one when none is given.
bool loginKey(bool given, const QString &value, QString *key, QString *error);

// The [Server] section of folder/medic.mdw (host, port, database, sslmode and
// the key), other sections kept; a new file is readable by owner and group
// only. *path names the file.
bool writeWorkgroup(const QString &folder, const QMap<QString, QString> &settings, const QString &key, QString *path,
                    QString *error);

} // namespace ServerOptions

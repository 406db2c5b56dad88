#pragma once

#include "core/settings/ProfileFile.h"

#include <QString>

// medic.mdw: the profile-format file beside the database naming the one
// account allowed to open it. It holds an Argon2id verifier of the account's
// password, never the password, and optionally a [Server] section that moves
// the data to PostgreSQL:
//
//   [Workgroup]
//   Account=<user>
//   Verifier=$argon2id$...
//   [Server]
//   host=db.example.org
//   port=5432
//   database=vantrel
//   sslmode=verify-full
//   WorkgroupKey=<the key the server's login is built from>
//
// A key in [Server] wins over medics.ini's: the administrator who made the
// server's login writes it here, and the file goes to every workstation.
class WorkgroupFile
{
public:
    WorkgroupFile();

    static QString fileName() { return QStringLiteral("medic.mdw"); }

    struct Server
    {
        QString host;
        int port = 5432;
        QString database;
        QString sslmode;
        QString workgroupKey; // empty: medics.ini's key
    };

    // False with *error when the file is missing or unreadable.
    bool load(const QString &path, QString *error);
    bool save(const QString &path, QString *error);

    // Sections and keys are case-insensitive, as in every profile file.
    QString value(const QString &section, const QString &key) const;
    void setValue(const QString &section, const QString &key, const QString &value);
    bool hasSection(const QString &section) const;

    QString account() const { return value(QStringLiteral("Workgroup"), QStringLiteral("Account")); }
    // Stores the account with a fresh verifier of its password.
    bool setAccount(const QString &account, const QString &password, QString *error);
    // True when account and password match the stored ones.
    bool checkLogin(const QString &account, const QString &password) const;

    bool hasServer() const { return hasSection(QStringLiteral("Server")); }
    // False with *error when a value would be unsafe to hand to the client
    // library (an unknown sslmode, a port that is no number).
    bool server(Server *server, QString *error) const;

    static QString makeVerifier(const QString &password);
    static bool verify(const QString &verifier, const QString &password);

private:
    // Held in an open update, so values change on disk only in save().
    ProfileFile m_profile;
};

#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

// The PostgreSQL role the program logs in as: the built workgroup login. An
// admin connection creates it with a SCRAM-SHA-256 verifier computed here, so
// the password itself never reaches the server's statement log.
class ServerAccount
{
public:
    // PostgreSQL's stored form: "SCRAM-SHA-256$<iterations>:<salt>$<StoredKey>:<ServerKey>".
    static QString scramVerifier(const QString &password, const QByteArray &salt, int iterations = 4096);

    // Creates the login role when it does not exist yet; an existing role is
    // left alone. False with *error on failure.
    static bool ensureRole(const QSqlDatabase &db, const QString &user, const QString &password, QString *error);
};

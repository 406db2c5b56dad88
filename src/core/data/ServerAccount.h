#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The PostgreSQL role the program logs in as: the built workgroup login. An
// admin connection creates it with a SCRAM-SHA-256 verifier computed here, so
// the password itself never reaches the server's statement log.
//
// The tables belong to the administrator who made the schema; the program's
// role may read and write rows and nothing more, so a login taken from a
// workstation cannot drop or alter a table.
class ServerAccount
{
public:
    // The key every package ships: anyone with the package computes its login.
    static bool isShippedKey(const QString &key);
    // The login role built from the shipped key.
    static bool isShippedRole(const QString &role);
    // 32 bytes from the system's random source, as base64url text.
    static QString newKey();

    // What the program does on the schema of db: SELECT, INSERT, UPDATE and
    // DELETE on every table, USAGE on every sequence, CONNECT and TEMPORARY on
    // the database. Run by the tables' owner after the schema is made or
    // upgraded, so tables later steps add are covered too.
    static bool grantProgramRights(const QSqlDatabase &db, const QString &role, QString *error);
    // The roles other than the owner that hold rights on the tables.
    static bool programRoles(const QSqlDatabase &db, QStringList *roles, QString *error);
    // Hands every table and sequence of the schema to the connected user and
    // gives their former owners the program's rights instead. Possible only
    // for a user that may act as those owners (a superuser, or one with
    // CREATEROLE, which takes the membership for the move). *formerOwners names them.
    static bool takeTables(const QSqlDatabase &db, QStringList *formerOwners, QString *error);
    // Every right on the schema's tables, sequences, the schema and the
    // database taken from each role in roles.
    static bool revokeRights(const QSqlDatabase &db, const QStringList &roles, QString *error);
    // The connected user owns the tables, so it can change the schema.
    static bool ownsTables(const QSqlDatabase &db, bool *owns, QString *error);

    // PostgreSQL's stored form: "SCRAM-SHA-256$<iterations>:<salt>$<StoredKey>:<ServerKey>".
    static QString scramVerifier(const QString &password, const QByteArray &salt, int iterations = 4096);

    // Creates the login role when it does not exist yet; an existing role is
    // left alone. False with *error on failure.
    static bool ensureRole(const QSqlDatabase &db, const QString &user, const QString &password, QString *error);
};

#pragma once

#include "core/data/DbError.h"

#include <QSqlDatabase>
#include <QString>

// The one program password, kept in the first row of Utils.id as an Argon2id
// verifier string. Older databases hold an unsalted MD5 digest there; it is
// still accepted and replaced by a verifier after the next right entry.
class ProgramPassword
{
public:
    enum class Check { Match, Mismatch, Error };

    explicit ProgramPassword(QSqlDatabase db);

    // Compares the typed text with the stored password. Error: the row cannot
    // be read, or holds a verifier that is not to be checked.
    Check check(const QString &typed, DbError *error = nullptr);
    // Stores a verifier for the password, or null when it is empty; starts
    // the row when Utils has none.
    bool set(const QString &password, DbError *error = nullptr);
    // Utils.id of the first row as text (empty when null or no row).
    bool stored(QString &id, DbError *error = nullptr) const;

    static QString hash(const QString &password);
    static bool verify(const QString &stored, const QString &typed);
    static bool isVerifierString(const QString &stored);
    // An Argon2id verifier of this program's kind whose cost is within the
    // ceiling; any other verifier string is a damaged row.
    static bool isUsableVerifier(const QString &stored);
    // 32 lower-case hex digits of the MD5 over the Windows-1252 bytes.
    static QString legacyDigest(const QString &password);

private:
    bool firstRow(QVariant &rowKey, QString &id, DbError *error) const;
    bool writeFirstRow(const QVariant &id, DbError *error);

    QSqlDatabase m_db;
};

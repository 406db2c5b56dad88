#include "core/shell/ProgramPassword.h"

#include "core/common/Windows1252.h"
#include "core/data/Dialect.h"
#include "core/data/PasswordVerifier.h"
#include "core/data/WriteTransaction.h"

#include <QCryptographicHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <sodium.h>

namespace {

// OWASP's floor for Argon2id is t=2 with 19 MiB; the interactive preset
// (t=2, 64 MiB) is above it and still quick at a login prompt.
constexpr unsigned long long OpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t MemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

DbError errorOf(const QSqlQuery &q, const QSqlDatabase &db)
{
    return DbError::fromSqlError(q.lastError(), db);
}

} // namespace

ProgramPassword::ProgramPassword(QSqlDatabase db) : m_db(std::move(db)) {}

QString ProgramPassword::legacyDigest(const QString &password)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(Windows1252::encode(password), QCryptographicHash::Md5).toHex());
}

bool ProgramPassword::isVerifierString(const QString &stored)
{
    return stored.startsWith(QLatin1String("$argon2"));
}

QString ProgramPassword::hash(const QString &password)
{
    return PasswordVerifier::make(password, OpsLimit, MemLimit);
}

bool ProgramPassword::isUsableVerifier(const QString &stored)
{
    return PasswordVerifier::withinCeiling(stored, OpsLimit, MemLimit);
}

bool ProgramPassword::verify(const QString &stored, const QString &typed)
{
    if (isVerifierString(stored))
        return PasswordVerifier::verify(stored, typed, OpsLimit, MemLimit) == PasswordVerifier::Result::Match;
    return legacyDigest(typed) == stored;
}

bool ProgramPassword::firstRow(QVariant &rowKey, QString &id, DbError *error) const
{
    // Utils has no key column: the row is addressed by the engine's own row id.
    const Dialect &dialect = Dialect::forDatabase(m_db);
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT %1, id FROM Utils LIMIT 1").arg(dialect.rowKeyColumn()))) {
        if (error)
            *error = errorOf(q, m_db);
        return false;
    }
    if (q.next()) {
        rowKey = q.value(0);
        id = q.value(1).toString();
    } else {
        rowKey = QVariant();
        id.clear();
    }
    return true;
}

bool ProgramPassword::stored(QString &id, DbError *error) const
{
    QVariant rowKey;
    return firstRow(rowKey, id, error);
}

ProgramPassword::Check ProgramPassword::check(const QString &typed, DbError *error)
{
    QString id;
    if (!stored(id, error))
        return Check::Error;
    if (isVerifierString(id) && !isUsableVerifier(id)) {
        // Another kind or a cost above the ceiling: a damaged row, which asks
        // again as an unreadable one does, and never starts the program.
        if (error)
            *error = DbError::make(QStringLiteral("The stored program password is damaged."));
        return Check::Error;
    }
    if (!verify(id, typed))
        return Check::Mismatch;
    if (!isVerifierString(id)) {
        // A failed upgrade of the old digest must not refuse the right password.
        const QString verifier = hash(typed);
        if (!verifier.isEmpty())
            writeFirstRow(verifier, nullptr);
    }
    return Check::Match;
}

bool ProgramPassword::set(const QString &password, DbError *error)
{
    QVariant id;
    if (!password.isEmpty()) {
        const QString verifier = hash(password);
        if (verifier.isEmpty()) {
            if (error)
                *error = DbError::make(QStringLiteral("The password could not be hashed."));
            return false;
        }
        id = verifier;
    }
    return writeFirstRow(id, error);
}

bool ProgramPassword::writeFirstRow(const QVariant &id, DbError *error)
{
    WriteTransaction txn(m_db);
    if (!txn.isActive()) {
        if (error)
            *error = txn.error();
        return false;
    }
    QVariant rowKey;
    QString current;
    if (!firstRow(rowKey, current, error))
        return false;
    const QVariant value = id.isNull() ? QVariant(QMetaType::fromType<QString>()) : id;
    QSqlQuery w(m_db);
    if (rowKey.isValid()) {
        w.prepare(QStringLiteral("UPDATE Utils SET id = :id WHERE ")
                  + Dialect::forDatabase(m_db).rowKeyCondition(QStringLiteral(":rk")));
        w.bindValue(QStringLiteral(":id"), value);
        w.bindValue(QStringLiteral(":rk"), rowKey);
    } else {
        w.prepare(QStringLiteral("INSERT INTO Utils (id) VALUES (:id)"));
        w.bindValue(QStringLiteral(":id"), value);
    }
    if (!w.exec()) {
        if (error)
            *error = errorOf(w, m_db);
        return false;
    }
    if (!txn.commit()) {
        if (error)
            *error = txn.error();
        return false;
    }
    return true;
}

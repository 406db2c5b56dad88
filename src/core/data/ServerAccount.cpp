#include "core/data/ServerAccount.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QByteArray hmac(const QByteArray &key, const QByteArray &message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

// PBKDF2-HMAC-SHA-256 for one block, all SCRAM-SHA-256 needs.
QByteArray saltedPassword(const QByteArray &password, const QByteArray &salt, int iterations)
{
    QByteArray u = hmac(password, salt + QByteArray("\x00\x00\x00\x01", 4));
    QByteArray result = u;
    for (int i = 1; i < iterations; ++i) {
        u = hmac(password, u);
        for (qsizetype k = 0; k < result.size(); ++k)
            result[k] = static_cast<char>(result[k] ^ u[k]);
    }
    return result;
}

} // namespace

QString ServerAccount::scramVerifier(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray salted = saltedPassword(password.toUtf8(), salt, iterations);
    const QByteArray storedKey = QCryptographicHash::hash(hmac(salted, "Client Key"), QCryptographicHash::Sha256);
    const QByteArray serverKey = hmac(salted, "Server Key");
    return QStringLiteral("SCRAM-SHA-256$%1:%2$%3:%4")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(storedKey.toBase64()),
             QString::fromLatin1(serverKey.toBase64()));
}

bool ServerAccount::ensureRole(const QSqlDatabase &db, const QString &user, const QString &password, QString *error)
{
    auto failWith = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    // Role names cannot be bound; the built login is hex digits, and nothing else is accepted.
    if (!QRegularExpression(QStringLiteral("^[0-9a-f]{10}$")).match(user).hasMatch())
        return failWith(QStringLiteral("\"%1\" is not a workgroup login name").arg(user));
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = :r"));
    q.bindValue(QStringLiteral(":r"), user);
    if (!q.exec() || !q.next())
        return failWith(q.lastError().text());
    if (q.value(0).toInt() > 0)
        return true;
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    // The verifier holds only base64, digits, '$' and ':', so it can stand in quotes.
    const QString verifier = scramVerifier(password, salt);
    if (!q.exec(QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD '%2'").arg(user, verifier)))
        return failWith(q.lastError().text());
    return true;
}

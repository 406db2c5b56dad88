#include "core/data/ServerAccount.h"

#include "core/settings/TIniParams.h"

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

bool failWith(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

bool run(const QSqlDatabase &db, const QString &sql, QString *error)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    return failWith(error, q.lastError().text());
}

// Names cannot be bound; quoting makes any name one identifier.
QString quoted(const QString &name)
{
    QString text = name;
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

bool firstValue(const QSqlDatabase &db, const QString &sql, QString *value, QString *error)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return failWith(error, q.lastError().text());
    *value = q.value(0).toString();
    return true;
}

// The schema's objects of the given kinds (pg_class.relkind) that the
// connected user does not own, with their owners.
bool foreignObjects(const QSqlDatabase &db, const QString &kinds, QList<std::pair<QString, QString>> *objects,
                    QString *error)
{
    objects->clear();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT c.relname, pg_get_userbyid(c.relowner) FROM pg_class c "
                             "JOIN pg_namespace n ON n.oid = c.relnamespace "
                             "WHERE n.nspname = current_schema() AND position(c.relkind IN :kinds) > 0 "
                             "AND pg_get_userbyid(c.relowner) <> current_user ORDER BY c.relname"));
    q.bindValue(QStringLiteral(":kinds"), kinds);
    if (!q.exec())
        return failWith(error, q.lastError().text());
    while (q.next())
        objects->append({q.value(0).toString(), q.value(1).toString()});
    return true;
}

} // namespace

bool ServerAccount::isShippedKey(const QString &key)
{
    return key == TIniParams::defaultWorkgroupKey();
}

bool ServerAccount::isShippedRole(const QString &role)
{
    static const QString shipped = [] {
        const QString hex = QString::fromLatin1(
            QCryptographicHash::hash(TIniParams::defaultWorkgroupKey().toUtf8(), QCryptographicHash::Md5).toHex());
        return hex.left(10);
    }();
    return role.compare(shipped, Qt::CaseInsensitive) == 0;
}

QString ServerAccount::newKey()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool ServerAccount::grantProgramRights(const QSqlDatabase &db, const QString &role, QString *error)
{
    QString schema, database;
    if (!firstValue(db, QStringLiteral("SELECT current_schema()"), &schema, error)
        || !firstValue(db, QStringLiteral("SELECT current_database()"), &database, error))
        return false;
    const QString who = quoted(role);
    const QString in = quoted(schema);
    // Temporary tables hold the reminder fill's rows; CONNECT stays when the
    // administrator takes it from PUBLIC.
    const QStringList statements{
        QStringLiteral("GRANT CONNECT, TEMPORARY ON DATABASE %1 TO %2").arg(quoted(database), who),
        QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(in, who),
        QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %1 TO %2").arg(in, who),
        QStringLiteral("GRANT USAGE ON ALL SEQUENCES IN SCHEMA %1 TO %2").arg(in, who),
    };
    QString why;
    for (const QString &sql : statements)
        if (!run(db, sql, &why))
            return failWith(error, QStringLiteral("the role %1 could not be given its rights: %2").arg(role, why));
    return true;
}

bool ServerAccount::programRoles(const QSqlDatabase &db, QStringList *roles, QString *error)
{
    roles->clear();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT DISTINCT pg_get_userbyid(a.grantee) FROM pg_class c "
                               "JOIN pg_namespace n ON n.oid = c.relnamespace, aclexplode(c.relacl) a "
                               "WHERE n.nspname = current_schema() AND c.relkind = 'r' AND a.grantee <> 0 "
                               "AND a.grantee <> c.relowner ORDER BY 1")))
        return failWith(error, q.lastError().text());
    while (q.next())
        roles->append(q.value(0).toString());
    return true;
}

bool ServerAccount::takeTables(const QSqlDatabase &db, QStringList *formerOwners, QString *error)
{
    formerOwners->clear();
    QList<std::pair<QString, QString>> objects;
    if (!foreignObjects(db, QStringLiteral("rpvm"), &objects, error))
        return false;
    for (const auto &object : std::as_const(objects))
        if (!formerOwners->contains(object.second))
            formerOwners->append(object.second);
    // To give a table away one must be able to act as its owner: take the
    // membership for the move where the connected user may grant it.
    QStringList borrowed;
    QString why;
    bool ok = true;
    for (const QString &owner : std::as_const(*formerOwners)) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT pg_has_role(current_user, :r, 'MEMBER')"));
        q.bindValue(QStringLiteral(":r"), owner);
        if (!q.exec() || !q.next()) {
            ok = failWith(&why, q.lastError().text());
            break;
        }
        if (!q.value(0).toBool()) {
            if (!run(db, QStringLiteral("GRANT %1 TO CURRENT_USER").arg(quoted(owner)), &why)) {
                ok = false;
                break;
            }
            borrowed << owner;
        }
    }
    for (qsizetype i = 0; ok && i < objects.size(); ++i)
        ok = run(db, QStringLiteral("ALTER TABLE %1 OWNER TO CURRENT_USER").arg(quoted(objects.at(i).first)), &why);
    // Sequences behind a counter move with their table; any other follows here.
    if (ok)
        ok = foreignObjects(db, QStringLiteral("S"), &objects, &why);
    for (qsizetype i = 0; ok && i < objects.size(); ++i)
        ok = run(db, QStringLiteral("ALTER SEQUENCE %1 OWNER TO CURRENT_USER").arg(quoted(objects.at(i).first)), &why);
    for (const QString &owner : std::as_const(borrowed))
        if (!run(db, QStringLiteral("REVOKE %1 FROM CURRENT_USER").arg(quoted(owner)), ok ? &why : nullptr))
            ok = false;
    if (!ok)
        return failWith(error, QStringLiteral("the tables could not be taken from %1: %2")
                                   .arg(formerOwners->join(QStringLiteral(", ")), why));
    for (const QString &owner : std::as_const(*formerOwners))
        if (!grantProgramRights(db, owner, error))
            return false;
    return true;
}

bool ServerAccount::revokeRights(const QSqlDatabase &db, const QStringList &roles, QString *error)
{
    QString schema, database;
    if (!firstValue(db, QStringLiteral("SELECT current_schema()"), &schema, error)
        || !firstValue(db, QStringLiteral("SELECT current_database()"), &database, error))
        return false;
    for (const QString &role : roles) {
        const QString who = quoted(role);
        const QStringList statements{
            QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA %1 FROM %2").arg(quoted(schema), who),
            QStringLiteral("REVOKE ALL ON ALL SEQUENCES IN SCHEMA %1 FROM %2").arg(quoted(schema), who),
            QStringLiteral("REVOKE ALL ON SCHEMA %1 FROM %2").arg(quoted(schema), who),
            QStringLiteral("REVOKE ALL ON DATABASE %1 FROM %2").arg(quoted(database), who),
        };
        QString why;
        for (const QString &sql : statements)
            if (!run(db, sql, &why))
                return failWith(error, QStringLiteral("the rights of %1 could not be taken: %2").arg(role, why));
    }
    return true;
}

bool ServerAccount::ownsTables(const QSqlDatabase &db, bool *owns, QString *error)
{
    QList<std::pair<QString, QString>> objects;
    if (!foreignObjects(db, QStringLiteral("r"), &objects, error))
        return false;
    *owns = objects.isEmpty();
    return true;
}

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

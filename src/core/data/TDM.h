#pragma once

#include "core/data/DbError.h"
#include "core/data/Dialect.h"

#include <QDir>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <utility>

// The data module: owns the one database connection of the program, on the
// SQLite file medic.mdb in the program folder or, when medic.mdw has a
// [Server] section, on PostgreSQL.
class TDM : public QObject
{
    Q_OBJECT
public:
    explicit TDM(QObject *parent = nullptr);
    ~TDM() override;

    static QString databaseFileName() { return QStringLiteral("medic.mdb"); }
    // A file nobody may write: no write bit at all, or not writable by this
    // user. Root's rights alone would never call a file read-only.
    static bool isReadOnlyFile(const QString &path);

    // {user, password} from the MD5 digest of the workgroup key: hex digits
    // 1-10 and 13-22.
    static std::pair<QString, QString> workgroupLogin(const QString &key);

    // False: openError() tells why; nothing is created or changed then.
    bool open(const QString &userName, const QString &password, const QString &folder = QDir::currentPath());
    QString openError() const { return m_openError; }
    bool isOpen() const;
    void close();

    QSqlDatabase ADOConnection() const;
    const Dialect &dialect() const { return *m_dialect; }

    // Brings the schema up to date; returns the real failures, empty when none.
    // Notices: values found at open that break their column's rule, and what
    // the upgrade did with rows it could not keep in place.
    QStringList upgrade(QStringList *notices = nullptr);

    // Utils.id of the first row is not empty.
    bool isPasswordSet() const;

    DbError lastProviderError() const { return m_lastError; }
    void setLastProviderError(const DbError &e) { m_lastError = e; }

    // The command object: one statement with bound named parameters (keys
    // with or without the leading colon). A failure becomes lastProviderError.
    bool execute(const QString &sql, const QVariantMap &params = {}, DbError *error = nullptr);

    // A new medic.mdb with the full schema and a medic.mdw whose account is
    // userName with a verifier of password. Refuses to replace either file.
    static bool createDatabase(const QString &folder, const QString &userName, const QString &password, QString *error);
    // The full schema in the empty PostgreSQL database of db, owned by the
    // connected user (the server's administrator); programRole, when given,
    // gets the rights the program needs and no more. The login built from the
    // shipped key is refused.
    static bool createServerSchema(const QSqlDatabase &db, const QString &programRole, QString *error);

private:
    bool openSqlite(const QString &folder);
    bool openServer(const class WorkgroupFile &workgroup, const QString &userName, const QString &password);
    bool checkIsOurDatabase(const QString &where);
    bool checkSqliteDatabase(const QString &where);
    bool checkSqliteFile(const QString &where);
    bool fail(const QString &text);

    QString m_connectionName;
    const Dialect *m_dialect = &Dialect::forDriver(QString()); // the open connection's, SQLite before one
    QString m_openError;
    QStringList m_ruleNotices;
    DbError m_lastError;
};

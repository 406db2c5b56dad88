#pragma once

// Header only: test_support itself does not link the data layer, the tests
// that include this do.

#include "core/data/ServerAccount.h"
#include "core/data/TDM.h"

#include "TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The server role of the login built from a workgroup key, for the life of one test.
class ServerRole
{
public:
    // Roles belong to the whole cluster, and test programs running at the same
    // time share the role of a key: it is created when missing (a failed create
    // means another program made it, with the same password) and never dropped,
    // so one program cannot pull it from under another.
    explicit ServerRole(const QString &key) : m_login(TDM::workgroupLogin(key))
    {
        TestDatabase::adminExec(
            QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD '%2'").arg(m_login.first, m_login.second));
    }
    ServerRole(const ServerRole &) = delete;
    ServerRole &operator=(const ServerRole &) = delete;

    QString user() const { return m_login.first; }
    QString password() const { return m_login.second; }

private:
    std::pair<QString, QString> m_login;
};

// A folder from which TDM::open reaches a fresh database of either engine with
// the login built from a workgroup key: a new medic.mdb, or a server database
// owned by the administrator, on which the login's role may change rows only,
// and a medic.mdw naming it. A server never takes the shipped key: its
// medic.mdw then holds a key of its own, which the program's open prefers.
class WorkgroupDatabase
{
public:
    using Engine = TestDatabase::Engine;

    WorkgroupDatabase(Engine engine, const QString &key) : m_login(TDM::workgroupLogin(serverKey(engine, key)))
    {
        if (engine == Engine::SQLite) {
            m_ok = TDM::createDatabase(m_dir.path(), m_login.first, m_login.second, &m_error);
        } else {
            const QString used = serverKey(engine, key);
            m_role = std::make_unique<ServerRole>(used);
            m_server = std::make_unique<TestDatabase>(engine);
            m_ok = m_server->isOpen() && TDM::createServerSchema(m_server->db(), m_login.first, &m_error)
                   && writeFile(
                       path("medic.mdw"),
                       TestDatabase::serverWorkgroup(m_server->location(), used == key ? QString() : used).toUtf8());
        }
        if (!m_ok)
            qWarning("database not created: %s", qPrintable(m_error));
    }
    WorkgroupDatabase(const WorkgroupDatabase &) = delete;
    WorkgroupDatabase &operator=(const WorkgroupDatabase &) = delete;

    bool ok() const { return m_ok; }
    QString folder() const { return m_dir.path(); }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // The server database; null on SQLite.
    TestDatabase *server() const { return m_server.get(); }
    bool open(TDM &dm) const { return dm.open(m_login.first, m_login.second, m_dir.path()); }
    // The server's login role; the SQLite file's account.
    QString user() const { return m_login.first; }

    static QString serverKey(Engine engine, const QString &key)
    {
        return engine == Engine::PostgreSQL && ServerAccount::isShippedKey(key) ? QStringLiteral("vantrel-test-server")
                                                                                : key;
    }

private:
    std::pair<QString, QString> m_login;
    QTemporaryDir m_dir;
    // Declared before the database so the role outlives what it owns.
    std::unique_ptr<ServerRole> m_role;
    std::unique_ptr<TestDatabase> m_server;
    QString m_error;
    bool m_ok = false;
};

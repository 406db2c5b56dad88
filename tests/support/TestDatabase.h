#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A fresh, empty database for one test: a SQLite file in a temporary folder, or
// a new PostgreSQL database on the server named by VANTREL_TEST_PG
// ("host=... port=... user=... dbname=..."), dropped again on destruction.
class TestDatabase
{
public:
    enum class Engine { SQLite, PostgreSQL };

    explicit TestDatabase(Engine engine);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    static bool postgresAvailable();
    // Parsed VANTREL_TEST_PG: host, port, user, dbname.
    static QString pgSetting(const QString &key);
    static QString engineName(Engine engine) { return engine == Engine::SQLite ? "SQLite" : "PostgreSQL"; }
    // Runs one statement on the server's own database as the user VANTREL_TEST_PG names.
    static bool adminExec(const QString &sql);
    // A medic.mdw that leads to the server database `database`, with the
    // login's key in it when one is given.
    static QString serverWorkgroup(const QString &database, const QString &workgroupKey = QString());

    bool isOpen() const { return m_db.isOpen(); }
    Engine engine() const { return m_engine; }
    QSqlDatabase db() const { return m_db; }
    QString connectionName() const { return m_connection; }
    // SQLite: the file path (medic.mdb in the folder); PostgreSQL: the database name.
    QString location() const { return m_location; }
    QString folder() const { return m_dir.path(); }
    // Runs statements separated by ";\n"; fails the test on the first error.
    bool exec(const QString &script);

private:
    Engine m_engine;
    QTemporaryDir m_dir;
    QString m_connection;
    QString m_location;
    QSqlDatabase m_db;
};

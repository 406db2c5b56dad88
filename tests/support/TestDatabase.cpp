#include "TestDatabase.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {
QAtomicInt counter;

QSqlDatabase openPg(const QString &connection, const QString &dbname)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
    db.setHostName(TestDatabase::pgSetting(QStringLiteral("host")));
    db.setPort(TestDatabase::pgSetting(QStringLiteral("port")).toInt());
    db.setUserName(TestDatabase::pgSetting(QStringLiteral("user")));
    db.setDatabaseName(dbname);
    db.open();
    return db;
}
} // namespace

bool TestDatabase::postgresAvailable()
{
    return !qEnvironmentVariableIsEmpty("VANTREL_TEST_PG");
}

QString TestDatabase::pgSetting(const QString &key)
{
    const QString settings = qEnvironmentVariable("VANTREL_TEST_PG");
    for (const QString &part : settings.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq > 0 && part.left(eq) == key)
            return part.mid(eq + 1);
    }
    return {};
}

bool TestDatabase::adminExec(const QString &sql)
{
    const QString connection = QStringLiteral("testdb_admin_%1_%2")
                                   .arg(QCoreApplication::applicationPid())
                                   .arg(counter.fetchAndAddRelaxed(1));
    bool ok;
    {
        QSqlDatabase db = openPg(connection, pgSetting(QStringLiteral("dbname")));
        ok = db.isOpen() && QSqlQuery(db).exec(sql);
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

QString TestDatabase::serverWorkgroup(const QString &database, const QString &workgroupKey)
{
    return QStringLiteral("[Server]\nhost=%1\nport=%2\ndatabase=%3\nsslmode=disable\n")
               .arg(pgSetting(QStringLiteral("host")), pgSetting(QStringLiteral("port")), database)
           + (workgroupKey.isEmpty() ? QString() : QStringLiteral("WorkgroupKey=%1\n").arg(workgroupKey));
}

TestDatabase::TestDatabase(Engine engine) : m_engine(engine)
{
    const int n = counter.fetchAndAddRelaxed(1);
    m_connection = QStringLiteral("testdb_%1_%2").arg(QCoreApplication::applicationPid()).arg(n);
    if (engine == Engine::SQLite) {
        m_location = m_dir.filePath(QStringLiteral("medic.mdb"));
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        m_db.setDatabaseName(m_location);
        if (m_db.open()) {
            QSqlQuery q(m_db);
            q.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        }
        return;
    }
    m_location = QStringLiteral("vt_%1_%2_%3")
                     .arg(QCoreApplication::applicationPid())
                     .arg(n)
                     .arg(QDateTime::currentMSecsSinceEpoch() % 100000);
    {
        QSqlDatabase admin = openPg(m_connection + QStringLiteral("_admin"), pgSetting(QStringLiteral("dbname")));
        QSqlQuery q(admin);
        if (!q.exec(QStringLiteral("CREATE DATABASE ") + m_location))
            qWarning("CREATE DATABASE failed: %s", qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(m_connection + QStringLiteral("_admin"));
    m_db = openPg(m_connection, m_location);
}

TestDatabase::~TestDatabase()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
    if (m_engine == Engine::PostgreSQL) {
        {
            QSqlDatabase admin = openPg(m_connection + QStringLiteral("_admin"), pgSetting(QStringLiteral("dbname")));
            QSqlQuery q(admin);
            q.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + m_location + QStringLiteral(" WITH (FORCE)"));
        }
        QSqlDatabase::removeDatabase(m_connection + QStringLiteral("_admin"));
    }
}

bool TestDatabase::exec(const QString &script)
{
    for (const QString &statement : script.split(QStringLiteral(";\n"), Qt::SkipEmptyParts)) {
        if (statement.trimmed().isEmpty())
            continue;
        QSqlQuery q(m_db);
        if (!q.exec(statement)) {
            QTest::qFail(qPrintable(statement + QStringLiteral(": ") + q.lastError().text()), __FILE__, __LINE__);
            return false;
        }
    }
    return true;
}

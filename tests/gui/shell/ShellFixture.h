#pragma once

#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/data/TDM.h"
#include "core/settings/MemorySecretStore.h"
#include "core/settings/TIniParams.h"

#include "Recorders.h"
#include "ScriptedMessageBoxes.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using Engine = TestDatabase::Engine;
Q_DECLARE_METATYPE(Engine)

// The recording services a shell test hands to the windows.
struct ShellServices
{
    ScriptedMessageBoxes boxes;
    RecordingHelpViewer help;
    RecordingDesktop desktop;
    FixedClock clock;
    MemorySecretStore secrets;

    AppContext context()
    {
        AppContext c;
        c.boxes = &boxes;
        c.help = &help;
        c.desktop = &desktop;
        c.clock = &clock;
        c.secrets = &secrets;
        return c;
    }
};

inline void fillEverySetting(TIniParams &ini)
{
    ini.setFirstName("Pat");
    ini.setLastName("Doe");
    ini.setEmail("pat@example.org");
    for (int i = 0; i < TIniParams::MessageCount; ++i)
        ini.setMessage(TIniParams::Message(i), QStringLiteral("Message %1").arg(i));
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A folder holding a real database of either engine whose login is built from
// the settings' workgroup key, as the program builds it.
class ShellDatabase
{
public:
    ShellDatabase(Engine engine, const QString &workgroupKey) : m_engine(engine)
    {
        m_login = TDM::workgroupLogin(workgroupKey);
        QString error;
        if (engine == Engine::SQLite) {
            m_ok = TDM::createDatabase(m_dir.path(), m_login.first, m_login.second, &error);
        } else {
            admin(QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD '%2'").arg(m_login.first, m_login.second));
            m_server = std::make_unique<TestDatabase>(engine);
            m_ok = m_server->isOpen() && TDM::createServerSchema(m_server->db(), m_login.first, &error);
            // The program's role upgrades the schema, so it may create tables in it.
            m_ok = m_ok
                   && QSqlQuery(m_server->db())
                          .exec(QStringLiteral("GRANT CREATE ON SCHEMA public TO \"%1\"").arg(m_login.first));
            // The rights test looks at medic.mdb even when the data is on the server.
            m_ok = m_ok && writeFile(m_dir.filePath("medic.mdb"), {})
                   && writeFile(
                       m_dir.filePath("medic.mdw"),
                       QStringLiteral("[Server]\nhost=%1\nport=%2\ndatabase=%3\nsslmode=disable\n")
                           .arg(TestDatabase::pgSetting("host"), TestDatabase::pgSetting("port"), m_server->location())
                           .toUtf8());
        }
        if (!m_ok)
            qWarning("database not created: %s", qPrintable(error));
    }
    ~ShellDatabase()
    {
        m_server.reset();
        if (m_engine == Engine::PostgreSQL)
            admin(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(m_login.first));
    }

    bool ok() const { return m_ok; }
    QString folder() const { return m_dir.path(); }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    bool open(TDM &dm) const { return dm.open(m_login.first, m_login.second, m_dir.path()); }

    static void engineRows()
    {
        QTest::addColumn<Engine>("engine");
        QTest::newRow("SQLite") << Engine::SQLite;
        QTest::newRow("PostgreSQL") << Engine::PostgreSQL;
    }
    // The row's engine, or false (and a skip) when PostgreSQL is not at hand.
    static bool engineAvailable()
    {
        QFETCH(Engine, engine);
        return engine == Engine::SQLite || TestDatabase::postgresAvailable();
    }

private:
    static void admin(const QString &sql)
    {
        const QString name = QStringLiteral("shell_admin");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(TestDatabase::pgSetting("host"));
            db.setPort(TestDatabase::pgSetting("port").toInt());
            db.setUserName(TestDatabase::pgSetting("user"));
            db.setDatabaseName(TestDatabase::pgSetting("dbname"));
            if (db.open())
                QSqlQuery(db).exec(sql);
        }
        QSqlDatabase::removeDatabase(name);
    }

    Engine m_engine;
    QTemporaryDir m_dir;
    std::unique_ptr<TestDatabase> m_server;
    std::pair<QString, QString> m_login;
    bool m_ok = false;
};

// Works a modal window from the event loop: `step` is called with the active
// modal widget each few milliseconds until it returns false.
inline void driveModal(std::function<bool(QWidget *)> step)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(20);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step, ticks] {
        // Gives up after ten seconds so a test that went wrong still ends.
        if (++*ticks > 500) {
            timer->deleteLater();
            return;
        }
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (!step(modal)) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

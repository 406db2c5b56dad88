#include "core/data/TDM.h"

#include "TestDatabase.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <future>
#include <memory>
#include <thread>

using Engine = TestDatabase::Engine;
Q_DECLARE_METATYPE(Engine)

namespace {

const QString kUser = QStringLiteral("1a0060ba90");
const QString kPassword = QStringLiteral("33ab94e2e5");

bool adminExec(const QString &sql)
{
    const QString name = QStringLiteral("conc_admin");
    bool ok;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(TestDatabase::pgSetting("host"));
        db.setPort(TestDatabase::pgSetting("port").toInt());
        db.setUserName(TestDatabase::pgSetting("user"));
        db.setDatabaseName(TestDatabase::pgSetting("dbname"));
        ok = db.open() && QSqlQuery(db).exec(sql);
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// One database and a folder whose medic.mdw leads to it, as two running
// copies of the program would share them.
class SharedDatabase
{
public:
    explicit SharedDatabase(Engine engine) : m_engine(engine)
    {
        if (engine == Engine::SQLite) {
            m_ok = TDM::createDatabase(m_dir.path(), kUser, kPassword, nullptr);
            m_login = {kUser, kPassword};
            return;
        }
        m_login = TDM::workgroupLogin(QStringLiteral("tst-conc-%1").arg(QCoreApplication::applicationPid()));
        // Left over from an aborted run, the role already has this password.
        adminExec(QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD '%2'").arg(m_login.first, m_login.second));
        m_server = std::make_unique<TestDatabase>(engine);
        QFile mdw(m_dir.filePath("medic.mdw"));
        m_ok = TDM::createServerSchema(m_server->db(), m_login.first, nullptr) && mdw.open(QIODevice::WriteOnly)
               && mdw.write(
                      QStringLiteral("[Server]\nhost=%1\nport=%2\ndatabase=%3\nsslmode=disable\n")
                          .arg(TestDatabase::pgSetting("host"), TestDatabase::pgSetting("port"), m_server->location())
                          .toUtf8())
                      > 0;
    }
    ~SharedDatabase()
    {
        m_server.reset();
        if (m_engine == Engine::PostgreSQL)
            adminExec(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(m_login.first));
    }
    bool ok() const { return m_ok; }
    bool open(TDM &dm) const { return dm.open(m_login.first, m_login.second, m_dir.path()); }
    QString file() const { return m_dir.filePath("medic.mdb"); }

private:
    Engine m_engine;
    QTemporaryDir m_dir;
    std::unique_ptr<TestDatabase> m_server;
    std::pair<QString, QString> m_login;
    bool m_ok = false;
};

QStringList names(const TDM &dm)
{
    QSqlQuery q(dm.ADOConnection());
    QStringList out;
    if (!q.exec("SELECT MedicNum || '=' || COALESCE(FIRSTNAME, '') FROM Medics ORDER BY MedicNum"))
        return {q.lastError().text()};
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

class tst_Concurrency : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void twoProgramsShareOneDatabase_data();
    void twoProgramsShareOneDatabase();
    void writersWaitForTheLock_data();
    void writersWaitForTheLock();
};

void tst_Concurrency::twoProgramsShareOneDatabase_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::newRow("SQLite") << Engine::SQLite;
    if (TestDatabase::postgresAvailable())
        QTest::newRow("PostgreSQL") << Engine::PostgreSQL;
}

void tst_Concurrency::twoProgramsShareOneDatabase()
{
    QFETCH(Engine, engine);
    SharedDatabase shared(engine);
    QVERIFY(shared.ok());
    TDM a, b;
    QVERIFY2(shared.open(a), qPrintable(a.openError()));
    QVERIFY2(shared.open(b), qPrintable(b.openError()));
    QVERIFY(a.execute("INSERT INTO Medics (MedicNum) VALUES ('1')"));
    QVERIFY(b.execute("INSERT INTO Medics (MedicNum) VALUES ('2')"));
    QCOMPARE(names(a), (QStringList{"1=", "2="}));

    // Each program changes its own row inside a write transaction; neither
    // change is lost. On the server both transactions are open at once.
    const bool overlap = engine == Engine::PostgreSQL;
    QVERIFY(a.execute(a.dialect().beginWrite()));
    QVERIFY(a.execute("UPDATE Medics SET FIRSTNAME = 'Ann' WHERE MedicNum = '1'"));
    if (!overlap)
        QVERIFY(a.execute("COMMIT"));
    QVERIFY(b.execute(b.dialect().beginWrite()));
    QVERIFY(b.execute("UPDATE Medics SET FIRSTNAME = 'Ben' WHERE MedicNum = '2'"));
    QVERIFY(b.execute("COMMIT"));
    if (overlap)
        QVERIFY(a.execute("COMMIT"));
    QCOMPARE(names(a), (QStringList{"1=Ann", "2=Ben"}));
    QCOMPARE(names(b), (QStringList{"1=Ann", "2=Ben"}));
}

void tst_Concurrency::writersWaitForTheLock_data()
{
    QTest::addColumn<bool>("transaction");
    QTest::newRow("single statement") << false;
    QTest::newRow("write transaction") << true;
}

void tst_Concurrency::writersWaitForTheLock()
{
    QFETCH(bool, transaction);
    SharedDatabase shared(Engine::SQLite);
    QVERIFY(shared.ok());
    TDM dm;
    QVERIFY2(shared.open(dm), qPrintable(dm.openError()));

    // The other program: its own connection on its own thread, holding the
    // write lock for 300 ms.
    std::promise<bool> locked;
    std::future<bool> isLocked = locked.get_future();
    const QString file = shared.file();
    std::thread other([&locked, file] {
        const QString name = QStringLiteral("other_program");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(file);
            QSqlQuery q(db);
            const bool ok = db.open() && q.exec("BEGIN IMMEDIATE")
                            && q.exec("INSERT INTO Medics (MedicNum, FIRSTNAME) VALUES ('1', 'Other')");
            locked.set_value(ok);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            q.exec("COMMIT");
        }
        QSqlDatabase::removeDatabase(name);
    });
    QVERIFY(isLocked.get());

    QElapsedTimer timer;
    timer.start();
    bool ok;
    if (transaction) {
        ok = dm.execute(dm.dialect().beginWrite())
             && dm.execute("INSERT INTO Medics (MedicNum, FIRSTNAME) VALUES ('2', 'Mine')") && dm.execute("COMMIT");
    } else {
        ok = dm.execute("INSERT INTO Medics (MedicNum, FIRSTNAME) VALUES ('2', 'Mine')");
    }
    const qint64 waited = timer.elapsed();
    other.join();
    QVERIFY2(ok, qPrintable(dm.lastProviderError().description));
    QVERIFY2(waited >= 200, qPrintable(QString::number(waited)));
    QCOMPARE(names(dm), (QStringList{"1=Other", "2=Mine"}));
}

QTEST_GUILESS_MAIN(tst_Concurrency)
#include "tst_concurrency.moc"

#include "core/data/Schema.h"
#include "core/data/SchemaBuilder.h"
#include "core/data/TDM.h"

#include "EngineTest.h"
#include "WorkgroupDatabase.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <QFile>

#include <future>
#include <latch>
#include <thread>

using Engine = TestDatabase::Engine;

namespace {

// Two running copies of the program share one database through one folder.
QString sharedKey()
{
    return QStringLiteral("tst-conc-%1").arg(QCoreApplication::applicationPid());
}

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

// One program starting: its own connection on its own thread, upgrading the
// database of tdb once `start` lets everyone go.
QStringList upgradeFromOtherProgram(const TestDatabase &tdb, const QString &name, std::latch &start)
{
    QStringList failures;
    {
        QSqlDatabase db;
        if (tdb.engine() == Engine::SQLite) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(tdb.location());
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        } else {
            db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(TestDatabase::pgSetting(QStringLiteral("host")));
            db.setPort(TestDatabase::pgSetting(QStringLiteral("port")).toInt());
            db.setUserName(TestDatabase::pgSetting(QStringLiteral("user")));
            db.setDatabaseName(tdb.location());
        }
        const bool opened = db.open();
        start.arrive_and_wait();
        failures = opened ? SchemaBuilder::upgrade(db) : QStringList{db.lastError().text()};
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return failures;
}

} // namespace

class TestConcurrency : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init() { SKIP_UNAVAILABLE_ENGINE(); }
    void twoProgramsShareOneDatabase();
    void writersWaitForTheLock_data();
    void writersWaitForTheLock();
    void twoProgramsUpgradeAtOnce();
};

void TestConcurrency::twoProgramsShareOneDatabase()
{
    const Engine engine = EngineTest::engine();
    WorkgroupDatabase shared(engine, sharedKey());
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

void TestConcurrency::writersWaitForTheLock_data()
{
    QTest::addColumn<bool>("transaction");
    QTest::newRow("single statement") << false;
    QTest::newRow("write transaction") << true;
}

void TestConcurrency::writersWaitForTheLock()
{
    QFETCH(bool, transaction);
    if (EngineTest::isPostgres())
        QSKIP("SQLite's file lock: the server takes row locks");
    WorkgroupDatabase shared(Engine::SQLite, sharedKey());
    QVERIFY(shared.ok());
    TDM dm;
    QVERIFY2(shared.open(dm), qPrintable(dm.openError()));

    // The other program: its own connection on its own thread, holding the
    // write lock for 300 ms.
    std::promise<bool> locked;
    std::future<bool> isLocked = locked.get_future();
    const QString file = shared.path("medic.mdb");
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

void TestConcurrency::twoProgramsUpgradeAtOnce()
{
    TestDatabase tdb(EngineTest::engine());
    QVERIFY(tdb.isOpen());
    QFile legacy(VANTREL_FIXTURES "/db/legacy_base.sql");
    QVERIFY(legacy.open(QIODevice::ReadOnly));
    QVERIFY(tdb.exec(QString::fromUtf8(legacy.readAll())));

    // Neither may trip over a column the other has just added.
    std::latch start(2);
    auto first = std::async(std::launch::async, [&] { return upgradeFromOtherProgram(tdb, "first", start); });
    auto second = std::async(std::launch::async, [&] { return upgradeFromOtherProgram(tdb, "second", start); });
    QCOMPARE(first.get(), QStringList());
    QCOMPARE(second.get(), QStringList());

    const Dialect &dialect = Dialect::forDatabase(tdb.db());
    for (const TableDef &t : Schema::tables()) {
        QStringList columns;
        QVERIFY(dialect.columnNames(tdb.db(), t.name, &columns, nullptr));
        QCOMPARE(columns.size(), t.columns.size());
    }
    QCOMPARE(SchemaBuilder::version(tdb.db()), Schema::currentVersion());
    QSqlQuery q(tdb.db());
    QVERIFY(q.exec("SELECT count(*) FROM " + Schema::versionTable().name) && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
}

QTEST_GUILESS_MAIN(TestConcurrency)
#include "tst_concurrency.moc"

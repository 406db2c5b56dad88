#include "core/data/TDM.h"

#include "WorkgroupDatabase.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <future>
#include <thread>

using Engine = TestDatabase::Engine;
Q_DECLARE_METATYPE(Engine)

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

void tst_Concurrency::writersWaitForTheLock_data()
{
    QTest::addColumn<bool>("transaction");
    QTest::newRow("single statement") << false;
    QTest::newRow("write transaction") << true;
}

void tst_Concurrency::writersWaitForTheLock()
{
    QFETCH(bool, transaction);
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

QTEST_GUILESS_MAIN(tst_Concurrency)
#include "tst_concurrency.moc"

#include "core/data/WriteTransaction.h"

#include "EngineTest.h"
#include "TestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <atomic>
#include <thread>

using Engine = TestDatabase::Engine;

namespace {

// Another connection on the database of tdb, as a second running copy has.
class OtherConnection
{
public:
    OtherConnection(const TestDatabase &tdb, const QString &suffix, int busyTimeoutMs = 100)
        : m_name(tdb.connectionName() + suffix)
    {
        QSqlDatabase db;
        if (tdb.engine() == Engine::SQLite) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
            db.setDatabaseName(tdb.location());
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
        } else {
            db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
            db.setHostName(TestDatabase::pgSetting(QStringLiteral("host")));
            db.setPort(TestDatabase::pgSetting(QStringLiteral("port")).toInt());
            db.setUserName(TestDatabase::pgSetting(QStringLiteral("user")));
            db.setDatabaseName(tdb.location());
        }
        db.open();
    }
    ~OtherConnection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

bool insert(const QSqlDatabase &db, int n)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO t (n) VALUES (?)"));
    q.addBindValue(n);
    return q.exec();
}

QList<int> rows(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    QList<int> out;
    if (!q.exec(QStringLiteral("SELECT n FROM t ORDER BY n")))
        return {-1};
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

} // namespace

class TestWriteTransaction : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init() { SKIP_UNAVAILABLE_ENGINE(); }
    void commitPersists();
    void destructionWithoutCommitRollsBack();
    void nestedBecomesSavepoint_data();
    void nestedBecomesSavepoint();
    void commitWaitsForNestedOnes();
    void commitAfterFailedStatement();
    void secondConnectionWaitsForTheWriteLock();
    void failureToBeginIsReported_data();
    void failureToBeginIsReported();

private:
    std::unique_ptr<TestDatabase> open(Engine engine);
};

std::unique_ptr<TestDatabase> TestWriteTransaction::open(Engine engine)
{
    auto tdb = std::make_unique<TestDatabase>(engine);
    if (tdb->isOpen())
        tdb->exec(QStringLiteral("CREATE TABLE t (n INTEGER PRIMARY KEY)"));
    return tdb;
}

void TestWriteTransaction::commitPersists()
{
    auto tdb = open(EngineTest::engine());
    QVERIFY(tdb->isOpen());
    OtherConnection other(*tdb, QStringLiteral("_other"));
    {
        WriteTransaction txn(tdb->db());
        QVERIFY2(txn.isActive(), qPrintable(txn.error().description));
        QVERIFY(!txn.isSavepoint());
        QCOMPARE(WriteTransaction::depth(tdb->connectionName()), 1);
        QVERIFY(insert(tdb->db(), 1));
        // Not there for anyone else before the commit.
        QCOMPARE(rows(other.db()), QList<int>());
        QVERIFY2(txn.commit(), qPrintable(txn.error().description));
        QVERIFY(!txn.isActive());
        QCOMPARE(WriteTransaction::depth(tdb->connectionName()), 0);
    }
    QCOMPARE(rows(other.db()), QList<int>{1});
    QCOMPARE(rows(tdb->db()), QList<int>{1});
}

void TestWriteTransaction::destructionWithoutCommitRollsBack()
{
    auto tdb = open(EngineTest::engine());
    QVERIFY(tdb->isOpen());
    {
        WriteTransaction txn(tdb->db());
        QVERIFY(txn.isActive());
        QVERIFY(insert(tdb->db(), 1));
        QCOMPARE(rows(tdb->db()), QList<int>{1});
    }
    QCOMPARE(rows(tdb->db()), QList<int>());
    QCOMPARE(WriteTransaction::depth(tdb->connectionName()), 0);
    // Nothing is left open: the next transaction begins at the outermost level.
    WriteTransaction next(tdb->db());
    QVERIFY(next.isActive());
    QVERIFY(!next.isSavepoint());
    QVERIFY(insert(tdb->db(), 2));
    QVERIFY(next.commit());
    QCOMPARE(rows(tdb->db()), QList<int>{2});
}

void TestWriteTransaction::nestedBecomesSavepoint_data()
{
    QTest::addColumn<bool>("innerFails"); // a statement inside the savepoint is refused
    QTest::addColumn<bool>("innerCommits");
    QTest::addColumn<bool>("outerCommits");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("inner undone, outer kept") << false << false << true << QList<int>{1, 3};
    QTest::newRow("inner failed and undone, outer kept") << true << false << true << QList<int>{1, 3};
    QTest::newRow("both kept") << false << true << true << QList<int>{1, 2, 3};
    QTest::newRow("inner kept, outer undone") << false << true << false << QList<int>{};
}

void TestWriteTransaction::nestedBecomesSavepoint()
{
    const Engine engine = EngineTest::engine();
    QFETCH(bool, innerFails);
    QFETCH(bool, innerCommits);
    QFETCH(bool, outerCommits);
    QFETCH(QList<int>, expected);
    auto tdb = open(engine);
    QVERIFY(tdb->isOpen());
    // Its own transactions are not nested in this connection's.
    TestDatabase elsewhere(engine);
    {
        WriteTransaction outer(tdb->db());
        QVERIFY(outer.isActive());
        QVERIFY(insert(tdb->db(), 1));
        {
            WriteTransaction inner(tdb->db());
            QVERIFY2(inner.isActive(), qPrintable(inner.error().description));
            QVERIFY(inner.isSavepoint());
            QCOMPARE(WriteTransaction::depth(tdb->connectionName()), 2);
            WriteTransaction unrelated(elsewhere.db());
            QVERIFY(unrelated.isActive());
            QVERIFY(!unrelated.isSavepoint());
            QVERIFY(insert(tdb->db(), 2));
            if (innerFails)
                QVERIFY(!insert(tdb->db(), 2));
            if (innerCommits)
                QVERIFY2(inner.commit(), qPrintable(inner.error().description));
        }
        QCOMPARE(WriteTransaction::depth(tdb->connectionName()), 1);
        QVERIFY2(insert(tdb->db(), 3), "the outer transaction goes on after its savepoint ended");
        if (outerCommits)
            QVERIFY2(outer.commit(), qPrintable(outer.error().description));
    }
    QCOMPARE(rows(tdb->db()), expected);
}

void TestWriteTransaction::commitWaitsForNestedOnes()
{
    auto tdb = open(EngineTest::engine());
    QVERIFY(tdb->isOpen());
    WriteTransaction outer(tdb->db());
    QVERIFY(insert(tdb->db(), 1));
    {
        WriteTransaction inner(tdb->db());
        QVERIFY(insert(tdb->db(), 2));
        QVERIFY(!outer.commit());
        QVERIFY(outer.error().description.contains("still open"));
        QVERIFY(outer.isActive());
        QVERIFY(inner.commit());
    }
    QVERIFY(outer.commit());
    QCOMPARE(rows(tdb->db()), (QList<int>{1, 2}));
}

void TestWriteTransaction::commitAfterFailedStatement()
{
    // SQLite undoes only the refused statement; PostgreSQL voids the whole
    // transaction, and must not report it as saved.
    const bool committed = !EngineTest::isPostgres();
    const QList<int> expected = committed ? QList<int>{1} : QList<int>{};
    auto tdb = open(EngineTest::engine());
    QVERIFY(tdb->isOpen());
    {
        WriteTransaction txn(tdb->db());
        QVERIFY(insert(tdb->db(), 1));
        QVERIFY(!insert(tdb->db(), 1));
        QCOMPARE(txn.commit(), committed);
        QVERIFY(!txn.isActive());
        QCOMPARE(txn.error().isValid(), !committed);
    }
    QCOMPARE(WriteTransaction::depth(tdb->connectionName()), 0);
    QCOMPARE(rows(tdb->db()), expected);
    QVERIFY(insert(tdb->db(), 5));
}

void TestWriteTransaction::secondConnectionWaitsForTheWriteLock()
{
    if (EngineTest::isPostgres())
        QSKIP("SQLite's file lock: the server takes row locks");
    auto tdb = open(Engine::SQLite);
    QVERIFY(tdb->isOpen());
    OtherConnection impatient(*tdb, QStringLiteral("_impatient"), 100);

    auto holder = std::make_unique<WriteTransaction>(tdb->db());
    QVERIFY(holder->isActive());
    QVERIFY(insert(tdb->db(), 1));
    {
        WriteTransaction refused(impatient.db());
        QVERIFY(!refused.isActive());
        QVERIFY2(refused.error().description.contains("locked"), qPrintable(refused.error().description));
        QCOMPARE(WriteTransaction::depth(impatient.db().connectionName()), 0);
    }
    // Reading goes on while the lock is held, without the uncommitted row.
    QCOMPARE(rows(impatient.db()), QList<int>());

    // A copy that waits long enough gets the lock once the holder commits.
    std::atomic<bool> begun{false}, done{false};
    QList<int> seen;
    QString why;
    const QString name = tdb->connectionName() + QStringLiteral("_patient");
    std::thread patient([&] {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(tdb->location());
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
            if (db.open()) {
                WriteTransaction txn(db);
                begun = txn.isActive();
                why = txn.error().description;
                if (begun) {
                    seen = rows(db);
                    insert(db, 2);
                    begun = txn.commit();
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        done = true;
    });
    // Busy while held: still waiting after a while.
    QTest::qWait(300);
    const bool waited = !done;
    QVERIFY(holder->commit());
    holder.reset();
    patient.join();
    QVERIFY(waited);
    QVERIFY2(begun, qPrintable(why));
    QCOMPARE(seen, QList<int>{1});
    QCOMPARE(rows(tdb->db()), (QList<int>{1, 2}));
}

void TestWriteTransaction::failureToBeginIsReported_data()
{
    QTest::addColumn<bool>("closed"); // else another connection holds the write lock (SQLite)
    QTest::newRow("locked") << false;
    QTest::newRow("closed") << true;
}

void TestWriteTransaction::failureToBeginIsReported()
{
    QFETCH(bool, closed);
    if (!closed && EngineTest::isPostgres())
        QSKIP("SQLite's file lock: PostgreSQL begins while another connection writes");
    auto tdb = open(EngineTest::engine());
    QVERIFY(tdb->isOpen());
    OtherConnection other(*tdb, QStringLiteral("_other"), 100);
    std::unique_ptr<WriteTransaction> holder;
    if (closed) {
        other.db().close();
    } else {
        holder = std::make_unique<WriteTransaction>(tdb->db());
        QVERIFY(holder->isActive());
    }
    WriteTransaction txn(other.db());
    QVERIFY(!txn.isActive());
    QVERIFY(txn.error().isValid());
    QVERIFY(!txn.error().description.isEmpty());
    QVERIFY(!txn.commit());
    QCOMPARE(WriteTransaction::depth(other.db().connectionName()), 0);
}

QTEST_GUILESS_MAIN(TestWriteTransaction)
#include "tst_writetransaction.moc"

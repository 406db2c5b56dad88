#include "core/data/Schema.h"
#include "core/data/SchemaBuilder.h"
#include "core/data/ServerAccount.h"
#include "core/data/TDM.h"
#include "core/settings/TIniParams.h"

#include "EngineTest.h"
#include "WorkgroupDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// What the program's login may do on a server: rows, never the tables.
namespace {

const char *const serverOnly = "Server logins and rights";

QString roleKey(const char *what)
{
    return QStringLiteral("tst-rights-%1-%2").arg(what).arg(QCoreApplication::applicationPid());
}

QStringList owners(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.exec("SELECT DISTINCT tableowner FROM pg_tables WHERE schemaname = current_schema() ORDER BY 1");
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QString currentUser(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    return q.exec("SELECT current_user") && q.next() ? q.value(0).toString() : QString();
}

// The statement is refused for lack of rights.
bool refused(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    return !q.exec(sql) && q.lastError().nativeErrorCode() == QLatin1String("42501");
}

} // namespace

class TestServerRights : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init()
    {
        SKIP_UNAVAILABLE_ENGINE();
        if (!EngineTest::isPostgres())
            QSKIP(serverOnly);
    }
    void shippedKeyRefused();
    void newKeysAreRandom();
    void programLoginChangesRowsOnly_data();
    void programLoginChangesRowsOnly();
    void programLoginWorks();
    void serverKeyInWorkgroupFileWins();
    void oldServerStillOpens();
    void upgradeIsTheAdministrators();
};

void TestServerRights::shippedKeyRefused()
{
    const auto shipped = TDM::workgroupLogin(TIniParams::defaultWorkgroupKey());
    QCOMPARE(shipped.first, QStringLiteral("1a0060ba90"));
    QVERIFY(ServerAccount::isShippedKey(TIniParams::defaultWorkgroupKey()));
    QVERIFY(ServerAccount::isShippedRole(shipped.first));
    TestDatabase tdb(TestDatabase::Engine::PostgreSQL);
    QString error;
    QVERIFY(!TDM::createServerSchema(tdb.db(), shipped.first, &error));
    QVERIFY2(error.contains("every package ships"), qPrintable(error));
    // Nothing was made.
    QStringList tables;
    QVERIFY(Dialect::forDatabase(tdb.db()).tableNames(tdb.db(), &tables, nullptr));
    QCOMPARE(tables, QStringList());
}

void TestServerRights::newKeysAreRandom()
{
    const QString a = ServerAccount::newKey();
    const QString b = ServerAccount::newKey();
    QCOMPARE(a.size(), 43); // 32 bytes, base64url without padding
    QVERIFY(a != b);
    QVERIFY(QRegularExpression("^[A-Za-z0-9_-]+$").match(a).hasMatch());
    QCOMPARE(QByteArray::fromBase64(a.toLatin1(), QByteArray::Base64UrlEncoding).size(), 32);
}

void TestServerRights::programLoginChangesRowsOnly_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("drop a table") << "DROP TABLE MedicXCert";
    QTest::newRow("drop the work table") << "DROP TABLE output_source";
    QTest::newRow("alter a table") << "ALTER TABLE Medics ADD COLUMN Planted integer";
    QTest::newRow("drop a column") << "ALTER TABLE Medics DROP COLUMN SSN4";
    QTest::newRow("create a table") << "CREATE TABLE planted (x integer)";
    QTest::newRow("truncate") << "TRUNCATE Medics CASCADE";
    QTest::newRow("take the table") << "ALTER TABLE Medics OWNER TO CURRENT_USER";
    QTest::newRow("another schema") << "SELECT * FROM vantrel_other.secret";
}

void TestServerRights::programLoginChangesRowsOnly()
{
    QFETCH(QString, sql);
    const WorkgroupDatabase folder(TestDatabase::Engine::PostgreSQL, roleKey("rows"));
    QVERIFY(folder.ok());
    const QSqlDatabase admin = folder.server()->db();
    QVERIFY(QSqlQuery(admin).exec("CREATE SCHEMA vantrel_other"));
    QVERIFY(QSqlQuery(admin).exec("CREATE TABLE vantrel_other.secret (x integer)"));
    QVERIFY(QSqlQuery(admin).exec("GRANT USAGE ON SCHEMA vantrel_other TO PUBLIC"));
    QCOMPARE(owners(admin), QStringList{currentUser(admin)});

    TDM dm;
    QVERIFY2(folder.open(dm), qPrintable(dm.openError()));
    QCOMPARE(currentUser(dm.ADOConnection()), folder.user());
    QVERIFY(QSqlQuery(dm.ADOConnection()).exec("BEGIN"));
    QVERIFY(refused(dm.ADOConnection(), sql));
    QVERIFY(QSqlQuery(dm.ADOConnection()).exec("ROLLBACK"));
    QCOMPARE(owners(admin), QStringList{currentUser(admin)});
}

void TestServerRights::programLoginWorks()
{
    const WorkgroupDatabase folder(TestDatabase::Engine::PostgreSQL, roleKey("works"));
    QVERIFY(folder.ok());
    TDM dm;
    QVERIFY2(folder.open(dm), qPrintable(dm.openError()));
    QCOMPARE(dm.upgrade(), QStringList());
    // A save of each kind, a counter's sequence, the work table's lock and a
    // temporary table as the reminder fill makes them.
    QVERIFY(dm.execute("INSERT INTO Medics (MedicNum, LastName) VALUES (:n, 'Reyes')", {{"n", "R1"}}));
    QVERIFY(dm.execute("UPDATE Medics SET FirstName = 'Ana' WHERE MedicNum = 'R1'"));
    QVERIFY2(dm.execute("INSERT INTO Certs (CertName, CertFull, RenewalCycle) VALUES ('CPR', 'CPR', 24)"),
             qPrintable(dm.lastProviderError().description));
    QVERIFY(dm.execute("DELETE FROM Medics WHERE MedicNum = 'R1'"));
    QSqlQuery q(dm.ADOConnection());
    QVERIFY(q.exec("BEGIN"));
    QVERIFY2(q.exec(dm.dialect().lockTableSql("output_source")), qPrintable(q.lastError().text()));
    QVERIFY(q.exec("DELETE FROM output_source"));
    QVERIFY2(q.exec("CREATE TEMP TABLE fill_rows AS SELECT * FROM output_source WHERE 1 = 0"),
             qPrintable(q.lastError().text()));
    QVERIFY(q.exec("COMMIT"));
}

void TestServerRights::serverKeyInWorkgroupFileWins()
{
    // The key in [Server] names the login whatever medics.ini holds.
    const QString key = roleKey("mdw");
    const ServerRole role(key);
    TestDatabase tdb(TestDatabase::Engine::PostgreSQL);
    QString error;
    QVERIFY2(TDM::createServerSchema(tdb.db(), role.user(), &error), qPrintable(error));
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("medic.mdw"), TestDatabase::serverWorkgroup(tdb.location(), key).toUtf8()));
    const auto shipped = TDM::workgroupLogin(TIniParams::defaultWorkgroupKey());
    TDM dm;
    QVERIFY2(dm.open(shipped.first, shipped.second, dir.path()), qPrintable(dm.openError()));
    QCOMPARE(currentUser(dm.ADOConnection()), role.user());
}

void TestServerRights::oldServerStillOpens()
{
    // As earlier versions made it: the program's login owns every table.
    const QString key = roleKey("old");
    const ServerRole role(key);
    TestDatabase tdb(TestDatabase::Engine::PostgreSQL);
    const QSqlDatabase admin = tdb.db();
    QString error;
    QVERIFY2(TDM::createServerSchema(admin, QString(), &error), qPrintable(error));
    QSqlQuery q(admin);
    QVERIFY(q.exec("SELECT tablename FROM pg_tables WHERE schemaname = current_schema()"));
    QStringList tables;
    while (q.next())
        tables << q.value(0).toString();
    for (const QString &table : std::as_const(tables))
        QVERIFY(QSqlQuery(admin).exec(QString("ALTER TABLE %1 OWNER TO \"%2\"").arg(table, role.user())));
    QVERIFY(q.exec("UPDATE SchemaVersion SET Version = 12"));
    QCOMPARE(owners(admin), QStringList{role.user()});

    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("medic.mdw"), TestDatabase::serverWorkgroup(tdb.location()).toUtf8()));
    {
        TDM dm;
        QVERIFY2(dm.open(role.user(), role.password(), dir.path()), qPrintable(dm.openError()));
        // It may not add the tables of later versions: the administrator upgrades.
        const QStringList failures = dm.upgrade();
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures.first().contains("vantrel-sample --upgrade"), qPrintable(failures.first()));
        QCOMPARE(SchemaBuilder::version(dm.ADOConnection()), 12);
        QVERIFY(dm.execute("INSERT INTO Medics (MedicNum) VALUES ('O1')"));
    }
    // The administrator takes the tables; the login keeps its rows.
    QStringList former;
    QVERIFY2(ServerAccount::takeTables(admin, &former, &error), qPrintable(error));
    QCOMPARE(former, QStringList{role.user()});
    QCOMPARE(owners(admin), QStringList{currentUser(admin)});
    TDM dm;
    QVERIFY2(dm.open(role.user(), role.password(), dir.path()), qPrintable(dm.openError()));
    QVERIFY(dm.execute("UPDATE Medics SET LastName = 'Okafor' WHERE MedicNum = 'O1'"));
    QVERIFY(refused(dm.ADOConnection(), "DROP TABLE Medics CASCADE"));
}

void TestServerRights::upgradeIsTheAdministrators()
{
    const WorkgroupDatabase folder(TestDatabase::Engine::PostgreSQL, roleKey("upgrade"));
    QVERIFY(folder.ok());
    const QSqlDatabase admin = folder.server()->db();
    // A column a later version adds, and a table a later step adds.
    QVERIFY(QSqlQuery(admin).exec("ALTER TABLE Medics DROP COLUMN InitialCertDate"));
    QVERIFY(QSqlQuery(admin).exec("DROP TABLE ReminderLog"));
    QVERIFY(QSqlQuery(admin).exec("UPDATE SchemaVersion SET Version = 11"));
    {
        TDM dm;
        QVERIFY2(folder.open(dm), qPrintable(dm.openError()));
        const QStringList failures = dm.upgrade();
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures.first().contains("administrator") && failures.first().contains("vantrel-sample --upgrade"),
                 qPrintable(failures.first()));
    }
    // Run by the owner, then the one grant: the new table is the login's too.
    QCOMPARE(SchemaBuilder::upgrade(admin), QStringList());
    QStringList roles;
    QString error;
    QVERIFY2(ServerAccount::programRoles(admin, &roles, &error), qPrintable(error));
    QCOMPARE(roles, QStringList{folder.user()});
    QVERIFY2(ServerAccount::grantProgramRights(admin, folder.user(), &error), qPrintable(error));
    TDM dm;
    QVERIFY2(folder.open(dm), qPrintable(dm.openError()));
    QCOMPARE(dm.upgrade(), QStringList());
    QVERIFY(dm.execute("UPDATE Medics SET InitialCertDate = NULL"));
    QVERIFY2(dm.execute("DELETE FROM ReminderLog"), qPrintable(dm.lastProviderError().description));
    QVERIFY(refused(dm.ADOConnection(), "DROP TABLE ReminderLog"));
}

QTEST_GUILESS_MAIN(TestServerRights)
#include "tst_serverrights.moc"

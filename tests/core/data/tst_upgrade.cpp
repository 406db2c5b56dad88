#include "core/data/Dialect.h"
#include "core/data/Schema.h"
#include "core/data/SchemaBuilder.h"

#include "EngineTest.h"
#include "TestDatabase.h"

#include <QFile>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

using Engine = TestDatabase::Engine;

namespace {

QString fixture(const QString &name)
{
    QFile file(QStringLiteral(VANTREL_FIXTURES "/db/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QStringList columnsOf(const QSqlDatabase &db, const QString &table)
{
    QStringList names;
    Dialect::forDatabase(db).columnNames(db, table, &names, nullptr);
    for (QString &n : names)
        n = n.toLower();
    names.sort();
    return names;
}

QStringList schemaColumnsOf(const QString &table)
{
    QStringList names;
    for (const ColumnDef &c : Schema::table(table)->columns)
        names << c.name.toLower();
    names.sort();
    return names;
}

QString value(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return QStringLiteral("error: ") + q.lastError().text();
    return q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString();
}

// Every table and column of the definition is there.
void verifyCurrent(const QSqlDatabase &db)
{
    for (const TableDef &t : Schema::tables())
        QCOMPARE(columnsOf(db, t.name), schemaColumnsOf(t.name));
}

// A connection that can read the database but not change it.
class ReadOnlyAccess
{
public:
    explicit ReadOnlyAccess(TestDatabase &tdb) : m_tdb(tdb)
    {
        if (tdb.engine() == Engine::SQLite) {
            m_name = tdb.connectionName() + QStringLiteral("_ro");
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
            db.setDatabaseName(tdb.location());
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            db.open();
        } else {
            QSqlQuery(tdb.db()).exec(QStringLiteral("SET default_transaction_read_only = on"));
        }
    }
    ~ReadOnlyAccess()
    {
        if (m_name.isEmpty()) {
            QSqlQuery(m_tdb.db()).exec(QStringLiteral("SET default_transaction_read_only = off"));
            return;
        }
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return m_name.isEmpty() ? m_tdb.db() : QSqlDatabase::database(m_name, false); }

private:
    TestDatabase &m_tdb;
    QString m_name;
};

} // namespace

class TestUpgrade : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init() { SKIP_UNAVAILABLE_ENGINE(); }
    void legacyDatabaseGainsEverything_data();
    void legacyDatabaseGainsEverything();
    void currentDatabaseIsOnlyRead();
    void failuresAreReturnedNotSwallowed();
    void oneFailedStepDoesNotStopTheOthers();
    void lockedFileIsReported();
};

void TestUpgrade::legacyDatabaseGainsEverything_data()
{
    QTest::addColumn<QString>("upgraded"); // fixture run after the base schema, if any
    QTest::addColumn<QString>("ssn4");
    QTest::addColumn<QString>("certNum");
    QTest::addColumn<QString>("categories");
    QTest::newRow("base schema only") << ""
                                      << "<null>"
                                      << "<null>"
                                      << "0";
    QTest::newRow("some upgraded columns") << "legacy_partial.sql"
                                           << "4321"
                                           << "C-77"
                                           << "1";
    // Every statement of the old program already ran; only the version is new.
    QTest::newRow("current, no version yet") << "legacy_current.sql"
                                             << "9876"
                                             << "C-12"
                                             << "2";
}

void TestUpgrade::legacyDatabaseGainsEverything()
{
    QFETCH(QString, upgraded);
    QFETCH(QString, ssn4);
    QFETCH(QString, certNum);
    QFETCH(QString, categories);
    TestDatabase tdb(EngineTest::engine());
    QVERIFY(tdb.exec(fixture("legacy_base.sql")));
    if (!upgraded.isEmpty())
        QVERIFY(tdb.exec(fixture(upgraded)));
    const QSqlDatabase db = tdb.db();
    QCOMPARE(SchemaBuilder::version(db), 0);
    QMap<QString, QStringList> before;
    for (const TableDef &t : Schema::tables())
        before.insert(t.name, columnsOf(db, t.name));

    QCOMPARE(SchemaBuilder::upgrade(db), QStringList());
    verifyCurrent(db);
    QCOMPARE(SchemaBuilder::version(db), Schema::currentVersion());
    // Exactly the missing columns were added.
    for (const TableDef &t : Schema::tables()) {
        if (before.value(t.name).isEmpty())
            continue;
        QStringList added = columnsOf(db, t.name);
        for (const QString &c : before.value(t.name))
            QVERIFY(added.removeOne(c));
        for (const QString &c : std::as_const(added))
            QVERIFY2(Schema::column(t.name, c)->addedInStep > 0, qPrintable(t.name + "." + c));
        if (upgraded == "legacy_current.sql")
            QCOMPARE(added, QStringList());
    }

    // The data is still there, and what was already upgraded kept its values.
    QCOMPARE(value(db, "SELECT LASTNAME FROM Medics WHERE MedicNum = '1001'"), QString("Okafor"));
    QCOMPARE(value(db, "SELECT count(*) FROM MedicXCert"), QString("1"));
    QCOMPARE(value(db, "SELECT SSN4 FROM Medics"), ssn4);
    QCOMPARE(value(db, "SELECT CertNum FROM MedicXCert"), certNum);
    QCOMPARE(value(db, "SELECT count(*) FROM Categories"), categories);
    if (upgraded == "legacy_current.sql") {
        QCOMPARE(value(db, "SELECT Notes FROM Medics"), QString("{\\rtf1 kept}"));
        QCOMPARE(value(db, "SELECT count(*) FROM MedicCEUs"), QString("1"));
    }

    // The tables the upgrade created number their rows and work together.
    QSqlQuery q(db);
    if (upgraded != "legacy_current.sql") {
        QVERIFY2(q.exec("INSERT INTO Classes (CategoryID, ClassTitle, ClassHours) VALUES (NULL, 'Trauma', 3)"),
                 qPrintable(q.lastError().text()));
        QVERIFY2(q.exec("INSERT INTO MedicCEUs (MedicNum, ClassID, Hours) VALUES ('1001', 1, 3)"),
                 qPrintable(q.lastError().text()));
    }
    QVERIFY(q.exec("UPDATE Medics SET Notes = '{\\rtf1 note}', LastStateRecertDate = '2023-01-05 00:00:00'"));
    const int ceus = value(db, "SELECT count(*) FROM MedicCEUs").toInt();
    if (upgraded.isEmpty()) {
        // What the upgrade adds keeps the lengths and relationships of a new database.
        QVERIFY(!q.exec("UPDATE Medics SET SSN4 = '12345'"));
        QVERIFY(!q.exec("UPDATE MedicXCert SET CertNum = '" + QString(51, 'c') + "'"));
        QVERIFY(!q.exec("INSERT INTO Classes (ClassTitle) VALUES ('" + QString(256, 't') + "')"));
        QVERIFY(!q.exec("INSERT INTO MedicCEUs (MedicNum, Hours) VALUES ('no such medic', 1)"));
        QVERIFY2(q.exec("DELETE FROM Medics WHERE MedicNum = '1001'"), qPrintable(q.lastError().text()));
        QCOMPARE(value(db, "SELECT count(*) FROM MedicCEUs"), QString("0"));
        QVERIFY(q.exec("INSERT INTO Medics (MedicNum) VALUES ('1001')"));
    }

    // The next start finds nothing to do.
    QCOMPARE(SchemaBuilder::upgrade(db), QStringList());
    verifyCurrent(db);
    QCOMPARE(value(db, "SELECT count(*) FROM MedicCEUs").toInt(), upgraded.isEmpty() ? 0 : ceus);
}

void TestUpgrade::currentDatabaseIsOnlyRead()
{
    TestDatabase tdb(EngineTest::engine());
    QString error;
    QVERIFY2(SchemaBuilder::create(tdb.db(), &error), qPrintable(error));
    ReadOnlyAccess readOnly(tdb);
    QCOMPARE(SchemaBuilder::upgrade(readOnly.db()), QStringList());
    QCOMPARE(SchemaBuilder::version(readOnly.db()), Schema::currentVersion());
}

void TestUpgrade::failuresAreReturnedNotSwallowed()
{
    TestDatabase tdb(EngineTest::engine());
    QVERIFY(tdb.exec(fixture("legacy_base.sql")));
    QStringList failures;
    {
        ReadOnlyAccess readOnly(tdb);
        failures = SchemaBuilder::upgrade(readOnly.db());
    }
    QVERIFY(!failures.isEmpty());
    QVERIFY2(failures.join('\n').contains("read", Qt::CaseInsensitive), qPrintable(failures.join('\n')));
    // Nothing changed; a later start with write access does it all.
    QCOMPARE(columnsOf(tdb.db(), "Medics").size(), 15);
    QCOMPARE(SchemaBuilder::version(tdb.db()), 0);
    QCOMPARE(SchemaBuilder::upgrade(tdb.db()), QStringList());
    verifyCurrent(tdb.db());
}

void TestUpgrade::oneFailedStepDoesNotStopTheOthers()
{
    TestDatabase tdb(EngineTest::engine());
    QVERIFY(tdb.exec(fixture("legacy_base.sql")));
    // A view in the way of a table the upgrade has to create.
    QVERIFY(tdb.exec("DROP TABLE output_source;\nCREATE VIEW output_source AS SELECT MedicNum FROM Medics"));
    const QStringList failures = SchemaBuilder::upgrade(tdb.db());
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures.first().contains("output_source"), qPrintable(failures.first()));
    QCOMPARE(columnsOf(tdb.db(), "Medics"), schemaColumnsOf("Medics"));
    QCOMPARE(columnsOf(tdb.db(), "MedicCEUs"), schemaColumnsOf("MedicCEUs"));
    // Not recorded as current, so the next start tries again.
    QCOMPARE(SchemaBuilder::version(tdb.db()), 0);
    QCOMPARE(SchemaBuilder::upgrade(tdb.db()).size(), 1);
}

void TestUpgrade::lockedFileIsReported()
{
    if (EngineTest::isPostgres())
        QSKIP("SQLite's file lock: the server takes row locks");
    TestDatabase tdb(Engine::SQLite);
    QVERIFY(tdb.exec(fixture("legacy_base.sql")));
    // Another program holds the write lock longer than this one waits.
    QVERIFY(tdb.exec("BEGIN IMMEDIATE"));
    const QString name = tdb.connectionName() + QStringLiteral("_upgrade");
    QStringList failures;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(tdb.location());
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=200"));
        QVERIFY(db.open());
        failures = SchemaBuilder::upgrade(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    QVERIFY(tdb.exec("ROLLBACK"));
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures.first().contains("locked"), qPrintable(failures.first()));
    QCOMPARE(columnsOf(tdb.db(), "Medics").size(), 15);
    QCOMPARE(SchemaBuilder::version(tdb.db()), 0);
    QCOMPARE(SchemaBuilder::upgrade(tdb.db()), QStringList());
    verifyCurrent(tdb.db());
}

QTEST_GUILESS_MAIN(TestUpgrade)
#include "tst_upgrade.moc"

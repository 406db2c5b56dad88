#include "core/data/Dialect.h"
#include "core/data/Schema.h"
#include "core/data/SchemaBuilder.h"

#include "TestDatabase.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

using Engine = TestDatabase::Engine;
Q_DECLARE_METATYPE(Engine)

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

class tst_Upgrade : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void legacyDatabaseGainsEverything_data();
    void legacyDatabaseGainsEverything();
    void currentDatabaseIsOnlyRead_data();
    void currentDatabaseIsOnlyRead();
    void failuresAreReturnedNotSwallowed_data();
    void failuresAreReturnedNotSwallowed();
    void oneFailedStepDoesNotStopTheOthers_data();
    void oneFailedStepDoesNotStopTheOthers();

private:
    void addEngineRows();
};

void tst_Upgrade::addEngineRows()
{
    QTest::addColumn<Engine>("engine");
    QTest::newRow("SQLite") << Engine::SQLite;
    if (TestDatabase::postgresAvailable())
        QTest::newRow("PostgreSQL") << Engine::PostgreSQL;
}

void tst_Upgrade::legacyDatabaseGainsEverything_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<bool>("partial");
    QList<Engine> list{Engine::SQLite};
    if (TestDatabase::postgresAvailable())
        list << Engine::PostgreSQL;
    for (Engine e : list) {
        QTest::newRow(qPrintable(TestDatabase::engineName(e) + " base schema only")) << e << false;
        QTest::newRow(qPrintable(TestDatabase::engineName(e) + " some upgraded columns")) << e << true;
    }
}

void tst_Upgrade::legacyDatabaseGainsEverything()
{
    QFETCH(Engine, engine);
    QFETCH(bool, partial);
    TestDatabase tdb(engine);
    QVERIFY(tdb.exec(fixture("legacy_base.sql")));
    if (partial)
        QVERIFY(tdb.exec(fixture("legacy_partial.sql")));
    const QSqlDatabase db = tdb.db();
    QCOMPARE(SchemaBuilder::version(db), 0);

    QCOMPARE(SchemaBuilder::upgrade(db), QStringList());
    verifyCurrent(db);
    QCOMPARE(SchemaBuilder::version(db), Schema::currentVersion());

    // The data is still there, and what was already upgraded kept its values.
    QCOMPARE(value(db, "SELECT LASTNAME FROM Medics WHERE MedicNum = '1001'"), QString("Okafor"));
    QCOMPARE(value(db, "SELECT count(*) FROM MedicXCert"), QString("1"));
    QCOMPARE(value(db, "SELECT SSN4 FROM Medics"), partial ? QString("4321") : QString("<null>"));
    QCOMPARE(value(db, "SELECT CertNum FROM MedicXCert"), partial ? QString("C-77") : QString("<null>"));
    QCOMPARE(value(db, "SELECT count(*) FROM Categories"), partial ? QString("1") : QString("0"));

    // The new tables work together.
    QSqlQuery q(db);
    QVERIFY2(q.exec("INSERT INTO Classes (CategoryID, ClassTitle, ClassHours) VALUES (NULL, 'Trauma', 3)"),
             qPrintable(q.lastError().text()));
    QVERIFY2(q.exec("INSERT INTO MedicCEUs (MedicNum, ClassID, Hours) VALUES ('1001', 1, 3)"),
             qPrintable(q.lastError().text()));
    QVERIFY(q.exec("UPDATE Medics SET Notes = '{\\rtf1 note}', LastStateRecertDate = '2023-01-05 00:00:00'"));

    // The next start finds nothing to do.
    QCOMPARE(SchemaBuilder::upgrade(db), QStringList());
    verifyCurrent(db);
    QCOMPARE(value(db, "SELECT count(*) FROM MedicCEUs"), QString("1"));
}

void tst_Upgrade::currentDatabaseIsOnlyRead_data()
{
    addEngineRows();
}

void tst_Upgrade::currentDatabaseIsOnlyRead()
{
    QFETCH(Engine, engine);
    TestDatabase tdb(engine);
    QString error;
    QVERIFY2(SchemaBuilder::create(tdb.db(), &error), qPrintable(error));
    ReadOnlyAccess readOnly(tdb);
    QCOMPARE(SchemaBuilder::upgrade(readOnly.db()), QStringList());
    QCOMPARE(SchemaBuilder::version(readOnly.db()), Schema::currentVersion());
}

void tst_Upgrade::failuresAreReturnedNotSwallowed_data()
{
    addEngineRows();
}

void tst_Upgrade::failuresAreReturnedNotSwallowed()
{
    QFETCH(Engine, engine);
    TestDatabase tdb(engine);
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

void tst_Upgrade::oneFailedStepDoesNotStopTheOthers_data()
{
    addEngineRows();
}

void tst_Upgrade::oneFailedStepDoesNotStopTheOthers()
{
    QFETCH(Engine, engine);
    TestDatabase tdb(engine);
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

QTEST_GUILESS_MAIN(tst_Upgrade)
#include "tst_upgrade.moc"

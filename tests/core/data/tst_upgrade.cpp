#include "core/data/Dialect.h"
#include "core/data/Schema.h"
#include "core/data/SchemaBuilder.h"
#include "core/data/UpgradeStep.h"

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

// Rows per table of the definition.
QMap<QString, QString> rowCounts(const QSqlDatabase &db)
{
    QMap<QString, QString> counts;
    for (const TableDef &t : Schema::tables())
        counts.insert(t.name, value(db, "SELECT count(*) FROM " + t.name));
    return counts;
}

// What the engine holds as the definition of the tables, to see that a
// second upgrade changes nothing.
QString schemaText(const QSqlDatabase &db)
{
    const bool sqlite = db.driverName() == "QSQLITE";
    QSqlQuery q(db);
    q.exec(sqlite ? "SELECT type || ' ' || name || ': ' || COALESCE(sql, '') FROM sqlite_master ORDER BY type, name"
                  : "SELECT conrelid::regclass::text || ' ' || pg_get_constraintdef(oid) FROM pg_constraint "
                    "WHERE connamespace = current_schema()::regnamespace ORDER BY 1");
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    QSqlQuery c(db);
    c.exec(sqlite ? "SELECT '' WHERE 0"
                  : "SELECT table_name || '.' || column_name || ' ' || udt_name || ' ' || is_nullable || ' ' || "
                    "is_identity FROM information_schema.columns WHERE table_schema = current_schema() ORDER BY 1");
    while (c.next())
        out << c.value(0).toString();
    return out.join('\n');
}

// The number the next row of a counter table gets.
QString nextNumber(const QSqlDatabase &db, const QString &table, const QString &insertSql, const QString &key)
{
    QSqlQuery q(db);
    if (!q.exec(insertSql))
        return QStringLiteral("error: ") + q.lastError().text();
    return value(db, QStringLiteral("SELECT max(%1) FROM %2").arg(key, table));
}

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
    void legacyDatabaseGainsTheRulesOfANewOne_data();
    void legacyDatabaseGainsTheRulesOfANewOne();
    void danglingLinksAreKeptAside();
    void overlongTextsAreKeptAside();
    void rebuildKeepsWhatTheTableHad();
    void failedStepIsUndoneAndStops();
    void reminderLogArrivesWithItsStep_data();
    void reminderLogArrivesWithItsStep();
    void documentsArriveWithTheirStep();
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

void TestUpgrade::legacyDatabaseGainsTheRulesOfANewOne_data()
{
    QTest::addColumn<QString>("upgraded"); // fixture run after the base schema, if any
    QTest::addColumn<QString>("nextCategory");
    QTest::newRow("base schema only") << ""
                                      << "1";
    QTest::newRow("some upgraded columns") << "legacy_partial.sql"
                                           << "2";
    QTest::newRow("current, no version yet") << "legacy_current.sql"
                                             << "3";
}

void TestUpgrade::legacyDatabaseGainsTheRulesOfANewOne()
{
    const Engine engine = EngineTest::engine();
    QFETCH(QString, upgraded);
    QFETCH(QString, nextCategory);
    TestDatabase tdb(engine);
    QVERIFY(tdb.exec(fixture("legacy_base.sql")));
    if (!upgraded.isEmpty())
        QVERIFY(tdb.exec(fixture(upgraded)));
    QVERIFY(tdb.exec("INSERT INTO Certs (CertID, CertName, CertFull, RenewalCycle, Required) "
                     "VALUES (7, 'ACLS', 'Advanced cardiac life support', 2, FALSE);\n"
                     "INSERT INTO Sites (SiteID, Site) VALUES (4, 'S4');\n"
                     "INSERT INTO Medics (MedicNum, LASTNAME) VALUES ('A7', 'adams');\n"
                     "INSERT INTO MedicXCert (MedicNum, CertID, Instructor) VALUES ('A7', 7, TRUE);\n"
                     "INSERT INTO MedicXSite (MedicNum, SiteID, main) VALUES ('A7', 4, TRUE)"));
    const QSqlDatabase db = tdb.db();
    const QMap<QString, QString> before = rowCounts(db);

    QStringList notices;
    QCOMPARE(SchemaBuilder::upgrade(db, &notices), QStringList());
    QCOMPARE(notices, QStringList());
    QCOMPARE(SchemaBuilder::version(db), Schema::currentVersion());
    // Every row is still there; tables the upgrade created are empty but for
    // the change log's one row for the upgrade.
    const QMap<QString, QString> after = rowCounts(db);
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const QString created = it.key().compare("ChangeLog", Qt::CaseInsensitive) == 0 ? "1" : "0";
        QCOMPARE(after.value(it.key()), it.value().startsWith("error") ? created : it.value());
    }
    if (engine == Engine::SQLite)
        QCOMPARE(value(db, "PRAGMA foreign_keys"), QString("1"));

    // A second run changes nothing.
    const QString schema = schemaText(db);
    QCOMPARE(SchemaBuilder::upgrade(db, &notices), QStringList());
    QCOMPARE(notices, QStringList());
    QCOMPARE(schemaText(db), schema);
    QCOMPARE(rowCounts(db), after);

    // Texts compare and sort without regard to case, and keep their lengths.
    QCOMPARE(value(db, "SELECT MedicNum FROM Medics WHERE LASTNAME = 'OKAFOR'"), QString("1001"));
    QCOMPARE(value(db, "SELECT LASTNAME FROM Medics ORDER BY LASTNAME"), QString("adams"));
    QCOMPARE(value(db, "SELECT count(*) FROM MedicXCert WHERE MedicNum = 'a7'"), QString("1"));
    QSqlQuery q(db);
    QVERIFY(!q.exec("INSERT INTO Medics (MedicNum) VALUES ('a7')"));
    QVERIFY(!q.exec("UPDATE Medics SET SSN4 = '12345'"));
    QVERIFY(!q.exec("UPDATE Sites SET SiteZip = '" + QString(11, '1') + "'"));

    // Counters go on after the highest number; yes/no columns are never empty.
    QCOMPARE(nextNumber(db, "Certs", "INSERT INTO Certs (CertName, CertFull, RenewalCycle) VALUES ('PALS', 'P', 2)",
                        "CertID"),
             QString("8"));
    QCOMPARE(nextNumber(db, "Sites", "INSERT INTO Sites (Site) VALUES ('S5')", "SiteID"), QString("5"));
    QCOMPARE(nextNumber(db, "Categories", "INSERT INTO Categories (CatName) VALUES ('Ops')", "CategoryID"),
             nextCategory);
    QCOMPARE(value(db, "SELECT count(*) FROM Categories WHERE CatReq IS NULL"), QString("0"));
    QCOMPARE(value(db, "SELECT count(*) FROM Certs WHERE Required IS NULL"), QString("0"));

    // The relationships of a new database, with their cascading deletes.
    QVERIFY(!q.exec("INSERT INTO MedicXCert (MedicNum, CertID) VALUES ('nobody', 1)"));
    QVERIFY(!q.exec("INSERT INTO MedicXSite (MedicNum, SiteID) VALUES ('1001', 99)"));
    QVERIFY2(q.exec("DELETE FROM Certs WHERE CertID = 7"), qPrintable(q.lastError().text()));
    QCOMPARE(value(db, "SELECT count(*) FROM MedicXCert WHERE MedicNum = 'A7'"), QString("0"));
    QVERIFY2(q.exec("DELETE FROM Sites WHERE SiteID = 4"), qPrintable(q.lastError().text()));
    QCOMPARE(value(db, "SELECT count(*) FROM MedicXSite WHERE MedicNum = 'A7'"), QString("0"));
    if (upgraded == "legacy_current.sql") {
        QVERIFY2(q.exec("DELETE FROM Categories WHERE CategoryID = 2"), qPrintable(q.lastError().text()));
        QCOMPARE(value(db, "SELECT count(*) FROM Classes WHERE CategoryID IS NULL"), QString("1"));
        QCOMPARE(value(db, "SELECT count(*) FROM MedicCEUs WHERE CategoryID IS NULL"), QString("1"));
    }
    QVERIFY2(q.exec("DELETE FROM Medics WHERE MedicNum = '1001'"), qPrintable(q.lastError().text()));
    QCOMPARE(value(db, "SELECT (SELECT count(*) FROM MedicXCert) + (SELECT count(*) FROM MedicXSite) + "
                       "(SELECT count(*) FROM MedicCEUs)"),
             QString("0"));
}

void TestUpgrade::danglingLinksAreKeptAside()
{
    const Engine engine = EngineTest::engine();
    TestDatabase tdb(engine);
    QVERIFY(tdb.exec(fixture("legacy_base.sql")));
    QVERIFY(tdb.exec(fixture("legacy_current.sql")));
    // Links the old program left behind when it deleted a medic, type, site,
    // class or category, and one that differs from its medic only in case.
    QVERIFY(tdb.exec(
        "INSERT INTO MedicXCert (MedicNum, CertID, Instructor, CertNum) VALUES ('9999', 1, FALSE, 'gone medic');\n"
        "INSERT INTO MedicXCert (MedicNum, CertID, Instructor, CertNum) VALUES ('1001', 55, FALSE, 'gone type');\n"
        "INSERT INTO MedicXSite (MedicNum, SiteID, main) VALUES ('1001', 77, FALSE);\n"
        "INSERT INTO Classes (ClassID, CategoryID, ClassTitle, ClassHours) VALUES (5, 99, 'Lost category', 1);\n"
        "INSERT INTO MedicCEUs (MedicCEUID, MedicNum, ClassID, CategoryID, Hours) VALUES (8, '1001', 42, 2, 3);\n"
        "INSERT INTO MedicCEUs (MedicCEUID, MedicNum, ClassID, CategoryID, Hours) VALUES (9, '8888', 1, 2, 5);\n"
        "INSERT INTO Medics (MedicNum, LASTNAME) VALUES ('B2', 'Baker');\n"
        "INSERT INTO MedicXCert (MedicNum, CertID, Instructor) VALUES ('b2', 1, FALSE)"));
    const QSqlDatabase db = tdb.db();

    QStringList notices;
    QCOMPARE(SchemaBuilder::upgrade(db, &notices), QStringList());
    const QString told = notices.join('\n');
    QCOMPARE(notices.size(), 5);
    for (const QString table : {"MedicXCert_orphans", "MedicXSite_orphans", "MedicCEUs_orphans"})
        QVERIFY2(told.contains(table), qPrintable(told));
    QVERIFY2(told.contains("2 rows of MedicXCert"), qPrintable(told));
    QVERIFY2(told.contains("cleared CategoryID in 1 row of Classes")
                 && told.contains("cleared ClassID in 1 row of MedicCEUs"),
             qPrintable(told));

    // Rows that would go with their target are moved aside whole.
    QCOMPARE(value(db, "SELECT count(*) FROM MedicXCert"), QString("2"));
    QCOMPARE(value(db, "SELECT count(*) FROM MedicXCert WHERE MedicNum = 'B2'"), QString("1"));
    QCOMPARE(value(db, "SELECT count(*) FROM MedicXCert_orphans"), QString("2"));
    QCOMPARE(value(db, "SELECT CertNum FROM MedicXCert_orphans WHERE MedicNum = '9999'"), QString("gone medic"));
    QCOMPARE(value(db, "SELECT CertNum FROM MedicXCert_orphans WHERE CertID = 55"), QString("gone type"));
    QCOMPARE(value(db, "SELECT SiteID FROM MedicXSite_orphans"), QString("77"));
    QCOMPARE(value(db, "SELECT count(*) FROM MedicXSite"), QString("1"));
    QCOMPARE(value(db, "SELECT Hours FROM MedicCEUs_orphans WHERE MedicNum = '8888'"), QString("5"));
    // Links the new database would clear are cleared; the rows stay.
    QCOMPARE(value(db, "SELECT COALESCE(CAST(CategoryID AS TEXT), 'null') FROM Classes WHERE ClassID = 5"),
             QString("null"));
    QCOMPARE(value(db, "SELECT COALESCE(CAST(ClassID AS TEXT), 'null') || '/' || CAST(CategoryID AS TEXT) "
                       "FROM MedicCEUs WHERE MedicCEUID = 8"),
             QString("null/2"));

    QCOMPARE(SchemaBuilder::upgrade(db, &notices), QStringList());
    QCOMPARE(notices, QStringList());
    QCOMPARE(value(db, "SELECT count(*) FROM MedicXCert_orphans"), QString("2"));
    // The link in another case is a link: it goes with its medic.
    QSqlQuery q(db);
    QVERIFY2(q.exec("DELETE FROM Medics WHERE MedicNum = 'B2'"), qPrintable(q.lastError().text()));
    QCOMPARE(value(db, "SELECT count(*) FROM MedicXCert"), QString("1"));
}

void TestUpgrade::overlongTextsAreKeptAside()
{
    if (EngineTest::isPostgres())
        QSKIP("A server's column never held a longer text");
    TestDatabase tdb(Engine::SQLite);
    QVERIFY(tdb.exec(fixture("legacy_base.sql")));
    QVERIFY(tdb.exec(fixture("legacy_current.sql")));
    const QString name(60, 'L');
    QVERIFY(tdb.exec("INSERT INTO Medics (MedicNum, LASTNAME) VALUES ('L60', '" + name
                     + "');\n"
                       "INSERT INTO MedicXCert (MedicNum, CertID, Instructor, CertNum) VALUES ('L60', 1, 0, 'his')"));
    const QSqlDatabase db = tdb.db();

    QStringList notices;
    QCOMPARE(SchemaBuilder::upgrade(db, &notices), QStringList());
    const QString told = notices.join('\n');
    QVERIFY2(told.contains("1 row of Medics with a text longer than its column allows")
                 && told.contains("LASTNAME (50)") && told.contains("Medics_orphans"),
             qPrintable(told));
    // The row is whole beside the table, its certification beside its own.
    QCOMPARE(value(db, "SELECT LASTNAME FROM Medics_orphans WHERE MedicNum = 'L60'"), name);
    QCOMPARE(value(db, "SELECT CertNum FROM MedicXCert_orphans WHERE MedicNum = 'L60'"), QString("his"));
    QCOMPARE(value(db, "SELECT count(*) FROM Medics WHERE MedicNum = 'L60'"), QString("0"));
    QCOMPARE(SchemaBuilder::version(db), Schema::currentVersion());
    // The next start has nothing left to do.
    QCOMPARE(SchemaBuilder::upgrade(db, &notices), QStringList());
    QCOMPARE(notices, QStringList());
}

void TestUpgrade::rebuildKeepsWhatTheTableHad()
{
    if (EngineTest::isPostgres())
        QSKIP("A table rebuild happens on SQLite only");
    TestDatabase tdb(Engine::SQLite);
    QVERIFY(tdb.exec(fixture("legacy_base.sql")));
    // A counter whose highest numbers were deleted, a column and objects of
    // the user's own.
    QVERIFY(tdb.exec("DROP TABLE Certs;\n"
                     "CREATE TABLE Certs (CertID INTEGER PRIMARY KEY AUTOINCREMENT, CertName VARCHAR(50) NOT NULL, "
                     "CertFull VARCHAR(50) NOT NULL, RenewalCycle INTEGER NOT NULL, Required BOOLEAN NOT NULL, "
                     "reminder INTEGER, equivalent INTEGER);\n"
                     "INSERT INTO Certs (CertName, CertFull, RenewalCycle, Required) VALUES ('CPR', 'C', 2, 1);\n"
                     "INSERT INTO Certs (CertName, CertFull, RenewalCycle, Required) VALUES ('ACLS', 'A', 2, 1);\n"
                     "INSERT INTO Certs (CertName, CertFull, RenewalCycle, Required) VALUES ('PALS', 'P', 2, 1);\n"
                     "DELETE FROM Certs WHERE CertID > 1;\n"
                     "ALTER TABLE Medics ADD COLUMN Badge VARCHAR(10);\n"
                     "UPDATE Medics SET Badge = 'B-1';\n"
                     "CREATE INDEX MedicsByName ON Medics (LASTNAME);\n"
                     "CREATE TRIGGER CertsReminder AFTER INSERT ON Certs WHEN NEW.reminder IS NULL BEGIN "
                     "UPDATE Certs SET reminder = 30 WHERE CertID = NEW.CertID; END;\n"
                     "CREATE VIEW MedicNames AS SELECT MedicNum, LASTNAME FROM Medics"));
    const QSqlDatabase db = tdb.db();
    QCOMPARE(SchemaBuilder::upgrade(db), QStringList());
    QCOMPARE(value(db, "SELECT seq FROM sqlite_sequence WHERE name = 'Certs'"), QString("3"));
    QCOMPARE(nextNumber(db, "Certs", "INSERT INTO Certs (CertName, CertFull, RenewalCycle) VALUES ('BTLS', 'B', 2)",
                        "CertID"),
             QString("4"));
    QCOMPARE(value(db, "SELECT reminder FROM Certs WHERE CertID = 4"), QString("30"));
    QCOMPARE(value(db, "SELECT Badge FROM Medics"), QString("B-1"));
    QCOMPARE(value(db, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'MedicsByName'"),
             QString("1"));
    QCOMPARE(value(db, "SELECT LASTNAME FROM MedicNames WHERE MedicNum = '1001'"), QString("Okafor"));
    QCOMPARE(value(db, "SELECT count(*) FROM Medics WHERE LASTNAME = 'okafor'"), QString("1"));
    QCOMPARE(value(db, "SELECT count(*) FROM sqlite_master WHERE name LIKE 'vantrel_rebuild%'"), QString("0"));
    QCOMPARE(value(db, "PRAGMA legacy_alter_table"), QString("0"));
    QCOMPARE(value(db, "SELECT count(*) FROM pragma_foreign_key_check"), QString("0"));
}

void TestUpgrade::failedStepIsUndoneAndStops()
{
    const Engine engine = EngineTest::engine();
    TestDatabase tdb(engine);
    QVERIFY(tdb.exec(fixture("legacy_base.sql")));
    const QSqlDatabase db = tdb.db();

    int firstRuns = 0, lastRuns = 0;
    // The program's own steps come first, so the database has every table.
    QList<UpgradeStep> program = UpgradeStep::all();
    UpgradeStep &first = program.first();
    first.migrate = [&firstRuns, real = first.migrate](const QSqlDatabase &d, QStringList *n, QString *e) {
        ++firstRuns;
        return real(d, n, e);
    };
    const int top = program.last().version;
    // Writes, then meets a statement the engine refuses (which voids the
    // whole transaction on PostgreSQL unless its savepoint is undone).
    const auto writeThen = [](bool fail) {
        return [fail](const QSqlDatabase &d, QStringList *, QString *e) {
            QSqlQuery q(d);
            if (!q.exec("INSERT INTO Medics (MedicNum) VALUES ('X12')")
                || (fail && !q.exec("UPDATE NoSuchTable SET x = 1"))) {
                *e = q.lastError().text();
                return false;
            }
            return true;
        };
    };
    const UpgradeStep last{top + 2, "Marking the medics", [&lastRuns](const QSqlDatabase &d, QStringList *, QString *) {
                               ++lastRuns;
                               return QSqlQuery(d).exec("INSERT INTO Medics (MedicNum) VALUES ('X13')");
                           }};
    const UpgradeStep failing{top + 1, "Colouring the certifications", writeThen(true)};

    QStringList notices;
    const QStringList failures = SchemaBuilder::upgrade(db, program + QList<UpgradeStep>{failing, last}, &notices);
    QCOMPARE(failures.size(), 1);
    const QString message = failures.first();
    QVERIFY2(message.contains(QString::number(top + 1)) && message.contains("Colouring the certifications")
                 && message.contains("nosuchtable", Qt::CaseInsensitive),
             qPrintable(message));
    // The steps before it are saved and recorded; its own writes are undone
    // and the steps after it wait.
    QCOMPARE(SchemaBuilder::version(db), top);
    QCOMPARE(firstRuns, 1);
    QCOMPARE(lastRuns, 0);
    QCOMPARE(value(db, "SELECT count(*) FROM Medics WHERE MedicNum LIKE 'X%'"), QString("0"));
    QCOMPARE(value(db, "SELECT count(*) FROM Medics WHERE LASTNAME = 'OKAFOR'"), QString("1"));
    verifyCurrent(db);

    // Mended, it runs at the next start, and what is recorded runs no more.
    const UpgradeStep mended{failing.version, failing.what, writeThen(false)};
    const QList<UpgradeStep> all = program + QList<UpgradeStep>{mended, last};
    QCOMPARE(SchemaBuilder::upgrade(db, all, &notices), QStringList());
    QCOMPARE(SchemaBuilder::version(db), last.version);
    QCOMPARE(firstRuns, 1);
    QCOMPARE(lastRuns, 1);
    QCOMPARE(value(db, "SELECT count(*) FROM Medics WHERE MedicNum LIKE 'X%'"), QString("2"));
    QCOMPARE(SchemaBuilder::upgrade(db, all, &notices), QStringList());
    QCOMPARE(lastRuns, 1);

    // A new database is at the newest version and runs none.
    TestDatabase fresh(engine);
    QString error;
    QVERIFY2(SchemaBuilder::create(fresh.db(), &error), qPrintable(error));
    QCOMPARE(SchemaBuilder::version(fresh.db()), Schema::currentVersion());
    QCOMPARE(SchemaBuilder::upgrade(fresh.db(), program, &notices), QStringList());
    QCOMPARE(firstRuns, 1);
}

void TestUpgrade::reminderLogArrivesWithItsStep_data()
{
    QTest::addColumn<bool>("tableThere"); // a copy that failed to record the step had made it
    QTest::newRow("version 11") << false;
    QTest::newRow("version 11, table already made") << true;
}

void TestUpgrade::reminderLogArrivesWithItsStep()
{
    QFETCH(bool, tableThere);
    TestDatabase tdb(EngineTest::engine());
    QString error;
    const QSqlDatabase db = tdb.db();
    QVERIFY2(SchemaBuilder::create(db, &error), qPrintable(error));
    QCOMPARE(SchemaBuilder::version(db), Schema::currentVersion());
    QCOMPARE(columnsOf(db, "ReminderLog"), schemaColumnsOf("ReminderLog"));
    QVERIFY(tdb.exec("UPDATE SchemaVersion SET Version = 11"));
    if (!tableThere)
        QVERIFY(tdb.exec("DROP TABLE ReminderLog"));

    QCOMPARE(SchemaBuilder::upgrade(db), QStringList());
    QCOMPARE(SchemaBuilder::version(db), Schema::currentVersion());
    verifyCurrent(db);
    // The lookup by certification is indexed.
    QCOMPARE(value(db, db.driverName() == "QSQLITE"
                           ? "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = "
                             "'ReminderLog_MedicNum_CertID'"
                           : "SELECT count(*) FROM pg_indexes WHERE indexname = 'reminderlog_medicnum_certid'"),
             QString("1"));
    QSqlQuery q(db);
    QVERIFY2(q.exec("INSERT INTO ReminderLog (MedicNum, Band, Channel, RunID, SentAt) VALUES ('1', '1-30', "
                    "'letter printed', 'r', '2026-01-01 00:00:00')"),
             qPrintable(q.lastError().text()));
    QCOMPARE(value(db, "SELECT LogID FROM ReminderLog"), QString("1"));
}

void TestUpgrade::documentsArriveWithTheirStep()
{
    TestDatabase tdb(EngineTest::engine());
    QString error;
    const QSqlDatabase db = tdb.db();
    QVERIFY2(SchemaBuilder::create(db, &error), qPrintable(error));
    QVERIFY(tdb.exec("DROP TABLE CertFiles;\nUPDATE SchemaVersion SET Version = 12"));

    QCOMPARE(SchemaBuilder::upgrade(db), QStringList());
    QCOMPARE(SchemaBuilder::version(db), Schema::currentVersion());
    verifyCurrent(db);
    QCOMPARE(columnsOf(db, "CertFiles"), schemaColumnsOf("CertFiles"));
    // A document goes with its certification, and a CE record's needs no certification.
    QVERIFY(tdb.exec("INSERT INTO Medics (MedicNum) VALUES ('1');\n"
                     "INSERT INTO Certs (CertName, CertFull, RenewalCycle) VALUES ('EMT', 'EMT', 2);\n"
                     "INSERT INTO MedicXCert (MedicNum, CertID) SELECT '1', CertID FROM Certs;\n"
                     "INSERT INTO MedicCEUs (MedicNum, Hours) VALUES ('1', 2);\n"
                     "INSERT INTO CertFiles (MedicNum, CertID, FileName, Size, Sha256, AddedAt) SELECT '1', CertID, "
                     "'a.pdf', 0, '', '2026-01-01 00:00:00' FROM Certs;\n"
                     "INSERT INTO CertFiles (MedicNum, CEUID, FileName, Size, Sha256, AddedAt) SELECT '1', "
                     "MedicCEUID, 'b.pdf', 0, '', '2026-01-01 00:00:00' FROM MedicCEUs;\n"
                     "DELETE FROM MedicXCert"));
    QCOMPARE(value(db, "SELECT FileName FROM CertFiles"), QString("b.pdf"));
    QSqlQuery q(db);
    QVERIFY(!q.exec("INSERT INTO CertFiles (MedicNum, CertID, FileName, Size, Sha256, AddedAt) VALUES ('1', 999, "
                    "'c.pdf', 0, '', '2026-01-01 00:00:00')"));
    if (db.driverName() != "QSQLITE")
        // Pieces are read without unpacking the whole value.
        QCOMPARE(value(db, "SELECT attstorage FROM pg_attribute WHERE attrelid = 'certfiles'::regclass AND "
                           "attname = 'content'"),
                 QString("e"));
}

QTEST_GUILESS_MAIN(TestUpgrade)
#include "tst_upgrade.moc"

#include "core/data/DbError.h"
#include "core/data/Dialect.h"
#include "core/data/Schema.h"
#include "core/data/SchemaBuilder.h"

#include "EngineTest.h"
#include "TestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

using Engine = TestDatabase::Engine;

namespace {

// A fresh database with the full schema.
std::unique_ptr<TestDatabase> makeDatabase(Engine engine)
{
    auto db = std::make_unique<TestDatabase>(engine);
    if (!db->isOpen())
        return db;
    QString error;
    if (!SchemaBuilder::create(db->db(), &error))
        qWarning("schema creation failed: %s", qPrintable(error));
    return db;
}

// Runs one statement; an invalid DbError means it succeeded.
DbError run(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (q.exec())
        return {};
    return DbError::fromSqlError(q.lastError(), db);
}

QStringList column(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    QStringList out;
    if (!q.exec())
        return {QStringLiteral("error: ") + q.lastError().text()};
    while (q.next())
        out << (q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString());
    return out;
}

int count(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    const QStringList values_ = column(db, sql, values);
    return values_.isEmpty() ? -1 : values_.first().toInt();
}

} // namespace

class TestSchema : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init() { SKIP_UNAVAILABLE_ENGINE(); }
    void everyTableAndColumn();
    void textLengths_data();
    void textLengths();
    void textsCompareAndSortWithoutCase();
    void duplicateKeys_data();
    void duplicateKeys();
    void otherErrorsKeepTheirState_data();
    void otherErrorsKeepTheirState();
    void relationships_data();
    void relationships();
    void countersAreNotReused();
    void datesAreStoredAsWallClock();
};

void TestSchema::everyTableAndColumn()
{
    auto tdb = makeDatabase(EngineTest::engine());
    QVERIFY(tdb->isOpen());
    const QSqlDatabase db = tdb->db();
    const Dialect &dialect = Dialect::forDatabase(db);
    QStringList tables;
    QString error;
    QVERIFY2(dialect.tableNames(db, &tables, &error), qPrintable(error));
    for (const TableDef &table : Schema::tables()) {
        QVERIFY2(tables.contains(table.name, Qt::CaseInsensitive), qPrintable(table.name));
        QStringList columns;
        QVERIFY(dialect.columnNames(db, table.name, &columns, &error));
        QCOMPARE(columns.size(), table.columns.size());
        for (const ColumnDef &c : table.columns)
            QVERIFY2(columns.contains(c.name, Qt::CaseInsensitive), qPrintable(table.name + "." + c.name));
    }
    QCOMPARE(SchemaBuilder::version(db), Schema::currentVersion());
    QCOMPARE(Schema::baseVersion(), 10);
    QCOMPARE(Schema::currentVersion(), UpgradeStep::all().last().version);
    // One Utils row and no program password.
    QCOMPARE(column(db, "SELECT id FROM Utils"), QStringList{"<null>"});
    QCOMPARE(count(db, "SELECT count(*) FROM output_source"), 0);
}

void TestSchema::textLengths_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("columnName");
    QTest::addColumn<QString>("fill");
    QTest::addColumn<int>("size");
    QTest::newRow("Medics.MedicNum") << "Medics"
                                     << "MedicNum"
                                     << "9" << 50;
    QTest::newRow("Medics.LASTNAME") << "Medics"
                                     << "LASTNAME"
                                     << "x" << 50;
    QTest::newRow("Medics.SSN4") << "Medics"
                                 << "SSN4"
                                 << "1" << 4;
    QTest::newRow("Sites.SiteZip") << "Sites"
                                   << "SiteZip"
                                   << "0" << 10;
    QTest::newRow("Categories.CatName") << "Categories"
                                        << "CatName"
                                        << "c" << 255;
    // Characters, not bytes.
    QTest::newRow("accented") << "Medics"
                              << "FIRSTNAME"
                              << "\u00e9" << 50;
}

void TestSchema::textLengths()
{
    QFETCH(QString, table);
    QFETCH(QString, columnName);
    QFETCH(QString, fill);
    QFETCH(int, size);
    auto tdb = makeDatabase(EngineTest::engine());
    const QSqlDatabase db = tdb->db();
    const bool needsKey = table == "Medics" && columnName != "MedicNum";
    auto insert = [&](int length, const QString &key) {
        const QString value = fill.repeated(length);
        if (needsKey)
            return run(db, QString("INSERT INTO %1 (MedicNum, %2) VALUES (?, ?)").arg(table, columnName), {key, value});
        return run(db, QString("INSERT INTO %1 (%2) VALUES (?)").arg(table, columnName), {value});
    };
    const DbError fits = insert(size, "k1");
    QVERIFY2(!fits.isValid(), qPrintable(fits.description));
    const DbError tooLong = insert(size + 1, "k2");
    QVERIFY(tooLong.isValid());
    QVERIFY(!tooLong.isDuplicateKey());
    QCOMPARE(count(db, QString("SELECT count(*) FROM %1").arg(table)), 1);
}

void TestSchema::textsCompareAndSortWithoutCase()
{
    auto tdb = makeDatabase(EngineTest::engine());
    const QSqlDatabase db = tdb->db();
    int n = 0;
    for (const QString name : {"carter", "ADAMSON", "Baker", "adams"})
        QVERIFY(
            !run(db, "INSERT INTO Medics (MedicNum, LASTNAME) VALUES (?, ?)", {QString::number(++n), name}).isValid());
    QCOMPARE(column(db, "SELECT LASTNAME FROM Medics WHERE LASTNAME = ?", {"ADAMS"}), QStringList{"adams"});
    QCOMPARE(column(db, "SELECT LASTNAME FROM Medics WHERE LASTNAME LIKE ? ORDER BY LASTNAME", {"ad%"}),
             (QStringList{"adams", "ADAMSON"}));
    QCOMPARE(column(db, "SELECT LASTNAME FROM Medics ORDER BY LASTNAME"),
             (QStringList{"adams", "ADAMSON", "Baker", "carter"}));
    QCOMPARE(column(db, "SELECT LASTNAME FROM Medics WHERE LASTNAME > ? ORDER BY LASTNAME", {"b"}),
             (QStringList{"Baker", "carter"}));
}

void TestSchema::duplicateKeys_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("medic number") << "INSERT INTO Medics (MedicNum) VALUES ('A7')";
    // The original's text keys ignore case, so "a7" is the same number.
    QTest::newRow("medic number other case") << "INSERT INTO Medics (MedicNum) VALUES ('a7')";
    QTest::newRow("certification twice") << "INSERT INTO MedicXCert (MedicNum, CertID) VALUES ('A7', 1)";
    QTest::newRow("site twice") << "INSERT INTO MedicXSite (MedicNum, SiteID) VALUES ('A7', 1)";
    QTest::newRow("site twice by update") << "UPDATE MedicXSite SET SiteID = 1 WHERE SiteID = 2";
}

void TestSchema::duplicateKeys()
{
    const Engine engine = EngineTest::engine();
    QFETCH(QString, sql);
    auto tdb = makeDatabase(engine);
    const QSqlDatabase db = tdb->db();
    QVERIFY(tdb->exec("INSERT INTO Medics (MedicNum) VALUES ('A7');\n"
                      "INSERT INTO Certs (CertName, CertFull, RenewalCycle) VALUES ('CPR', 'CPR full', 2);\n"
                      "INSERT INTO Sites (Site) VALUES ('N1');\n"
                      "INSERT INTO Sites (Site) VALUES ('S2');\n"
                      "INSERT INTO MedicXCert (MedicNum, CertID) VALUES ('A7', 1);\n"
                      "INSERT INTO MedicXSite (MedicNum, SiteID) VALUES ('A7', 1);\n"
                      "INSERT INTO MedicXSite (MedicNum, SiteID) VALUES ('A7', 2)"));
    const DbError e = run(db, sql);
    QVERIFY(e.isValid());
    QCOMPARE(e.sqlState, DbError::DuplicateKey);
    QVERIFY(e.isDuplicateKey());
    QVERIFY(!e.description.isEmpty());
    QVERIFY(!e.nativeNumber.isEmpty());
    QCOMPARE(e.source, engine == Engine::SQLite ? QString("SQLite") : QString("PostgreSQL"));
}

void TestSchema::otherErrorsKeepTheirState_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("required column") << "INSERT INTO Certs (CertFull, RenewalCycle) VALUES ('no name', 1)";
    QTest::newRow("unknown medic") << "INSERT INTO MedicXCert (MedicNum, CertID) VALUES ('zz', 1)";
    QTest::newRow("unknown site") << "INSERT INTO MedicXSite (MedicNum, SiteID) VALUES ('A7', 99)";
    QTest::newRow("text too long") << "INSERT INTO Medics (MedicNum, SSN4) VALUES ('B1', '12345')";
}

void TestSchema::otherErrorsKeepTheirState()
{
    QFETCH(QString, sql);
    auto tdb = makeDatabase(EngineTest::engine());
    QVERIFY(tdb->exec("INSERT INTO Medics (MedicNum) VALUES ('A7');\n"
                      "INSERT INTO Certs (CertName, CertFull, RenewalCycle) VALUES ('CPR', 'CPR full', 2)"));
    const DbError e = run(tdb->db(), sql);
    QVERIFY(e.isValid());
    QVERIFY(!e.isDuplicateKey());
    QVERIFY(e.sqlState != DbError::DuplicateKeyAlt);
    QCOMPARE(e.sqlState, e.nativeNumber);
    QVERIFY(!e.nativeNumber.isEmpty());
}

void TestSchema::relationships_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("delete certification type")
        << "DELETE FROM Certs WHERE CertName = 'CPR'"
        << "SELECT MedicNum || '/' || CertID FROM MedicXCert ORDER BY MedicNum, CertID" << QStringList{"A7/2"};
    QTest::newRow("delete site") << "DELETE FROM Sites WHERE Site = 'N1'"
                                 << "SELECT MedicNum || '/' || SiteID FROM MedicXSite ORDER BY MedicNum, SiteID"
                                 << QStringList{"B8/2"};
    QTest::newRow("delete medic")
        << "DELETE FROM Medics WHERE MedicNum = 'A7'"
        << "SELECT (SELECT count(*) FROM MedicXCert) || ',' || (SELECT count(*) FROM MedicXSite) || ','"
           " || (SELECT count(*) FROM MedicCEUs)"
        << QStringList{"0,1,0"};
    QTest::newRow("renumber medic") << "UPDATE Medics SET MedicNum = 'A70' WHERE MedicNum = 'A7'"
                                    << "SELECT (SELECT count(*) FROM MedicXCert WHERE MedicNum = 'A70') || ','"
                                       " || (SELECT count(*) FROM MedicXSite WHERE MedicNum = 'A70') || ','"
                                       " || (SELECT count(*) FROM MedicCEUs WHERE MedicNum = 'A70')"
                                    << QStringList{"2,1,1"};
    // CEU record's category / class, then the classes left without a category.
    const QString ceuLinks
        = "SELECT COALESCE(CAST(CategoryID AS TEXT), 'null') || '/' || COALESCE(CAST(ClassID AS TEXT), 'null')"
          " || '/' || (SELECT count(*) FROM Classes WHERE CategoryID IS NULL) FROM MedicCEUs";
    QTest::newRow("delete category") << "DELETE FROM Categories" << ceuLinks << QStringList{"null/1/1"};
    QTest::newRow("delete class") << "DELETE FROM Classes" << ceuLinks << QStringList{"1/null/0"};
}

void TestSchema::relationships()
{
    QFETCH(QString, change);
    QFETCH(QString, check);
    QFETCH(QStringList, expected);
    auto tdb = makeDatabase(EngineTest::engine());
    QVERIFY(tdb->exec("INSERT INTO Medics (MedicNum) VALUES ('A7');\n"
                      "INSERT INTO Medics (MedicNum) VALUES ('B8');\n"
                      "INSERT INTO Certs (CertName, CertFull, RenewalCycle) VALUES ('CPR', 'CPR full', 2);\n"
                      "INSERT INTO Certs (CertName, CertFull, RenewalCycle) VALUES ('ACLS', 'ACLS full', 2);\n"
                      "INSERT INTO Sites (Site) VALUES ('N1');\n"
                      "INSERT INTO Sites (Site) VALUES ('S2');\n"
                      "INSERT INTO MedicXCert (MedicNum, CertID) VALUES ('A7', 1);\n"
                      "INSERT INTO MedicXCert (MedicNum, CertID) VALUES ('A7', 2);\n"
                      "INSERT INTO MedicXSite (MedicNum, SiteID) VALUES ('A7', 1);\n"
                      "INSERT INTO MedicXSite (MedicNum, SiteID) VALUES ('B8', 2);\n"
                      "INSERT INTO Categories (CatName) VALUES ('Airway');\n"
                      "INSERT INTO Classes (CategoryID, ClassTitle, ClassHours) VALUES (1, 'Airway basics', 4);\n"
                      "INSERT INTO MedicCEUs (MedicNum, ClassID, CategoryID, Hours) VALUES ('A7', 1, 1, 4)"));
    const DbError e = run(tdb->db(), change);
    QVERIFY2(!e.isValid(), qPrintable(e.description));
    QCOMPARE(column(tdb->db(), check), expected);
}

void TestSchema::countersAreNotReused()
{
    auto tdb = makeDatabase(EngineTest::engine());
    const QSqlDatabase db = tdb->db();
    for (const QString name : {"CPR", "ACLS", "PALS"})
        QVERIFY(
            !run(db, "INSERT INTO Certs (CertName, CertFull, RenewalCycle) VALUES (?, ?, 2)", {name, name}).isValid());
    QCOMPARE(column(db, "SELECT CertID FROM Certs ORDER BY CertID"), (QStringList{"1", "2", "3"}));
    QVERIFY(!run(db, "DELETE FROM Certs WHERE CertID = 3").isValid());
    QVERIFY(!run(db, "INSERT INTO Certs (CertName, CertFull, RenewalCycle) VALUES ('BTLS', 'BTLS', 3)").isValid());
    QCOMPARE(column(db, "SELECT CertID FROM Certs WHERE CertName = 'BTLS'"), QStringList{"4"});
}

void TestSchema::datesAreStoredAsWallClock()
{
    auto tdb = makeDatabase(EngineTest::engine());
    const QSqlDatabase db = tdb->db();
    const Dialect &d = Dialect::forDatabase(db);
    // Whatever the session's time zone (the test server's is UTC, the program's New York).
    const QDateTime midnight(QDate(2024, 3, 10), QTime(0, 0));
    QVERIFY(!run(db, "INSERT INTO Medics (MedicNum, DOB, HireDate) VALUES ('1', ?, ?)",
                 {d.toDb(midnight, FieldKind::DateTime), d.toDb(QDate(2024, 11, 3), FieldKind::DateTime)})
                 .isValid());
    QCOMPARE(column(db, "SELECT CAST(DOB AS TEXT) FROM Medics"), QStringList{"2024-03-10 00:00:00"});
    QCOMPARE(column(db, "SELECT CAST(HireDate AS TEXT) FROM Medics"), QStringList{"2024-11-03 00:00:00"});
    QCOMPARE(count(db, "SELECT count(*) FROM Medics WHERE DOB = ?", {d.toDb(QDate(2024, 3, 10), FieldKind::DateTime)}),
             1);
}

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"

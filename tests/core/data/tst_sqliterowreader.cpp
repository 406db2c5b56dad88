#include "core/data/BoundSql.h"
#include "core/data/SqliteRowReader.h"

#include "TestDatabase.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

// Columns of every declared type the driver tells apart, and values of every
// storage class, including texts SQLite and Qt would decode differently if
// the reader took a shortcut.
const char *const fixture
    = "CREATE TABLE T (id INTEGER PRIMARY KEY, name TEXT COLLATE NOCASE, amount REAL, price NUMERIC(10,2), "
      "flag BOOLEAN, data BLOB, stamp TEXT, loose, n INT, d DOUBLE);\n"
      "INSERT INTO T VALUES (1, 'Ann', 1.5, 2.25, 1, x'00ff10', '2024-03-10 13:45:10', NULL, -7, 0.1);\n"
      "INSERT INTO T VALUES (2, NULL, NULL, NULL, 0, NULL, '2024-03-10', 42, NULL, NULL);\n"
      "INSERT INTO T VALUES (3, 'Zoë Ångström – 日本 😀', 3, 'abc', NULL, x'', '', 'text', 9223372036854775807, "
      "-1e300);\n"
      "INSERT INTO T VALUES (4, CAST(x'41ff42' AS TEXT), 0, 0, 0, x'41', CAST(x'efbbbf41' AS TEXT), "
      "CAST(x'41efbfbe' AS TEXT), 0, 0);\n"
      "INSERT INTO T VALUES (5, CAST(x'410042' AS TEXT), 0, 0, 0, NULL, CAST(x'c0af' AS TEXT), "
      "CAST(x'eda080' AS TEXT), 0, 0)";

QString describe(const QVariant &v)
{
    return QStringLiteral("%1%2:%3").arg(
        QString::fromLatin1(v.typeName()), v.isNull() ? QStringLiteral("(null)") : QString(),
        v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray().toHex()) : v.toString());
}

bool same(const QVariant &a, const QVariant &b)
{
    if (a.typeId() != b.typeId() || a.isNull() != b.isNull())
        return false;
    if (a.typeId() == QMetaType::QString)
        return a.toString() == b.toString() && a.toString().isNull() == b.toString().isNull();
    return a == b;
}

} // namespace

class TestSqliteRowReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup() { m_tdb.reset(); }
    void sharesTheDriversLibrary();
    void sameAsTheDriver_data();
    void sameAsTheDriver();
    void errorsAsTheDriverReportsThem_data();
    void errorsAsTheDriverReportsThem();
    void busyDatabase();

private:
    std::unique_ptr<TestDatabase> m_tdb;
};

void TestSqliteRowReader::init()
{
    m_tdb = std::make_unique<TestDatabase>(TestDatabase::Engine::SQLite);
    QVERIFY(m_tdb->isOpen());
    QVERIFY(m_tdb->exec(QString::fromUtf8(fixture)));
}

// The reader works on the plugin's sqlite3 handle: with two copies of SQLite in
// the program that handle would belong to the other one. A temporary table
// lives in that one connection only.
void TestSqliteRowReader::sharesTheDriversLibrary()
{
    QSqlQuery q(m_tdb->db());
    QVERIFY(q.exec("CREATE TEMP TABLE OnlyHere (x TEXT)"));
    QVERIFY(q.exec("INSERT INTO OnlyHere VALUES ('seen')"));
    QVERIFY(SqliteRowReader::canRead(m_tdb->db()));
    SqliteRowReader reader(m_tdb->db());
    QVERIFY2(reader.exec("SELECT x, sqlite_version() FROM OnlyHere", {}), qPrintable(reader.error().description));
    QByteArray cells;
    QVERIFY(reader.next(&cells));
    QCOMPARE(SqliteRowReader::value(cells, 0), QVariant(QStringLiteral("seen")));
    QVERIFY(q.exec("SELECT sqlite_version()") && q.next());
    QCOMPARE(SqliteRowReader::value(cells, 1), q.value(0));
    QVERIFY(!reader.next(&cells));
    QVERIFY(!reader.error().isValid());
}

void TestSqliteRowReader::sameAsTheDriver_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("binds");
    QTest::newRow("every column") << "SELECT * FROM T ORDER BY id" << QVariantList();
    QTest::newRow("expressions, first row null")
        << "SELECT loose, id * 2 AS twice, name || '!' AS shout, (SELECT MAX(stamp) FROM T) AS newest, "
           "CASE WHEN id > 1 THEN 1.5 END AS later FROM T ORDER BY id"
        << QVariantList();
    QTest::newRow("joined, named like the table")
        << "SELECT a.id, b.name AS \"Other Name\", a.stamp FROM T a INNER JOIN T b ON b.id = a.id + 1"
        << QVariantList();
    QTest::newRow("empty result") << "SELECT id, name, loose, 1 + 1 AS two FROM T WHERE id < 0" << QVariantList();
    QTest::newRow("bound values of every type")
        << "SELECT ? AS a, ? AS b, ? AS c, ? AS d, ? AS e, ? AS f, ? AS g, ? AS h, ? AS i, ? AS j, ? AS k"
        << QVariantList{QVariant(),
                        QVariant(QMetaType::fromType<QString>()),
                        true,
                        42,
                        qint64(1) << 40,
                        2.5,
                        QStringLiteral("Zoë"),
                        QByteArray("\x01\x02", 2),
                        QDateTime(QDate(2024, 3, 10), QTime(13, 45, 10, 5)),
                        QTime(7, 8, 9),
                        quint64(18446744073709551615ull)};
    QTest::newRow("bound conditions") << "SELECT id, name FROM T WHERE stamp >= ? AND id <> ? ORDER BY id"
                                      << QVariantList{QStringLiteral("2024-03-10"), 3};
}

// Columns (names, types, tables) and every value as Qt's driver reports them
// through a forward-only QSqlQuery.
void TestSqliteRowReader::sameAsTheDriver()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, binds);
    QSqlQuery q(m_tdb->db());
    q.setForwardOnly(true);
    QVERIFY2(BoundSql::exec(q, sql, binds), qPrintable(q.lastError().text()));
    SqliteRowReader reader(m_tdb->db());
    QVERIFY2(reader.exec(sql, binds), qPrintable(reader.error().description));

    const QSqlRecord expected = q.record();
    const QSqlRecord &record = reader.record();
    QCOMPARE(record.count(), expected.count());
    for (int i = 0; i < expected.count(); ++i) {
        QCOMPARE(record.fieldName(i), expected.fieldName(i));
        QCOMPARE(record.field(i).metaType(), expected.field(i).metaType());
        QCOMPARE(record.field(i).tableName(), expected.field(i).tableName());
    }
    int rows = 0;
    QByteArray cells;
    while (q.next()) {
        QVERIFY2(reader.next(&cells), qPrintable(QStringLiteral("row %1 missing").arg(rows + 1)));
        for (int i = 0; i < expected.count(); ++i) {
            const QVariant want = q.value(i);
            const QVariant got = SqliteRowReader::value(cells, i);
            QVERIFY2(same(got, want), qPrintable(QStringLiteral("row %1 %2: %3, driver %4")
                                                     .arg(rows + 1)
                                                     .arg(expected.fieldName(i), describe(got), describe(want))));
        }
        ++rows;
    }
    QVERIFY(!reader.next(&cells));
    QVERIFY(!reader.error().isValid());
}

void TestSqliteRowReader::errorsAsTheDriverReportsThem_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("binds");
    QTest::addColumn<QString>("nativeNumber");
    QTest::newRow("syntax") << "SELEKT * FROM T" << QVariantList() << "1";
    QTest::newRow("no such table") << "SELECT * FROM Nowhere" << QVariantList() << "1";
    QTest::newRow("two statements") << "SELECT 1; SELECT 2" << QVariantList() << "21";
    QTest::newRow("too few values") << "SELECT * FROM T WHERE id = ? AND name = ?" << QVariantList{1} << "";
    QTest::newRow("run-time error") << "SELECT abs(-9223372036854775807 - 1)" << QVariantList() << "1";
}

// Description, number and state as DbError makes them from the driver's error.
void TestSqliteRowReader::errorsAsTheDriverReportsThem()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, binds);
    QFETCH(QString, nativeNumber);
    QSqlQuery q(m_tdb->db());
    q.setForwardOnly(true);
    QVERIFY(!BoundSql::exec(q, sql, binds));
    const DbError expected = DbError::fromSqlError(q.lastError(), m_tdb->db());
    SqliteRowReader reader(m_tdb->db());
    QVERIFY(!reader.exec(sql, binds));
    const DbError error = reader.error();
    QCOMPARE(error.nativeNumber, nativeNumber);
    QCOMPARE(error.description, expected.description);
    QCOMPARE(error.nativeNumber, expected.nativeNumber);
    QCOMPARE(error.sqlState, expected.sqlState);
    QCOMPARE(error.source, expected.source);
    QByteArray cells;
    QVERIFY(!reader.next(&cells));
}

// Another copy holding the write lock: a read on a connection without a busy
// timeout is refused at once with SQLite's busy code, as the driver reports it.
void TestSqliteRowReader::busyDatabase()
{
    const QString name = QStringLiteral("reader_locker");
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        other.setDatabaseName(m_tdb->location());
        QVERIFY(other.open());
        QSqlQuery lock(other);
        QVERIFY(lock.exec("BEGIN EXCLUSIVE"));
        QVERIFY(lock.exec("UPDATE T SET name = 'Locked' WHERE id = 1"));

        QSqlQuery q(m_tdb->db());
        q.setForwardOnly(true);
        QVERIFY(!BoundSql::exec(q, "SELECT * FROM T", QVariantList()));
        const DbError expected = DbError::fromSqlError(q.lastError(), m_tdb->db());
        SqliteRowReader reader(m_tdb->db());
        QVERIFY(!reader.exec("SELECT * FROM T", {}));
        QCOMPARE(reader.error().nativeNumber, QStringLiteral("5"));
        QCOMPARE(reader.error().description, expected.description);
        QCOMPARE(reader.error().nativeNumber, expected.nativeNumber);
        QVERIFY(lock.exec("ROLLBACK"));
        // Once the lock is gone the same reader reads again.
        QVERIFY2(reader.exec("SELECT name FROM T WHERE id = 1", {}), qPrintable(reader.error().description));
        QByteArray cells;
        QVERIFY(reader.next(&cells));
        QCOMPARE(SqliteRowReader::value(cells, 0), QVariant(QStringLiteral("Ann")));
    }
    QSqlDatabase::removeDatabase(name);
}

QTEST_GUILESS_MAIN(TestSqliteRowReader)
#include "tst_sqliterowreader.moc"

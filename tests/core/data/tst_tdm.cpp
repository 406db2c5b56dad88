#include "core/data/Dialect.h"
#include "core/data/Schema.h"
#include "core/data/SchemaBuilder.h"
#include "core/data/ServerAccount.h"
#include "core/data/TDM.h"

#include "EngineTest.h"
#include "WorkgroupDatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using Engine = TestDatabase::Engine;

namespace {

const QString kUser = QStringLiteral("1a0060ba90");
const QString kPassword = QStringLiteral("33ab94e2e5");

const char *const fileOnly = "The medic.mdb file: SQLite only";

QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QStringList listing(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// An open TDM on a fresh database of either engine.
class OpenTdm
{
public:
    explicit OpenTdm(Engine engine) : m_db(engine, QStringLiteral("tst-tdm-%1").arg(QCoreApplication::applicationPid()))
    {
        m_ok = m_db.ok() && m_db.open(dm);
    }
    ~OpenTdm() { dm.close(); }
    bool ok() const { return m_ok; }
    // A superuser connection to the same server database; null on SQLite.
    TestDatabase *server() const { return m_db.server(); }

    TDM dm;

private:
    WorkgroupDatabase m_db;
    bool m_ok = false;
};

QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantMap &params = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bindValue(":" + it.key(), it.value());
    if (!q.exec() || !q.next())
        return QStringLiteral("error: ") + q.lastError().text();
    return q.value(0);
}

// Runs statements separated by ";\n" on a connection of its own to a SQLite file.
bool execOnFile(const QString &path, const QString &script)
{
    const QString name = QStringLiteral("tst_tdm_file");
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        ok = db.open();
        for (const QString &sql : script.split(";\n", Qt::SkipEmptyParts)) {
            QSqlQuery q(db);
            if (!ok || !q.exec(sql)) {
                qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
                ok = false;
                break;
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// What a refused open must leave as it was: the tables, the recorded version
// and the rows of Medics.
QString schemaState(const QSqlDatabase &db)
{
    QStringList tables;
    Dialect::forDatabase(db).tableNames(db, &tables, nullptr);
    for (QString &t : tables)
        t = t.toLower();
    tables.sort();
    return tables.join(',') + " v" + scalar(db, "SELECT max(Version) FROM SchemaVersion").toString() + " m"
           + scalar(db, "SELECT count(*) FROM Medics").toString();
}

QString roleKey()
{
    return QStringLiteral("tst-tdm-%1").arg(QCoreApplication::applicationPid());
}

} // namespace

class TestTDM : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init() { SKIP_UNAVAILABLE_ENGINE(); }
    void openRefusesWhatIsNotADatabase_data();
    void openRefusesWhatIsNotADatabase();
    void openSetsUpTheConnection();
    void eachTdmHasItsOwnConnection();
    void isPasswordSet_data();
    void isPasswordSet();
    void isPasswordSetFailsClosed();
    void executeBindsNamedParameters();
    void executeReportsDuplicateKeys();
    void datesAndBooleansRoundTrip();
    void upgradeOfALegacyFile();
    void openTellsBusyDamagedAndForeignApart_data();
    void openTellsBusyDamagedAndForeignApart();
    void openRefusesANewerOrIncompleteSchema_data();
    void openRefusesANewerOrIncompleteSchema();
};

void TestTDM::openRefusesWhatIsNotADatabase_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("missing") << "missing"
                             << "does not exist";
    QTest::newRow("folder named medic.mdb") << "folder"
                                            << "is not a file";
    QTest::newRow("text file") << "text"
                               << "is not a Vantrel database";
    QTest::newRow("empty file") << "empty"
                                << "is not a Vantrel database";
    QTest::newRow("other program's database") << "foreign"
                                              << "has no table Medics";
    QTest::newRow("read-only") << "readonly"
                               << "is read-only";
}

void TestTDM::openRefusesWhatIsNotADatabase()
{
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    if (EngineTest::isPostgres())
        QSKIP(fileOnly);
    QTemporaryDir dir;
    QVERIFY(TDM::createDatabase(dir.path(), kUser, kPassword, nullptr));
    const QString path = dir.filePath("medic.mdb");
    QVERIFY(QFile::remove(path));
    if (kind == "folder") {
        QVERIFY(QDir(dir.path()).mkdir("medic.mdb"));
    } else if (kind == "text") {
        QFile::copy(VANTREL_FIXTURES "/db/not_a_database.txt", path);
    } else if (kind == "empty") {
        QVERIFY(writeFile(path, {}));
    } else if (kind == "foreign") {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "foreign");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec("CREATE TABLE Invoices (id INTEGER)"));
        }
        QSqlDatabase::removeDatabase("foreign");
    } else if (kind == "readonly") {
        QTemporaryDir other;
        QVERIFY(TDM::createDatabase(other.path(), kUser, kPassword, nullptr));
        QVERIFY(QFile::copy(other.filePath("medic.mdb"), path));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    const QStringList before = listing(dir.path());
    const QByteArray contents = digest(path);

    TDM dm;
    QVERIFY(!dm.open(kUser, kPassword, dir.path()));
    QVERIFY(!dm.isOpen());
    QVERIFY2(dm.openError().contains(expected), qPrintable(dm.openError()));
    QVERIFY2(dm.openError().contains(QDir::toNativeSeparators(path)), qPrintable(dm.openError()));
    // Nothing created, nothing changed.
    QCOMPARE(listing(dir.path()), before);
    QCOMPARE(digest(path), contents);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

void TestTDM::openSetsUpTheConnection()
{
    if (EngineTest::isPostgres())
        QSKIP(fileOnly);
    QTemporaryDir dir;
    QVERIFY(TDM::createDatabase(dir.path(), kUser, kPassword, nullptr));
    // A file another tool left in WAL mode goes back to the rollback journal.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "wal");
        db.setDatabaseName(dir.filePath("medic.mdb"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("PRAGMA journal_mode = WAL") && q.next());
        QCOMPARE(q.value(0).toString(), QString("wal"));
    }
    QSqlDatabase::removeDatabase("wal");

    TDM dm;
    QVERIFY2(dm.open(kUser, kPassword, dir.path()), qPrintable(dm.openError()));
    QVERIFY(dm.isOpen());
    QCOMPARE(&dm.dialect(), &Dialect::forDriver("QSQLITE"));
    const QSqlDatabase db = dm.ADOConnection();
    QCOMPARE(scalar(db, "PRAGMA foreign_keys").toInt(), 1);
    QCOMPARE(scalar(db, "PRAGMA journal_mode").toString(), QString("delete"));
    QCOMPARE(scalar(db, "PRAGMA busy_timeout").toInt(), 10000);
    QCOMPARE(dm.upgrade(), QStringList());
    QVERIFY(!QFileInfo::exists(dir.filePath("medic.mdb-wal")));
}

void TestTDM::eachTdmHasItsOwnConnection()
{
    if (EngineTest::isPostgres())
        QSKIP(fileOnly);
    QTemporaryDir dir;
    QVERIFY(TDM::createDatabase(dir.path(), kUser, kPassword, nullptr));
    TDM a, b;
    QVERIFY(a.open(kUser, kPassword, dir.path()));
    QVERIFY(b.open(kUser, kPassword, dir.path()));
    QVERIFY(a.ADOConnection().connectionName() != b.ADOConnection().connectionName());
    a.close();
    QVERIFY(!a.isOpen());
    QVERIFY(b.isOpen());
    QVERIFY(b.execute("INSERT INTO Medics (MedicNum) VALUES ('1')"));
}

void TestTDM::isPasswordSet_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("set");
    QTest::newRow("null") << "" << false;
    QTest::newRow("empty") << "UPDATE Utils SET id = ''" << false;
    QTest::newRow("no row") << "DELETE FROM Utils" << false;
    QTest::newRow("digest") << "UPDATE Utils SET id = '5f4dcc3b5aa765d61d8327deb882cf99'" << true;
    QTest::newRow("no table") << "DROP TABLE Utils" << false;
}

void TestTDM::isPasswordSet()
{
    QFETCH(QString, script);
    QFETCH(bool, set);
    OpenTdm t(EngineTest::engine());
    QVERIFY(t.ok());
    // The tables are the administrator's on a server.
    if (!script.isEmpty())
        QVERIFY(t.server() ? t.server()->exec(script) : t.dm.execute(script));
    QCOMPARE(t.dm.isPasswordSet(), set);
}

void TestTDM::isPasswordSetFailsClosed()
{
    if (!EngineTest::isPostgres())
        QSKIP("SQLite has no table rights");
    OpenTdm t(Engine::PostgreSQL);
    QVERIFY(t.ok());
    const QString role
        = TDM::workgroupLogin(QStringLiteral("tst-tdm-%1").arg(QCoreApplication::applicationPid())).first;
    QVERIFY(t.server()->exec(QStringLiteral("REVOKE ALL ON Utils FROM \"%1\"").arg(role)));
    // The password row cannot be read: the program must ask rather than start unprotected.
    QVERIFY(t.dm.isPasswordSet());
}

void TestTDM::executeBindsNamedParameters()
{
    OpenTdm t(EngineTest::engine());
    QVERIFY2(t.ok(), qPrintable(t.dm.openError()));
    // A value that would end the statement if it were joined into the text.
    const QString tricky = "O'Brien'); DELETE FROM Medics; --";
    QVERIFY(t.dm.execute("INSERT INTO Medics (MedicNum, LASTNAME) VALUES (:num, :name)",
                         {{"num", "7"}, {":name", tricky}}));
    QVERIFY(t.dm.execute("INSERT INTO Medics (MedicNum) VALUES ('8')"));
    QCOMPARE(scalar(t.dm.ADOConnection(), "SELECT LASTNAME FROM Medics WHERE MedicNum = :n", {{"n", "7"}}).toString(),
             tricky);
    QVERIFY(t.dm.execute("UPDATE Medics SET FIRSTNAME = :f WHERE MedicNum = :n", {{"f", "Lee"}, {"n", "8"}}));
    QCOMPARE(scalar(t.dm.ADOConnection(), "SELECT count(*) FROM Medics WHERE FIRSTNAME = 'Lee'").toInt(), 1);
    QVERIFY(!t.dm.lastProviderError().isValid());
}

void TestTDM::executeReportsDuplicateKeys()
{
    OpenTdm t(EngineTest::engine());
    QVERIFY2(t.ok(), qPrintable(t.dm.openError()));
    QVERIFY(t.dm.execute("INSERT INTO Medics (MedicNum) VALUES (:n)", {{"n", "42"}}));
    DbError error;
    QVERIFY(!t.dm.execute("INSERT INTO Medics (MedicNum) VALUES (:n)", {{"n", "42"}}, &error));
    QCOMPARE(error.sqlState, DbError::DuplicateKey);
    QCOMPARE(t.dm.lastProviderError().sqlState, DbError::DuplicateKey);
    QCOMPARE(t.dm.lastProviderError().description, error.description);

    // The newest error wins; a refused foreign key is no duplicate.
    QVERIFY(!t.dm.execute("INSERT INTO MedicXSite (MedicNum, SiteID) VALUES ('42', 999)"));
    QVERIFY(t.dm.lastProviderError().isValid());
    QVERIFY(!t.dm.lastProviderError().isDuplicateKey());

    t.dm.setLastProviderError(DbError::make("set by a data set", "Vantrel", "3022"));
    QCOMPARE(t.dm.lastProviderError().description, QString("set by a data set"));
}

void TestTDM::datesAndBooleansRoundTrip()
{
    OpenTdm t(EngineTest::engine());
    QVERIFY2(t.ok(), qPrintable(t.dm.openError()));
    const Dialect &d = t.dm.dialect();
    const QDateTime issued(QDate(2024, 3, 10), QTime(0, 0)); // the day the clocks change in New York
    const QDateTime expires(QDate(2026, 11, 1), QTime(23, 30, 15));
    QVERIFY(t.dm.execute("INSERT INTO Medics (MedicNum, DOB) VALUES ('1', :dob)",
                         {{"dob", d.toDb(QDate(1979, 12, 31), FieldKind::DateTime)}}));
    QVERIFY(t.dm.execute("INSERT INTO Certs (CertName, CertFull, RenewalCycle, Required) VALUES ('CPR', 'CPR', 2, :r)",
                         {{"r", d.toDb(true, FieldKind::YesNo)}}));
    QVERIFY(t.dm.execute("INSERT INTO MedicXCert (MedicNum, CertID, Instructor, Issued, Expires)"
                         " VALUES ('1', 1, :i, :issued, :expires)",
                         {{"i", d.toDb(false, FieldKind::YesNo)},
                          {"issued", d.toDb(issued, FieldKind::DateTime)},
                          {"expires", d.toDb(expires, FieldKind::DateTime)}}));
    const QSqlDatabase db = t.dm.ADOConnection();
    QCOMPARE(d.fromDb(scalar(db, "SELECT Issued FROM MedicXCert"), FieldKind::DateTime).toDateTime(), issued);
    QCOMPARE(d.fromDb(scalar(db, "SELECT Expires FROM MedicXCert"), FieldKind::DateTime).toDateTime(), expires);
    QCOMPARE(d.fromDb(scalar(db, "SELECT DOB FROM Medics"), FieldKind::DateTime).toDateTime(),
             QDateTime(QDate(1979, 12, 31), QTime(0, 0)));
    QCOMPARE(d.fromDb(scalar(db, "SELECT Required FROM Certs"), FieldKind::YesNo).toBool(), true);
    QCOMPARE(d.fromDb(scalar(db, "SELECT Instructor FROM MedicXCert"), FieldKind::YesNo).toBool(), false);
    if (db.driverName() == "QSQLITE")
        QCOMPARE(scalar(db, "SELECT Expires FROM MedicXCert").toString(), QString("2026-11-01 23:30:15"));

    // A QDateTime bound as it is keeps its wall-clock time on the server too.
    QVERIFY(t.dm.execute("UPDATE Medics SET HireDate = :h", {{"h", expires}}));
    QCOMPARE(d.fromDb(scalar(db, "SELECT HireDate FROM Medics"), FieldKind::DateTime).toDateTime(), expires);

    // A date range on midnight bounds, as the reminder queries bind it.
    const QVariantMap range{{"from", d.toDb(QDate(2026, 11, 1), FieldKind::DateTime)},
                            {"to", d.toDb(QDate(2026, 11, 2), FieldKind::DateTime)}};
    QCOMPARE(scalar(db, "SELECT count(*) FROM MedicXCert WHERE Expires >= :from AND Expires < :to", range).toInt(), 1);
    QCOMPARE(
        scalar(db, "SELECT count(*) FROM Certs WHERE Required = :t", {{"t", d.toDb(true, FieldKind::YesNo)}}).toInt(),
        1);
}

void TestTDM::upgradeOfALegacyFile()
{
    if (EngineTest::isPostgres())
        QSKIP(fileOnly);
    QTemporaryDir dir;
    QVERIFY(TDM::createDatabase(dir.path(), kUser, kPassword, nullptr));
    QVERIFY(QFile::remove(dir.filePath("medic.mdb")));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "legacy");
        db.setDatabaseName(dir.filePath("medic.mdb"));
        QVERIFY(db.open());
        QFile script(VANTREL_FIXTURES "/db/legacy_base.sql");
        QVERIFY(script.open(QIODevice::ReadOnly));
        for (const QString &sql : QString::fromUtf8(script.readAll()).split(";\n", Qt::SkipEmptyParts))
            QVERIFY2(QSqlQuery(db).exec(sql), qPrintable(sql));
    }
    QSqlDatabase::removeDatabase("legacy");
    TDM dm;
    QVERIFY2(dm.open(kUser, kPassword, dir.path()), qPrintable(dm.openError()));
    QCOMPARE(dm.upgrade(), QStringList());
    QVERIFY(dm.execute("UPDATE Medics SET SSN4 = :s, Notes = :n", {{"s", "1234"}, {"n", "x"}}));
    QVERIFY(dm.execute("INSERT INTO Categories (CatName) VALUES ('Airway')"));
    QCOMPARE(SchemaBuilder::version(dm.ADOConnection()), Schema::currentVersion());
}

void TestTDM::openTellsBusyDamagedAndForeignApart_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("written by another copy") << "busy"
                                             << "is in use by another copy of Vantrel; try again";
    QTest::newRow("cut to 100 KB") << "cut"
                                   << "is damaged";
    QTest::newRow("page overwritten") << "overwritten"
                                      << "is damaged";
    QTest::newRow("text file") << "text"
                               << "is not a Vantrel database";
    QTest::newRow("whole file") << ""
                                << "";
}

void TestTDM::openTellsBusyDamagedAndForeignApart()
{
    if (EngineTest::isPostgres())
        QSKIP(fileOnly);
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(TDM::createDatabase(dir.path(), kUser, kPassword, nullptr));
    const QString path = dir.filePath("medic.mdb");
    // About a megabyte of rows, so the tables reach far past the first pages.
    QVERIFY(execOnFile(path, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
                             "INSERT INTO Medics (MedicNum, LASTNAME, ADDRESS, CITY) SELECT 'M' || i, 'Name ' || i, "
                             "printf('%030d Main Street', i), printf('City %030d', i) FROM n"));
    QVERIFY(QFileInfo(path).size() > 500 * 1024);
    if (kind == "cut") {
        QFile f(path);
        QVERIFY(f.resize(100 * 1024));
    } else if (kind == "overwritten") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(f.size() / 2 / 4096 * 4096));
        QVERIFY(f.write(QByteArray(4096, '\x5a')) == 4096);
    } else if (kind == "text") {
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::copy(VANTREL_FIXTURES "/db/not_a_database.txt", path));
    }
    const QStringList before = listing(dir.path());
    const QByteArray contents = digest(path);
    const QString other = QStringLiteral("tst_tdm_other_copy");
    QSqlDatabase copy;
    if (kind == "busy") {
        // The other copy is in the middle of writing its changes to the file.
        copy = QSqlDatabase::addDatabase("QSQLITE", other);
        copy.setDatabaseName(path);
        QVERIFY(copy.open());
        QVERIFY(QSqlQuery(copy).exec("BEGIN EXCLUSIVE"));
        QVERIFY(QSqlQuery(copy).exec("UPDATE Medics SET CITY = 'Elsewhere'"));
    }

    TDM dm;
    const bool opened = dm.open(kUser, kPassword, dir.path());
    if (copy.isOpen()) {
        QSqlQuery(copy).exec("ROLLBACK");
        copy.close();
    }
    copy = QSqlDatabase();
    QSqlDatabase::removeDatabase(other);
    if (expected.isEmpty()) {
        QVERIFY2(opened, qPrintable(dm.openError()));
        QCOMPARE(scalar(dm.ADOConnection(), "SELECT count(*) FROM Medics").toInt(), 6000);
        return;
    }
    QVERIFY(!opened);
    QVERIFY2(dm.openError().contains(expected), qPrintable(dm.openError()));
    QVERIFY2(dm.openError().contains(QDir::toNativeSeparators(path)), qPrintable(dm.openError()));
    QCOMPARE(listing(dir.path()), before);
    QCOMPARE(digest(path), contents);
    // Once the other copy is done, the next try gets in.
    if (kind == "busy")
        QVERIFY2(dm.open(kUser, kPassword, dir.path()), qPrintable(dm.openError()));
}

void TestTDM::openRefusesANewerOrIncompleteSchema_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected"); // "" : opens
    const QString newer = QString::number(Schema::currentVersion() + 1);
    QTest::newRow("newer version with a table of its own")
        << "UPDATE SchemaVersion SET Version = " + newer + ";\nCREATE TABLE Shifts (ShiftID INTEGER)"
        << "was made by a newer version of Vantrel (database version " + newer;
    QTest::newRow("no certification tables")
        << "DROP TABLE CertFiles;\nDROP TABLE CERequirementCategories;\nDROP TABLE "
           "CERequirementParts;\nDROP TABLE CERequirements;\n"
           "DROP TABLE MedicXCert;\nDROP TABLE Certs"
        << "the tables Certs, MedicXCert are missing";
    QTest::newRow("no sites of medics") << "DROP TABLE MedicXSite"
                                        << "the table MedicXSite is missing";
    // Later versions' tables and the work tables are made again.
    QTest::newRow("no CEU or work tables") << "DROP TABLE CertFiles;\nDROP TABLE MedicCEUs;\nDROP TABLE "
                                              "Classes;\nDROP TABLE Categories;\nDROP TABLE Utils;\n"
                                              "DROP TABLE output_source"
                                           << "";
    QTest::newRow("own version") << ""
                                 << "";
    QTest::newRow("version -1") << "UPDATE SchemaVersion SET Version = -1"
                                << "holds the version -1, which is below 0";
    // Values PostgreSQL's integer column cannot hold.
    QTest::newRow("file only: version 2^31") << "UPDATE SchemaVersion SET Version = 2147483648"
                                             << "holds the version 2147483648, which is beyond any version number";
    QTest::newRow("file only: version 1e10") << "UPDATE SchemaVersion SET Version = 1e10"
                                             << "holds the version 10000000000, which is beyond any version number";
    QTest::newRow("file only: version text") << "UPDATE SchemaVersion SET Version = 'twelve'"
                                             << "holds the version twelve, which is not a number";
}

void TestTDM::openRefusesANewerOrIncompleteSchema()
{
    const Engine engine = EngineTest::engine();
    QFETCH(QString, script);
    QFETCH(QString, expected);
    if (engine != Engine::SQLite && QByteArray(QTest::currentDataTag()).startsWith("file only"))
        QSKIP("the server's column holds no such value");
    WorkgroupDatabase wdb(engine, roleKey());
    QVERIFY(wdb.ok());
    if (!script.isEmpty()) {
        if (wdb.server())
            QVERIFY(wdb.server()->exec(script));
        else
            QVERIFY(execOnFile(wdb.path("medic.mdb"), script));
    }
    const QByteArray contents = digest(wdb.path("medic.mdb"));
    TDM dm;
    const bool opened = wdb.open(dm);
    if (expected.isEmpty()) {
        QVERIFY2(opened, qPrintable(dm.openError()));
        const QStringList failures = dm.upgrade();
        // On a server the program's login changes rows only: the
        // administrator adds what is missing.
        if (wdb.server() && !script.isEmpty()) {
            QCOMPARE(failures.size(), 1);
            QVERIFY2(failures.first().contains("vantrel-sample --upgrade"), qPrintable(failures.first()));
            QCOMPARE(SchemaBuilder::upgrade(wdb.server()->db()), QStringList());
            QString error;
            QVERIFY2(ServerAccount::grantProgramRights(wdb.server()->db(), wdb.user(), &error), qPrintable(error));
            QCOMPARE(dm.upgrade(), QStringList());
        } else {
            QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
        }
        for (const TableDef &table : Schema::tables())
            QVERIFY2(dm.execute("SELECT count(*) FROM " + table.name), qPrintable(table.name));
        QCOMPARE(SchemaBuilder::version(dm.ADOConnection()), Schema::currentVersion());
        return;
    }
    QVERIFY(!opened);
    QVERIFY2(dm.openError().contains(expected), qPrintable(dm.openError()));
    QVERIFY2(dm.openError().contains("left unchanged"), qPrintable(dm.openError()));
    if (engine == Engine::SQLite) {
        QVERIFY2(dm.openError().contains(QDir::toNativeSeparators(wdb.path("medic.mdb"))), qPrintable(dm.openError()));
        QCOMPARE(digest(wdb.path("medic.mdb")), contents);
        return;
    }
    QVERIFY2(dm.openError().contains(wdb.server()->location()), qPrintable(dm.openError()));
    // The upgrade itself refuses as well, and makes nothing.
    const QString state = schemaState(wdb.server()->db());
    const QStringList failures = SchemaBuilder::upgrade(wdb.server()->db());
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures.first().contains(expected), qPrintable(failures.first()));
    QCOMPARE(schemaState(wdb.server()->db()), state);
}

QTEST_GUILESS_MAIN(TestTDM)
#include "tst_tdm.moc"

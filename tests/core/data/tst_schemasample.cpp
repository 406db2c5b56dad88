#include "core/data/Dialect.h"
#include "core/data/SchemaBuilder.h"
#include "core/data/TDM.h"
#include "core/data/WorkgroupFile.h"

#include "EngineTest.h"
#include "TestDatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kTool = QStringLiteral(VANTREL_BIN_DIR "/vantrel-sample");

struct Run
{
    int exitCode = -1;
    QString output;
};

Run runTool(const QStringList &arguments, const QString &workingDirectory = QString())
{
    QProcess p;
    if (!workingDirectory.isEmpty())
        p.setWorkingDirectory(workingDirectory);
    p.start(kTool, arguments);
    Run r;
    if (!p.waitForFinished(120000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return r;
}

QStringList rows(const QSqlDatabase &db, const QString &sql, const QVariantMap &params = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bindValue(":" + it.key(), it.value());
    if (!q.exec())
        return {"error: " + q.lastError().text()};
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << q.value(i).toString();
        out << cells.join('|');
    }
    return out;
}

int number(const QSqlDatabase &db, const QString &sql, const QVariantMap &params = {})
{
    const QStringList r = rows(db, sql, params);
    return r.size() == 1 ? r.first().toInt() : -1;
}

QByteArray digest(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

const QDate kToday(2025, 6, 15);

const char *const fileOnly = "The tool writes medic.mdb, an SQLite file, unless --server is given";

} // namespace

class TestSchemaSample : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void initTestCase();
    void init() { SKIP_UNAVAILABLE_ENGINE(); }
    void demoHasEveryCase();
    void sameArgumentsSameData();
    void neverOverwrites();
    void emptySeedDatabase();
    void keyNamesTheAccount();
    void badArguments_data();
    void badArguments();
    void manyMedics();
    void serverInstallation();

private:
    void verifyDemo(const QSqlDatabase &db, const Dialect &d, int medics);
};

void TestSchemaSample::initTestCase()
{
    QVERIFY2(QFileInfo(kTool).isExecutable(), "build the target vantrel-sample first");
}

void TestSchemaSample::verifyDemo(const QSqlDatabase &db, const Dialect &d, int medics)
{
    QCOMPARE(number(db, "SELECT count(*) FROM Medics"), medics);
    QCOMPARE(number(db, "SELECT count(*) FROM Sites"), 6);
    QCOMPARE(number(db, "SELECT count(*) FROM Certs"), 10);
    const QVariant today = d.toDb(kToday, FieldKind::DateTime);
    auto inRange = [&](int from, int to) {
        return number(db, "SELECT count(*) FROM MedicXCert WHERE Expires >= :a AND Expires <= :b",
                      {{"a", d.toDb(kToday.addDays(from), FieldKind::DateTime)},
                       {"b", d.toDb(kToday.addDays(to), FieldKind::DateTime)}});
    };
    QVERIFY(number(db, "SELECT count(*) FROM MedicXCert WHERE Expires <= :t", {{"t", today}}) > 0);
    QVERIFY(number(db, "SELECT count(*) FROM MedicXCert WHERE Expires = :t", {{"t", today}}) > 0);
    QVERIFY(inRange(1, 30) > 0);
    QVERIFY(inRange(31, 60) > 0);
    QVERIFY(inRange(61, 90) > 0);
    QVERIFY(number(db, "SELECT count(*) FROM MedicXCert WHERE Expires > :t",
                   {{"t", d.toDb(kToday.addDays(90), FieldKind::DateTime)}})
            > 0);
    // The letter prints the name in a column about 14 characters wide.
    QVERIFY(number(db, "SELECT max(length(CertName)) FROM Certs") <= 14);
    // A reminder run gives both letters (medic or main site without e-mail)
    // and e-mails, one of them to a medic on two sites (two supervisors copied).
    const QString due = "SELECT Medics.MedicNum FROM Medics"
                        " INNER JOIN MedicXSite ON MedicXSite.MedicNum = Medics.MedicNum AND MedicXSite.main = :t"
                        " INNER JOIN Sites ON Sites.SiteID = MedicXSite.SiteID"
                        " WHERE Medics.MedicNum IN (SELECT MedicNum FROM MedicXCert WHERE Expires <= :due) AND ";
    const QVariantMap dueParams{{"t", d.toDb(true, FieldKind::YesNo)},
                                {"due", d.toDb(kToday.addDays(90), FieldKind::DateTime)}};
    QVERIFY(number(db, "SELECT count(*) FROM (" + due + "(Medics.email IS NULL OR Sites.email IS NULL)) x", dueParams)
            > 0);
    QVERIFY(number(db,
                   "SELECT count(*) FROM (" + due
                       + "Medics.email IS NOT NULL AND Sites.email IS NOT NULL AND Medics.MedicNum IN"
                         " (SELECT MedicNum FROM MedicXSite GROUP BY MedicNum HAVING count(*) = 2)) x",
                   dueParams)
            > 0);
    // Letters and e-mails both occur.
    QVERIFY(number(db, "SELECT count(*) FROM Medics WHERE email IS NULL") > 0);
    QVERIFY(number(db, "SELECT count(*) FROM Medics WHERE email IS NOT NULL") > 0);
    QVERIFY(number(db, "SELECT count(*) FROM Sites WHERE email IS NULL") > 0);
    // Exactly one main site per medic, and some medics on two sites.
    QCOMPARE(number(db, "SELECT count(*) FROM MedicXSite WHERE main = :t", {{"t", d.toDb(true, FieldKind::YesNo)}}),
             medics);
    QCOMPARE(number(db,
                    "SELECT count(*) FROM (SELECT MedicNum FROM MedicXSite WHERE main = :t GROUP BY MedicNum"
                    " HAVING count(*) > 1) x",
                    {{"t", d.toDb(true, FieldKind::YesNo)}}),
             0);
    QVERIFY(number(db, "SELECT count(*) FROM (SELECT MedicNum FROM MedicXSite GROUP BY MedicNum HAVING count(*) = 2) x")
            > 0);
    QCOMPARE(number(db, "SELECT count(*) FROM Medics WHERE MedicNum NOT IN (SELECT MedicNum FROM MedicXSite)"), 0);
    QVERIFY(number(db, "SELECT count(*) FROM Categories") > 0);
    QVERIFY(number(db, "SELECT count(*) FROM Classes WHERE CategoryID IS NOT NULL") > 0);
    QVERIFY(number(db, "SELECT count(*) FROM MedicCEUs") > 0);
    QCOMPARE(number(db, "SELECT count(*) FROM Utils"), 1);
}

void TestSchemaSample::demoHasEveryCase()
{
    if (EngineTest::isPostgres())
        QSKIP(fileOnly);
    QTemporaryDir dir;
    const Run r = runTool({"--today", "2025-06-15"}, dir.path());
    QVERIFY2(r.exitCode == 0, qPrintable(r.output));
    const auto login = TDM::workgroupLogin("Vantrel-EMS-2004");
    TDM dm;
    QVERIFY2(dm.open(login.first, login.second, dir.path()), qPrintable(dm.openError()));
    verifyDemo(dm.ADOConnection(), dm.dialect(), 40);
    QCOMPARE(dm.upgrade(), QStringList());
    QVERIFY(!dm.isPasswordSet());
}

void TestSchemaSample::sameArgumentsSameData()
{
    if (EngineTest::isPostgres())
        QSKIP(fileOnly);
    QTemporaryDir one, two;
    QCOMPARE(runTool({"--today", "2025-06-15", "--out", one.path()}).exitCode, 0);
    QCOMPARE(runTool({"--today", "2025-06-15", "--out", two.path()}).exitCode, 0);
    const auto login = TDM::workgroupLogin("Vantrel-EMS-2004");
    TDM a, b;
    QVERIFY(a.open(login.first, login.second, one.path()));
    QVERIFY(b.open(login.first, login.second, two.path()));
    for (const QString sql :
         {"SELECT * FROM Medics ORDER BY MedicNum", "SELECT * FROM MedicXCert ORDER BY MedicNum, CertID",
          "SELECT * FROM MedicXSite ORDER BY MedicNum, SiteID", "SELECT * FROM MedicCEUs ORDER BY MedicCEUID",
          "SELECT * FROM Sites ORDER BY SiteID"}) {
        const QStringList fromA = rows(a.ADOConnection(), sql);
        QVERIFY(fromA.size() > 1);
        QCOMPARE(fromA, rows(b.ADOConnection(), sql));
    }
}

void TestSchemaSample::neverOverwrites()
{
    if (EngineTest::isPostgres())
        QSKIP(fileOnly);
    QTemporaryDir dir;
    QCOMPARE(runTool({"--out", dir.path(), "--medics", "3"}).exitCode, 0);
    const QByteArray before = digest(dir.filePath("medic.mdb"));
    const QByteArray mdw = digest(dir.filePath("medic.mdw"));
    const Run again = runTool({"--out", dir.path(), "--empty"});
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.output.contains("already exists"), qPrintable(again.output));
    QCOMPARE(digest(dir.filePath("medic.mdb")), before);
    QCOMPARE(digest(dir.filePath("medic.mdw")), mdw);
}

void TestSchemaSample::emptySeedDatabase()
{
    if (EngineTest::isPostgres())
        QSKIP(fileOnly);
    QTemporaryDir dir;
    const Run r = runTool({"--empty", "--out", dir.path() + "/seed"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.output));
    const auto login = TDM::workgroupLogin("Vantrel-EMS-2004");
    TDM dm;
    QVERIFY2(dm.open(login.first, login.second, dir.path() + "/seed"), qPrintable(dm.openError()));
    for (const QString table : {"Medics", "Sites", "Certs", "MedicXCert", "MedicXSite", "Classes", "Categories",
                                "MedicCEUs", "output_source"})
        QCOMPARE(number(dm.ADOConnection(), "SELECT count(*) FROM " + table), 0);
    QCOMPARE(number(dm.ADOConnection(), "SELECT count(*) FROM Utils"), 1);
    QCOMPARE(SchemaBuilder::version(dm.ADOConnection()), Schema::currentVersion());
}

void TestSchemaSample::keyNamesTheAccount()
{
    if (EngineTest::isPostgres())
        QSKIP(fileOnly);
    QTemporaryDir dir;
    QCOMPARE(runTool({"--empty", "--key", "Other-Key-123456", "--out", dir.path()}).exitCode, 0);
    const auto mine = TDM::workgroupLogin("Other-Key-123456");
    const auto standard = TDM::workgroupLogin("Vantrel-EMS-2004");
    TDM dm;
    QVERIFY(!dm.open(standard.first, standard.second, dir.path()));
    QVERIFY(dm.openError().contains("login refused"));
    QVERIFY2(dm.open(mine.first, mine.second, dir.path()), qPrintable(dm.openError()));
}

void TestSchemaSample::badArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("impossible date") << QStringList{"--today", "2025-13-01"};
    QTest::newRow("medics no number") << QStringList{"--medics", "many"};
    QTest::newRow("negative medics") << QStringList{"--medics", "-4"};
    QTest::newRow("server option smuggled") << QStringList{"--server", "host=h dbname=d options=-csearch_path=x"};
    QTest::newRow("server without database") << QStringList{"--server", "host=h user=admin"};
    QTest::newRow("server without administrator") << QStringList{"--server", "host=h dbname=d"};
    QTest::newRow("rekey without server") << QStringList{"--rekey"};
}

void TestSchemaSample::badArguments()
{
    if (EngineTest::isPostgres())
        QSKIP("Refused before any database is touched");
    QFETCH(QStringList, arguments);
    QTemporaryDir dir;
    const Run r = runTool(arguments, dir.path());
    QCOMPARE(r.exitCode, 1);
    QVERIFY(!r.output.isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

void TestSchemaSample::manyMedics()
{
    if (EngineTest::isPostgres())
        QSKIP(fileOnly);
    QTemporaryDir dir;
    const Run r = runTool({"--medics", "10000", "--today", "2025-06-15", "--out", dir.path()});
    QVERIFY2(r.exitCode == 0, qPrintable(r.output));
    const auto login = TDM::workgroupLogin("Vantrel-EMS-2004");
    TDM dm;
    QVERIFY(dm.open(login.first, login.second, dir.path()));
    verifyDemo(dm.ADOConnection(), dm.dialect(), 10000);
}

namespace {

QString serverKeyOf(const QString &folder)
{
    WorkgroupFile mdw;
    return mdw.load(QDir(folder).filePath("medic.mdw"), nullptr) ? mdw.value("Server", "WorkgroupKey") : QString();
}

void dropRole(const QString &role)
{
    if (!role.isEmpty())
        QVERIFY(TestDatabase::adminExec(QString("DROP ROLE IF EXISTS \"%1\"").arg(role)));
}

} // namespace

void TestSchemaSample::serverInstallation()
{
    if (!EngineTest::isPostgres())
        QSKIP("The server installation needs a server");
    QTemporaryDir first, second;
    QString firstRole, secondRole;
    {
        TestDatabase target(TestDatabase::Engine::PostgreSQL);
        const QString conninfo = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 sslmode=disable")
                                     .arg(TestDatabase::pgSetting("host"), TestDatabase::pgSetting("port"),
                                          target.location(), TestDatabase::pgSetting("user"));
        // The shipped key's login anyone can compute: refused, nothing made.
        const Run shipped = runTool({"--server", conninfo, "--key", "Vantrel-EMS-2004", "--out", first.path()});
        QCOMPARE(shipped.exitCode, 1);
        QVERIFY2(shipped.output.contains("every package ships"), qPrintable(shipped.output));
        QCOMPARE(number(target.db(), "SELECT count(*) FROM pg_tables WHERE schemaname = current_schema()"), 0);

        // No key: a random one, kept in the [Server] section it writes.
        const Run r = runTool({"--server", conninfo, "--today", "2025-06-15", "--out", first.path()});
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));
        const QString key = serverKeyOf(first.path());
        QCOMPARE(key.size(), 43);
        QVERIFY(!r.output.contains(key));
        const auto login = TDM::workgroupLogin(key);
        firstRole = login.first;
        QVERIFY(!r.output.contains(login.second));
        QCOMPARE(QFileInfo(first.filePath("medic.mdw")).permissions()
                     & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions());
        QCOMPARE(number(target.db(), "SELECT count(*) FROM pg_tables WHERE schemaname = current_schema() "
                                     "AND tableowner <> current_user"),
                 0);

        // Every workstation gets that file; the key in it names the login.
        const auto shippedLogin = TDM::workgroupLogin("Vantrel-EMS-2004");
        {
            TDM dm;
            QVERIFY2(dm.open(shippedLogin.first, shippedLogin.second, first.path()), qPrintable(dm.openError()));
            verifyDemo(dm.ADOConnection(), dm.dialect(), 40);
            QCOMPARE(dm.upgrade(), QStringList());
            QVERIFY(dm.execute("UPDATE Medics SET FirstName = 'Ana' WHERE MedicNum = (SELECT min(MedicNum) FROM "
                               "Medics)"));
        }
        // A second run finds the schema there and leaves it alone.
        const Run again = runTool({"--server", conninfo, "--empty", "--out", second.path()});
        QCOMPARE(again.exitCode, 1);
        QCOMPARE(number(target.db(), "SELECT count(*) FROM Medics"), 40);

        // Re-keying: a new login replaces the old one, the rows stay.
        const Run rekey = runTool({"--server", conninfo, "--rekey", "--out", second.path()});
        QVERIFY2(rekey.exitCode == 0, qPrintable(rekey.output));
        QVERIFY2(rekey.output.contains(firstRole + " has no rights here"), qPrintable(rekey.output));
        const QString newKey = serverKeyOf(second.path());
        QVERIFY(!newKey.isEmpty() && newKey != key);
        secondRole = TDM::workgroupLogin(newKey).first;
        {
            TDM dm;
            QVERIFY2(dm.open(shippedLogin.first, shippedLogin.second, second.path()), qPrintable(dm.openError()));
            QCOMPARE(number(dm.ADOConnection(), "SELECT count(*) FROM Medics"), 40);
        }
        TDM old;
        const bool opened = old.open(shippedLogin.first, shippedLogin.second, first.path());
        QVERIFY(!opened || !QSqlQuery(old.ADOConnection()).exec("SELECT count(*) FROM Medics"));
    }
    // Nothing of the dropped database holds the roles any more.
    dropRole(firstRole);
    dropRole(secondRole);
}

QTEST_GUILESS_MAIN(TestSchemaSample)
#include "tst_schemasample.moc"

#include "core/data/TDM.h"
#include "core/settings/TIniParams.h"

#include "LegacyMedicFile.h"
#include "OfficeFixtures.h"
#include "TestDatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace OfficeFixtures;

namespace {

const QString kTool = QStringLiteral(VANTREL_BIN_DIR "/vantrel-import");

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

Run runTool(const QStringList &arguments)
{
    QProcess p;
    p.start(kTool, arguments);
    Run r;
    if (!p.waitForFinished(120000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QByteArray digest(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// vantrel-import as the office runs it: the files it writes and never
// replaces, its lines and exit codes, a damaged file refused untouched, and
// a PostgreSQL schema filled.
class TestVantrelImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void writesTheNewFilesAndTheReport();
    void rowsSetAsideEndWithOne();
    void aFileThatCannotBeReadEndsWithTwoAndIsUnchanged_data();
    void aFileThatCannotBeReadEndsWithTwoAndIsUnchanged();
    void existingFilesAreNeverReplaced_data();
    void existingFilesAreNeverReplaced();
    void fillsAServerSchema();

private:
    QString oldFile(const LegacyMedicFile &file);

    QTemporaryDir m_dir;
    int m_files = 0;
};

void TestVantrelImport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFileInfo(kTool).isExecutable(), qPrintable(kTool));
}

QString TestVantrelImport::oldFile(const LegacyMedicFile &file)
{
    const QString path = m_dir.filePath(QStringLiteral("old-%1.mdb").arg(++m_files));
    return file.write(path) ? path : QString();
}

void TestVantrelImport::writesTheNewFilesAndTheReport()
{
    LegacyMedicFile file;
    smallOffice(file);
    const QString from = oldFile(file);
    const QString out = m_dir.filePath("office");
    const Run run = runTool({"--from", from, "--out", out});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = run.out.split('\n');
    QCOMPARE(lines.mid(0, 10),
             (QStringList{"Medics: 3 read, 3 written", "Certs: 3 read, 3 written", "Sites: 2 read, 2 written",
                          "MedicXSite: 3 read, 3 written", "MedicXCert: 3 read, 3 written",
                          "Categories: 2 read, 2 written", "Classes: 3 read, 3 written", "MedicCEUs: 3 read, 3 written",
                          "Utils: 1 read, 1 written", "output_source: 1 read, 1 written"}));
    QCOMPARE(entries(out), (QStringList{"import-report.txt", "medic.mdb", "medic.mdw"}));

    // The program opens it with the login of its default settings.
    TDM dm;
    const auto [user, password] = TDM::workgroupLogin(TIniParams::defaultWorkgroupKey());
    QVERIFY2(dm.open(user, password, out), qPrintable(dm.openError()));
    QSqlQuery q(dm.ADOConnection());
    QVERIFY(q.exec("SELECT LASTNAME FROM Medics WHERE MedicNum = 'a-1001'") && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Abernathy"));
    QVERIFY(dm.upgrade().isEmpty());

    QFile report(QDir(out).filePath("import-report.txt"));
    QVERIFY(report.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(report.readAll());
    QVERIFY2(text.contains("Every value read back equals the value read from the old file."), qPrintable(text));
    QVERIFY(text.contains(QRegularExpression("Medics: 3 rows, checksum [0-9a-f]{16} - equal to the old file")));
    QCOMPARE(report.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther), QFile::Permissions());
}

void TestVantrelImport::rowsSetAsideEndWithOne()
{
    LegacyMedicFile file;
    smallOffice(file);
    file.add("MedicXSite", {{"MedicNum", "Z-9"}, {"SiteID", 1}});
    file.add("Medics", {{"MedicNum", "c-3003"}});
    const QString out = m_dir.filePath("aside");
    const Run run = runTool({"--from", oldFile(file), "--out", out});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.out.contains("Medics: 4 read, 3 written, 1 set aside in Medics_orphans\n"), qPrintable(run.out));
    QVERIFY(run.out.contains("  Medics row with MedicNum \"c-3003\": an earlier row has the same MedicNum (letters "
                             "compared without case)\n"));
    QVERIFY(run.out.contains(
        "  MedicXSite row with MedicNum \"Z-9\", SiteID 1: MedicNum \"Z-9\" links to no row of Medics\n"));
    QCOMPARE(entries(out), (QStringList{"import-report.txt", "medic.mdb", "medic.mdw"}));
}

void TestVantrelImport::aFileThatCannotBeReadEndsWithTwoAndIsUnchanged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    LegacyMedicFile file;
    smallOffice(file);
    const QByteArray whole = file.writer().bytes();
    QTest::newRow("cut after the header page") << whole.left(4096);
    QByteArray scribbled = whole;
    scribbled.replace(2 * 4096, 256, QByteArray(256, '\x5a'));
    QTest::newRow("catalog overwritten") << scribbled;
    QTest::newRow("not a Jet file") << QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\0');
}

void TestVantrelImport::aFileThatCannotBeReadEndsWithTwoAndIsUnchanged()
{
    QFETCH(QByteArray, bytes);
    const QString from = m_dir.filePath(QStringLiteral("bad-%1.mdb").arg(++m_files));
    QFile f(from);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    const QByteArray before = digest(from);
    const QString out = m_dir.filePath(QStringLiteral("bad-out-%1").arg(m_files));
    const Run run = runTool({"--from", from, "--out", out});
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.err.contains("vantrel-import: "));
    QCOMPARE(digest(from), before);
    // Only the report, which says why.
    QCOMPARE(entries(out), QStringList{"import-report.txt"});
}

void TestVantrelImport::existingFilesAreNeverReplaced_data()
{
    QTest::addColumn<QString>("existing");
    QTest::newRow("medic.mdb") << "medic.mdb";
    QTest::newRow("medic.mdw") << "medic.mdw";
    QTest::newRow("import-report.txt") << "import-report.txt";
}

void TestVantrelImport::existingFilesAreNeverReplaced()
{
    QFETCH(QString, existing);
    LegacyMedicFile file;
    smallOffice(file);
    const QString out = m_dir.filePath(QStringLiteral("taken-%1").arg(existing));
    QVERIFY(QDir().mkpath(out));
    QFile f(QDir(out).filePath(existing));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("keep me");
    f.close();
    const Run run = runTool({"--from", oldFile(file), "--out", out});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains("already exists; it is left unchanged"), qPrintable(run.err));
    QCOMPARE(entries(out), QStringList{existing});
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("keep me"));
}

void TestVantrelImport::fillsAServerSchema()
{
    if (!TestDatabase::postgresAvailable())
        QSKIP("VANTREL_TEST_PG is not set");
    TestDatabase server(TestDatabase::Engine::PostgreSQL);
    QVERIFY(server.isOpen());
    LegacyMedicFile file;
    smallOffice(file);
    file.add("MedicXCert", {{"MedicNum", "A-1001"}, {"CertID", 99}});
    const QString key = QStringLiteral("tst-vantrelimport-key");
    const QString out = m_dir.filePath("server-report");
    const QString conninfo = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 sslmode=disable")
                                 .arg(TestDatabase::pgSetting("host"), TestDatabase::pgSetting("port"),
                                      server.location(), TestDatabase::pgSetting("user"));
    const Run run = runTool({"--from", oldFile(file), "--server", conninfo, "--key", key, "--out", out});
    QVERIFY2(run.exitCode == 1, qPrintable(run.out + run.err));
    QVERIFY(run.out.contains("MedicXCert: 4 read, 3 written, 1 set aside in MedicXCert_orphans"));
    QCOMPARE(entries(out), (QStringList{"import-report.txt", "medic.mdw"}));

    // The tables, the _orphans one among them, are the administrator's; the
    // program's login, named by the key in the medic.mdw written, reads them.
    const QString role = TDM::workgroupLogin(key).first;
    QSqlQuery q(server.db());
    QVERIFY(q.exec("SELECT count(*) FROM Medics") && q.next());
    QCOMPARE(q.value(0).toInt(), 3);
    QVERIFY(q.exec("SELECT DISTINCT tableowner = current_user FROM pg_tables "
                   "WHERE tablename IN ('medics', 'medicxcert_orphans')"));
    QVERIFY(q.next() && q.value(0).toBool() && !q.next());
    TDM dm;
    QVERIFY2(dm.open(QString(), QString(), out), qPrintable(dm.openError()));
    QSqlQuery asRole(dm.ADOConnection());
    QVERIFY(asRole.exec("SELECT current_user") && asRole.next());
    QCOMPARE(asRole.value(0).toString(), role);
    QVERIFY(asRole.exec("SELECT CertNum FROM MedicXCert WHERE CertID = 1") && asRole.next());
    QCOMPARE(asRole.value(0).toString(), QStringLiteral("CPR-88213"));
    QVERIFY(asRole.exec("SELECT count(*) FROM MedicXCert_orphans") && asRole.next());
    QCOMPARE(asRole.value(0).toInt(), 1);

    // A schema that is there already is left alone.
    const Run again = runTool(
        {"--from", oldFile(file), "--server", conninfo, "--key", key, "--out", m_dir.filePath("server-again")});
    QCOMPARE(again.exitCode, 2);
    QVERIFY(q.exec("SELECT count(*) FROM Medics") && q.next());
    QCOMPARE(q.value(0).toInt(), 3);
}

QTEST_GUILESS_MAIN(TestVantrelImport)
#include "tst_vantrelimport.moc"

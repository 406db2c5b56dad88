#include "core/data/PasswordVerifier.h"
#include "core/data/Schema.h"
#include "core/data/SchemaBuilder.h"
#include "core/data/ServerAccount.h"
#include "core/data/TDM.h"
#include "core/data/WorkgroupFile.h"

#include "EngineTest.h"
#include "WorkgroupDatabase.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <sodium.h>
#include <sys/stat.h>

namespace {

QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool writeText(const QString &path, const QString &text)
{
    return writeFile(path, text.toUtf8());
}

const char *const fileOnly = "The workgroup file over medic.mdb, an SQLite file";
const char *const serverOnly = "Server logins and roles";

QString roleKey()
{
    return QStringLiteral("tst-wg-%1").arg(QCoreApplication::applicationPid());
}

} // namespace

class TestWorkgroup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init() { SKIP_UNAVAILABLE_ENGINE(); }
    void workgroupLogin_data();
    void workgroupLogin();
    void login_data();
    void login();
    void verifierIsASaltedArgon2idHash();
    void profileFormat();
    void serverSection_data();
    void serverSection();
    void createDatabaseNeverReplacesFiles_data();
    void createDatabaseNeverReplacesFiles();
    void serverLogin_data();
    void serverLogin();
    void serverSchemaBelongsToTheAdministrator();
    void scramVerifierMatchesTheServer();
    void verifierCostHasACeiling_data();
    void verifierCostHasACeiling();
    void newFilesGiveOthersNoRights_data();
    void newFilesGiveOthersNoRights();
};

void TestWorkgroup::workgroupLogin_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    // MD5 "1a0060ba905233ab94e2e5096a2281e2": digits 1-10 and 13-22.
    QTest::newRow("default key") << "Vantrel-EMS-2004"
                                 << "1a0060ba90"
                                 << "33ab94e2e5";
    // MD5 "4032af8d61035123906e58e067140cc5".
    QTest::newRow("other key") << "0123456789abcdef"
                               << "4032af8d61"
                               << "5123906e58";
}

void TestWorkgroup::workgroupLogin()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::noDatabase);
    QFETCH(QString, key);
    QFETCH(QString, user);
    QFETCH(QString, password);
    const auto login = TDM::workgroupLogin(key);
    QCOMPARE(login.first, user);
    QCOMPARE(login.second, password);
}

void TestWorkgroup::login_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("workgroup"); // replaces medic.mdw when set; "-" removes it
    QTest::addColumn<bool>("opens");
    QTest::newRow("built login") << "1a0060ba90"
                                 << "33ab94e2e5"
                                 << "" << true;
    QTest::newRow("account in other case") << "1A0060BA90"
                                           << "33ab94e2e5"
                                           << "" << true;
    QTest::newRow("wrong password") << "1a0060ba90"
                                    << "33ab94e2e4"
                                    << "" << false;
    QTest::newRow("password in other case") << "1a0060ba90"
                                            << "33AB94E2E5"
                                            << "" << false;
    QTest::newRow("unknown account") << "4032af8d61"
                                     << "33ab94e2e5"
                                     << "" << false;
    QTest::newRow("empty password") << "1a0060ba90"
                                    << ""
                                    << "" << false;
    QTest::newRow("no workgroup file") << "1a0060ba90"
                                       << "33ab94e2e5"
                                       << "-" << false;
    QTest::newRow("no verifier") << "1a0060ba90"
                                 << "33ab94e2e5"
                                 << "[Workgroup]\nAccount=1a0060ba90\n"
                                 << false;
    QTest::newRow("verifier of nothing") << "1a0060ba90"
                                         << "33ab94e2e5"
                                         << "[Workgroup]\nAccount=1a0060ba90\nVerifier=33ab94e2e5\n"
                                         << false;
}

void TestWorkgroup::login()
{
    if (EngineTest::isPostgres())
        QSKIP(fileOnly);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, workgroup);
    QFETCH(bool, opens);
    QTemporaryDir dir;
    QString error;
    QVERIFY2(TDM::createDatabase(dir.path(), "1a0060ba90", "33ab94e2e5", &error), qPrintable(error));
    const QString mdw = dir.filePath("medic.mdw");
    if (workgroup == "-")
        QVERIFY(QFile::remove(mdw));
    else if (!workgroup.isEmpty())
        QVERIFY(writeText(mdw, workgroup));
    TDM dm;
    QCOMPARE(dm.open(user, password, dir.path()), opens);
    QCOMPARE(dm.isOpen(), opens);
    if (opens) {
        QVERIFY(dm.openError().isEmpty());
    } else {
        QVERIFY2(dm.openError().contains("login refused"), qPrintable(dm.openError()));
        // The text never echoes what was typed.
        if (!password.isEmpty())
            QVERIFY(!dm.openError().contains(password));
    }
}

void TestWorkgroup::verifierIsASaltedArgon2idHash()
{
    if (EngineTest::isPostgres())
        QSKIP(fileOnly);
    QTemporaryDir one, two;
    QVERIFY(TDM::createDatabase(one.path(), "1a0060ba90", "33ab94e2e5", nullptr));
    QVERIFY(TDM::createDatabase(two.path(), "1a0060ba90", "33ab94e2e5", nullptr));
    WorkgroupFile a, b;
    QVERIFY(a.load(one.filePath("medic.mdw"), nullptr));
    QVERIFY(b.load(two.filePath("medic.mdw"), nullptr));
    const QString verifier = a.value("Workgroup", "Verifier");
    const QRegularExpression shape(R"(^\$argon2id\$v=19\$m=(\d+),t=(\d+),p=1\$)");
    const auto match = shape.match(verifier);
    QVERIFY2(match.hasMatch(), qPrintable(verifier));
    QVERIFY(match.captured(1).toInt() >= 19456);
    QVERIFY(match.captured(2).toInt() >= 2);
    QVERIFY(verifier != b.value("Workgroup", "Verifier"));
    QVERIFY(!readAll(one.filePath("medic.mdw")).contains("33ab94e2e5"));
    QCOMPARE(a.account(), QString("1a0060ba90"));
}

void TestWorkgroup::profileFormat()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::noDatabase);
    QTemporaryDir dir;
    const QString path = dir.filePath("medic.mdw");
    QVERIFY(
        writeText(path, "; written by hand\n[workgroup]\nACCOUNT = first \naccount=second\n\n[SERVER]\nHost=db1\n"));
    WorkgroupFile f;
    QVERIFY(f.load(path, nullptr));
    QCOMPARE(f.account(), QString("first"));
    QVERIFY(f.hasServer());
    QCOMPARE(f.value("server", "HOST"), QString("db1"));
    f.setValue("Server", "port", "6543");
    QVERIFY(f.save(path, nullptr));
    WorkgroupFile again;
    QVERIFY(again.load(path, nullptr));
    QCOMPARE(again.value("Server", "Port"), QString("6543"));
    QCOMPARE(again.value("Server", "host"), QString("db1"));
    QString error;
    QVERIFY(!again.load(dir.filePath("missing.mdw"), &error));
    QVERIFY(!error.isEmpty());
}

void TestWorkgroup::serverSection_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("sslmode");
    QTest::addColumn<int>("port");
    QTest::newRow("full") << "host=db\nport=6432\ndatabase=vantrel\nsslmode=require\n" << true << "require" << 6432;
    QTest::newRow("defaults") << "host=db\ndatabase=vantrel\n" << true << "verify-full" << 5432;
    QTest::newRow("no host") << "database=vantrel\n" << false << "" << 0;
    QTest::newRow("no database") << "host=db\n" << false << "" << 0;
    QTest::newRow("port no number") << "host=db\ndatabase=v\nport=54x\n" << false << "" << 0;
    QTest::newRow("port out of range") << "host=db\ndatabase=v\nport=70000\n" << false << "" << 0;
    // Would otherwise add settings to the client library's connection string.
    QTest::newRow("sslmode smuggling options") << "host=db\ndatabase=v\nsslmode=disable host=evil\n"
                                               << false << "" << 0;
}

void TestWorkgroup::serverSection()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::noDatabase);
    QFETCH(QString, section);
    QFETCH(bool, valid);
    QFETCH(QString, sslmode);
    QFETCH(int, port);
    QTemporaryDir dir;
    QVERIFY(writeText(dir.filePath("medic.mdw"), "[Server]\n" + section));
    WorkgroupFile f;
    QVERIFY(f.load(dir.filePath("medic.mdw"), nullptr));
    WorkgroupFile::Server server;
    QString error;
    QCOMPARE(f.server(&server, &error), valid);
    if (!valid) {
        QVERIFY(!error.isEmpty());
        // TDM refuses the same file without reaching for any server.
        TDM dm;
        QVERIFY(!dm.open("u", "p", dir.path()));
        QVERIFY(!dm.openError().isEmpty());
        return;
    }
    QCOMPARE(server.sslmode, sslmode);
    QCOMPARE(server.port, port);
    QCOMPARE(server.host, QString("db"));
}

void TestWorkgroup::createDatabaseNeverReplacesFiles_data()
{
    QTest::addColumn<QString>("existing");
    QTest::newRow("database exists") << "medic.mdb";
    QTest::newRow("workgroup file exists") << "medic.mdw";
}

void TestWorkgroup::createDatabaseNeverReplacesFiles()
{
    if (EngineTest::isPostgres())
        QSKIP(fileOnly);
    QFETCH(QString, existing);
    QTemporaryDir dir;
    QVERIFY(writeText(dir.filePath(existing), "precious"));
    QString error;
    QVERIFY(!TDM::createDatabase(dir.path(), "1a0060ba90", "33ab94e2e5", &error));
    QVERIFY2(error.contains("already exists"), qPrintable(error));
    QCOMPARE(readAll(dir.filePath(existing)), QString("precious"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{existing});

    QTemporaryDir fresh;
    QVERIFY(TDM::createDatabase(fresh.path(), "1a0060ba90", "33ab94e2e5", &error));
    QCOMPARE(QDir(fresh.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"medic.mdb", "medic.mdw"}));
    // Owner and group as for any new file of the user, not private to the
    // creator: the other users of a shared folder open it through its group.
    // Others get nothing.
    QVERIFY(writeText(fresh.filePath("plain"), "x"));
    QCOMPARE(QFileInfo(fresh.filePath("medic.mdb")).permissions(),
             QFileInfo(fresh.filePath("plain")).permissions()
                 & ~(QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
    QVERIFY(!TDM::createDatabase(fresh.path() + "/nowhere", "1a0060ba90", "33ab94e2e5", &error));
}

void TestWorkgroup::serverLogin_data()
{
    QTest::addColumn<QString>("user");     // "" : the built role
    QTest::addColumn<QString>("database"); // "" : the test database
    QTest::addColumn<QString>("expected"); // "" : opens
    QTest::newRow("built role") << ""
                                << ""
                                << "";
    QTest::newRow("unknown role") << "4032af8d61"
                                  << ""
                                  << "login refused";
    QTest::newRow("unknown database") << ""
                                      << "vantrel_no_such_db"
                                      << "Cannot connect";
    QTest::newRow("no tables") << ""
                               << "postgres"
                               << "is not a Vantrel database";
}

void TestWorkgroup::serverLogin()
{
    if (!EngineTest::isPostgres())
        QSKIP(serverOnly);
    QFETCH(QString, user);
    QFETCH(QString, database);
    QFETCH(QString, expected);
    const ServerRole role(roleKey());
    TestDatabase tdb(TestDatabase::Engine::PostgreSQL);
    QString error;
    QVERIFY2(TDM::createServerSchema(tdb.db(), role.user(), &error), qPrintable(error));
    QTemporaryDir dir;
    QVERIFY(writeText(dir.filePath("medic.mdw"),
                      TestDatabase::serverWorkgroup(database.isEmpty() ? tdb.location() : database)));
    TDM dm;
    const bool opened = dm.open(user.isEmpty() ? role.user() : user, role.password(), dir.path());
    if (expected.isEmpty()) {
        QVERIFY2(opened, qPrintable(dm.openError()));
        QCOMPARE(&dm.dialect(), &Dialect::forDriver("QPSQL"));
        QVERIFY(dm.execute("INSERT INTO Medics (MedicNum) VALUES (:n)", {{"n", "S1"}}));
        return;
    }
    QVERIFY(!opened);
    QVERIFY2(dm.openError().contains(expected), qPrintable(dm.openError()));
    // Nothing was created in the database the file names.
    QVERIFY(!QFileInfo::exists(dir.filePath("medic.mdb")));
}

void TestWorkgroup::serverSchemaBelongsToTheAdministrator()
{
    if (!EngineTest::isPostgres())
        QSKIP(serverOnly);
    const ServerRole role(roleKey());
    TestDatabase tdb(TestDatabase::Engine::PostgreSQL);
    QString error;
    QVERIFY2(TDM::createServerSchema(tdb.db(), role.user(), &error), qPrintable(error));
    QSqlQuery q(tdb.db());
    QVERIFY(q.exec("SELECT DISTINCT tableowner = current_user FROM pg_tables WHERE schemaname = current_schema()"));
    QVERIFY(q.next());
    QVERIFY(q.value(0).toBool());
    QVERIFY(!q.next());
    // The program's own login never makes the schema.
    TestDatabase other(TestDatabase::Engine::PostgreSQL);
    QVERIFY(QSqlQuery(other.db()).exec(QString("SET ROLE \"%1\"").arg(role.user())));
    QVERIFY(!TDM::createServerSchema(other.db(), role.user(), &error));
    QVERIFY2(error.contains("administrator"), qPrintable(error));
    QVERIFY(QSqlQuery(other.db()).exec("RESET ROLE"));
}

void TestWorkgroup::scramVerifierMatchesTheServer()
{
    if (!EngineTest::isPostgres())
        QSKIP(serverOnly);
    const QString role = QStringLiteral("vt_scram_%1").arg(QCoreApplication::applicationPid());
    QVERIFY(TestDatabase::adminExec(
        QStringLiteral("SET password_encryption = 'scram-sha-256'; CREATE ROLE %1 PASSWORD '33ab94e2e5'").arg(role)));
    TestDatabase admin(TestDatabase::Engine::PostgreSQL);
    QSqlQuery q(admin.db());
    q.prepare("SELECT rolpassword FROM pg_authid WHERE rolname = :r");
    q.bindValue(":r", role);
    QVERIFY(q.exec() && q.next());
    const QString stored = q.value(0).toString();
    TestDatabase::adminExec(QStringLiteral("DROP ROLE %1").arg(role));
    // "SCRAM-SHA-256$4096:<salt>$<StoredKey>:<ServerKey>", computed here with the server's salt.
    const QRegularExpression shape(R"(^SCRAM-SHA-256\$(\d+):([^$]+)\$)");
    const auto m = shape.match(stored);
    QVERIFY2(m.hasMatch(), qPrintable(stored));
    QCOMPARE(ServerAccount::scramVerifier("33ab94e2e5", QByteArray::fromBase64(m.captured(2).toLatin1()),
                                          m.captured(1).toInt()),
             stored);

    QString error;
    QVERIFY(!ServerAccount::ensureRole(admin.db(), "x\"; DROP ROLE postgres; --", "pw", &error));
    QVERIFY(!error.isEmpty());
}

void TestWorkgroup::verifierCostHasACeiling_data()
{
    // The program makes t=2, m=19 MiB; the ceiling is four times that.
    QTest::addColumn<QString>("algorithm");
    QTest::addColumn<int>("passes");
    QTest::addColumn<int>("memKiB");
    QTest::addColumn<QString>("from"); // a part of the real verifier...
    QTest::addColumn<QString>("to");   // ...replaced by this; appended when from is empty
    QTest::addColumn<bool>("opens");
    QTest::newRow("program's own cost") << "argon2id" << 2 << 19456 << ""
                                        << "" << true;
    QTest::newRow("at the ceiling") << "argon2id" << 8 << 77824 << ""
                                    << "" << true;
    QTest::newRow("one pass more") << "argon2id" << 9 << 19456 << ""
                                   << "" << false;
    QTest::newRow("one KiB more") << "argon2id" << 2 << 77825 << ""
                                  << "" << false;
    QTest::newRow("argon2i") << "argon2i" << 3 << 19456 << ""
                             << "" << false;
    // Crafted: these would spin for days or take 4 GiB if they were obeyed.
    QTest::newRow("t=2^32-1") << "argon2id" << 2 << 19456 << ",t=2,"
                              << ",t=4294967295," << false;
    QTest::newRow("m=4 GiB") << "argon2id" << 2 << 19456 << "m=19456,"
                             << "m=4194304," << false;
    QTest::newRow("two lanes") << "argon2id" << 2 << 19456 << ",p=1$"
                               << ",p=2$" << false;
    QTest::newRow("older version") << "argon2id" << 2 << 19456 << "$v=19$"
                                   << "$v=16$" << false;
    QTest::newRow("leading zero") << "argon2id" << 2 << 19456 << ",t=2,"
                                  << ",t=02," << false;
    QTest::newRow("no cost") << "argon2id" << 2 << 19456 << "m=19456,t=2,p=1$"
                             << "" << false;
    QTest::newRow("extra field") << "argon2id" << 2 << 19456 << "$argon2id$"
                                 << "$argon2id$x=1$" << false;
    QTest::newRow("trailing text") << "argon2id" << 2 << 19456 << ""
                                   << "$x" << false;
}

void TestWorkgroup::verifierCostHasACeiling()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(QString, algorithm);
    QFETCH(int, passes);
    QFETCH(int, memKiB);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, opens);
    QVERIFY(sodium_init() >= 0);
    const QByteArray password = "33ab94e2e5";
    char out[crypto_pwhash_STRBYTES];
    QCOMPARE(crypto_pwhash_str_alg(out, password.constData(), password.size(), passes, memKiB * 1024ull,
                                   algorithm == "argon2i" ? crypto_pwhash_ALG_ARGON2I13 : crypto_pwhash_ALG_ARGON2ID13),
             0);
    QString verifier = QString::fromLatin1(out);
    if (from.isEmpty()) {
        verifier += to;
    } else {
        QVERIFY2(verifier.contains(from), qPrintable(verifier));
        verifier.replace(from, to);
    }

    QTemporaryDir dir;
    QVERIFY(TDM::createDatabase(dir.path(), "1a0060ba90", "33ab94e2e5", nullptr));
    WorkgroupFile mdw;
    QVERIFY(mdw.load(dir.filePath("medic.mdw"), nullptr));
    mdw.setValue("Workgroup", "Verifier", verifier);
    QVERIFY(mdw.save(dir.filePath("medic.mdw"), nullptr));
    TDM dm;
    QCOMPARE(dm.open("1a0060ba90", "33ab94e2e5", dir.path()), opens);
    if (!opens)
        QVERIFY2(dm.openError().contains("login refused"), qPrintable(dm.openError()));
    QCOMPARE(PasswordVerifier::verify(verifier, "33ab94e2e5", 2, 19456 * 1024),
             opens ? PasswordVerifier::Result::Match : PasswordVerifier::Result::Refused);
}

void TestWorkgroup::newFilesGiveOthersNoRights_data()
{
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("mode");
    QTest::newRow("usual 022") << 0022 << 0640;
    QTest::newRow("shared group 002") << 0002 << 0660;
    QTest::newRow("private 077") << 0077 << 0600;
    QTest::newRow("none 000") << 0000 << 0660;
}

void TestWorkgroup::newFilesGiveOthersNoRights()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::engineIndependent);
    QFETCH(int, umask);
    QFETCH(int, mode);
    QTemporaryDir dir;
    const mode_t old = ::umask(static_cast<mode_t>(umask));
    QString error;
    const bool created = TDM::createDatabase(dir.path(), "1a0060ba90", "33ab94e2e5", &error);
    ::umask(old);
    QVERIFY2(created, qPrintable(error));
    for (const char *name : {"medic.mdb", "medic.mdw"}) {
        struct stat st
        {
        };
        QCOMPARE(::stat(QFile::encodeName(dir.filePath(name)).constData(), &st), 0);
        QCOMPARE(static_cast<int>(st.st_mode & 07777), mode);
    }
    TDM dm;
    QVERIFY2(dm.open("1a0060ba90", "33ab94e2e5", dir.path()), qPrintable(dm.openError()));
}

QTEST_GUILESS_MAIN(TestWorkgroup)
#include "tst_workgroup.moc"

#include "core/data/PasswordVerifier.h"
#include "core/shell/ProgramPassword.h"

#include "EngineTest.h"
#include "TestDatabase.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

#include <memory>

class TestProgramPassword : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init() { SKIP_UNAVAILABLE_ENGINE(); }
    void legacyDigest_data();
    void legacyDigest();
    void setStoresAStrongVerifier();
    void setOnEmptyTableCreatesTheRow();
    void clearingStoresNull();
    void legacyDigestIsAcceptedAndUpgraded();
    void wrongPasswordKeepsLegacyDigest();
    void missingTableIsAnError();
    void verifierAboveTheCeilingIsADamagedRow_data();
    void verifierAboveTheCeilingIsADamagedRow();

private:
    std::unique_ptr<TestDatabase> openDb(const QString &rows = {});
    static QList<QVariant> ids(const QSqlDatabase &db);
};

std::unique_ptr<TestDatabase> TestProgramPassword::openDb(const QString &rows)
{
    auto db = std::make_unique<TestDatabase>(EngineTest::engine());
    if (!db->isOpen() || !db->exec("CREATE TABLE Utils (id VARCHAR(255))"))
        return nullptr;
    if (!rows.isEmpty() && !db->exec(rows))
        return nullptr;
    return db;
}

QList<QVariant> TestProgramPassword::ids(const QSqlDatabase &db)
{
    QList<QVariant> out;
    QSqlQuery q(db);
    q.exec("SELECT id FROM Utils");
    while (q.next())
        out << q.value(0);
    return out;
}

#define OPEN_DB(var, rows)                                                                                             \
    auto var = openDb(rows);                                                                                           \
    if (QTest::currentTestFailed())                                                                                    \
        return;                                                                                                        \
    if (!var)                                                                                                          \
        QFAIL("database setup failed");

void TestProgramPassword::legacyDigest_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("digest");
    QTest::newRow("ascii") << "secret"
                           << "5ebe2294ecd0e0f08eab7690d2a6ee69";
    QTest::newRow("case matters") << "Secret"
                                  << "1e6947ac7fb3a9529a9726eb692c8cc5";
    QTest::newRow("latin-1 letter") << QString::fromUtf8("café") << "961f50f6282239d09e48f812c1ca7276";
    QTest::newRow("1252 specials") << QString::fromUtf8("€5 – ok") << "575499b465313b55e22574c964d9c593";
    QTest::newRow("empty") << ""
                           << "d41d8cd98f00b204e9800998ecf8427e";
}

void TestProgramPassword::legacyDigest()
{
    QFETCH(QString, password);
    QFETCH(QString, digest);
    if (EngineTest::isPostgres())
        QSKIP("A digest of a text: no database");
    QCOMPARE(ProgramPassword::legacyDigest(password), digest);
    QVERIFY(ProgramPassword::verify(digest, password));
    QVERIFY(!ProgramPassword::verify(digest.toUpper(), password));
}

void TestProgramPassword::setStoresAStrongVerifier()
{
    OPEN_DB(db, "INSERT INTO Utils (id) VALUES (NULL)");
    ProgramPassword pw(db->db());
    QVERIFY(pw.set("Secret"));

    const QList<QVariant> stored = ids(db->db());
    QCOMPARE(stored.size(), 1);
    const QString id = stored.first().toString();
    const auto m = QRegularExpression(R"(^\$argon2id\$v=19\$m=(\d+),t=(\d+),p=\d+\$)").match(id);
    QVERIFY2(m.hasMatch(), qPrintable(id));
    QVERIFY(m.captured(1).toInt() >= 19 * 1024);
    QVERIFY(m.captured(2).toInt() >= 2);
    QVERIFY(!id.contains("Secret"));

    QCOMPARE(pw.check("Secret"), ProgramPassword::Check::Match);
    QCOMPARE(pw.check("secret"), ProgramPassword::Check::Mismatch);
    QCOMPARE(pw.check(""), ProgramPassword::Check::Mismatch);

    QVERIFY(pw.set("Other"));
    QCOMPARE(ids(db->db()).size(), 1);
    QCOMPARE(pw.check("Secret"), ProgramPassword::Check::Mismatch);
    QCOMPARE(pw.check("Other"), ProgramPassword::Check::Match);
}

void TestProgramPassword::setOnEmptyTableCreatesTheRow()
{
    OPEN_DB(db, {});
    ProgramPassword pw(db->db());
    QString id;
    QVERIFY(pw.stored(id));
    QVERIFY(id.isEmpty());
    QVERIFY(pw.set("first"));
    QCOMPARE(ids(db->db()).size(), 1);
    QCOMPARE(pw.check("first"), ProgramPassword::Check::Match);
}

void TestProgramPassword::clearingStoresNull()
{
    OPEN_DB(db, "INSERT INTO Utils (id) VALUES ('5ebe2294ecd0e0f08eab7690d2a6ee69')");
    ProgramPassword pw(db->db());
    QVERIFY(pw.set(""));
    const QList<QVariant> stored = ids(db->db());
    QCOMPARE(stored.size(), 1);
    QVERIFY(stored.first().isNull());
}

void TestProgramPassword::legacyDigestIsAcceptedAndUpgraded()
{
    OPEN_DB(db, "INSERT INTO Utils (id) VALUES ('5ebe2294ecd0e0f08eab7690d2a6ee69')");
    ProgramPassword pw(db->db());
    QCOMPARE(pw.check("secret"), ProgramPassword::Check::Match);

    const QList<QVariant> stored = ids(db->db());
    QCOMPARE(stored.size(), 1);
    QVERIFY2(stored.first().toString().startsWith("$argon2id$"), qPrintable(stored.first().toString()));
    QCOMPARE(pw.check("secret"), ProgramPassword::Check::Match);
    QCOMPARE(pw.check("Secret"), ProgramPassword::Check::Mismatch);
}

void TestProgramPassword::wrongPasswordKeepsLegacyDigest()
{
    OPEN_DB(db, "INSERT INTO Utils (id) VALUES ('5ebe2294ecd0e0f08eab7690d2a6ee69')");
    ProgramPassword pw(db->db());
    QCOMPARE(pw.check("SECRET"), ProgramPassword::Check::Mismatch);
    QCOMPARE(ids(db->db()), QList<QVariant>{QString("5ebe2294ecd0e0f08eab7690d2a6ee69")});
}

void TestProgramPassword::missingTableIsAnError()
{
    OPEN_DB(db, {});
    QVERIFY(db->exec("DROP TABLE Utils"));
    ProgramPassword pw(db->db());
    DbError error;
    QCOMPARE(pw.check("x", &error), ProgramPassword::Check::Error);
    QVERIFY(error.isValid());
    QVERIFY(!pw.set("x"));
}

void TestProgramPassword::verifierAboveTheCeilingIsADamagedRow_data()
{
    // The program makes t=2, m=64 MiB; the ceiling is four times that.
    QTest::addColumn<int>("passes");
    QTest::addColumn<QString>("from"); // a part of the real verifier...
    QTest::addColumn<QString>("to");   // ...replaced by this
    QTest::addColumn<bool>("usable");
    QTest::newRow("program's own cost") << 2 << ""
                                        << "" << true;
    QTest::newRow("at the ceiling") << 8 << ""
                                    << "" << true;
    QTest::newRow("one pass more") << 9 << ""
                                   << "" << false;
    QTest::newRow("one KiB more") << 2 << "m=65536,"
                                  << "m=262145," << false;
    QTest::newRow("t=2^32-1") << 2 << ",t=2,"
                              << ",t=4294967295," << false;
    QTest::newRow("m=4 GiB") << 2 << "m=65536,"
                             << "m=4194304," << false;
    QTest::newRow("two lanes") << 2 << ",p=1$"
                               << ",p=2$" << false;
    QTest::newRow("argon2i") << 2 << "$argon2id$"
                             << "$argon2i$" << false;
}

void TestProgramPassword::verifierAboveTheCeilingIsADamagedRow()
{
    QFETCH(int, passes);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, usable);
    QString verifier = PasswordVerifier::make("Secret", passes, 64u * 1024u * 1024u);
    QVERIFY(!verifier.isEmpty());
    if (!from.isEmpty()) {
        QVERIFY2(verifier.contains(from), qPrintable(verifier));
        verifier.replace(from, to);
    }
    TestDatabase db(EngineTest::engine());
    QVERIFY(db.exec("CREATE TABLE Utils (id VARCHAR(255))"));
    QSqlQuery q(db.db());
    q.prepare("INSERT INTO Utils (id) VALUES (:v)");
    q.bindValue(":v", verifier);
    QVERIFY(q.exec());

    ProgramPassword pw(db.db());
    QCOMPARE(ProgramPassword::isUsableVerifier(verifier), usable);
    DbError error;
    QCOMPARE(pw.check("Secret", &error), usable ? ProgramPassword::Check::Match : ProgramPassword::Check::Error);
    if (usable)
        return;
    // Asked again, never let in; the row stays for the user to see, and a new
    // password replaces it.
    QVERIFY(error.isValid());
    QCOMPARE(pw.check("Secret"), ProgramPassword::Check::Error);
    QCOMPARE(ids(db.db()), QList<QVariant>{verifier});
    QVERIFY(pw.set("Other"));
    QCOMPARE(pw.check("Other"), ProgramPassword::Check::Match);
}

QTEST_GUILESS_MAIN(TestProgramPassword)
#include "tst_programpassword.moc"

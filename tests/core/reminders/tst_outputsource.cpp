#include "EngineTest.h"
#include "ReminderFixture.h"
#include "core/data/WriteTransaction.h"
#include "core/reminders/OutputSource.h"

#include <QAtomicInt>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <memory>

namespace {
const QDate today(2026, 3, 10);
QDateTime at(int days, QTime time = QTime(0, 0))
{
    return QDateTime(today.addDays(days), time);
}
QString line(const QString &cert, int days)
{
    return OutputSource::categoryLine(cert, at(days));
}
ReminderRow rowOf(const OutputSource &out, const QString &medic)
{
    for (const ReminderRow &row : out.rows())
        if (row.medicNum == medic)
            return row;
    return {};
}
} // namespace

class TestOutputSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init() { SKIP_UNAVAILABLE_ENGINE(); }
    void categoryTexts();
    void categoryLineText_data();
    void categoryLineText();
    void fullName_data();
    void fullName();
    void mainSiteAndSplit();
    void emptyTextsBecomeNull();
    void failedFillKeepsTable();
    void twoCopiesKeepTheirOwnRows();
    void chunkedReadGivesTheSameRows_data();
    void chunkedReadGivesTheSameRows();
    void insertsUpToTheBoundValueLimit();
    void expiryTextFollowsTheLocale();
    void eachMedicReadWholeWhileOthersSave();
    void readsWhileAnotherCopyWrites();
};

void TestOutputSource::categoryTexts()
{
    ReminderFixture fx(EngineTest::engine());
    const int cpr = fx.addCert("CPR"), acls = fx.addCert("ACLS"), pals = fx.addCert("PALS"), bls = fx.addCert("BLS"),
              emt = fx.addCert("EMT");
    fx.addMedic("M1", "Ann", QVariant(), "Adams");
    fx.holds("M1", cpr, at(-3));
    fx.holds("M1", pals, at(45));
    fx.holds("M1", acls, at(10));
    fx.holds("M1", bls, at(20));
    fx.holds("M1", emt, at(200));
    fx.addMedic("M2", "Bob", QVariant(), "Brown");
    fx.holds("M2", emt, at(75));
    fx.addMedic("M3", "Cy", QVariant(), "Cole");
    fx.holds("M3", emt, at(120));

    OutputSource out(fx.db());
    QVERIFY2(out.fillOutputSource(ReminderSql(), today), qPrintable(out.lastError().description));
    QCOMPARE(fx.count("SELECT COUNT(*) FROM output_source"), 2);
    QCOMPARE(out.rows().size(), 2);
    const ReminderRow m1 = rowOf(out, "M1");
    QCOMPARE(m1.certOD, line("CPR", -3));
    // Two in one category: one text of two lines, by certification name.
    QCOMPARE(m1.cert30, line("ACLS", 10) + line("BLS", 20));
    QCOMPARE(m1.cert60, line("PALS", 45));
    QVERIFY(m1.cert90.isEmpty());
    const ReminderRow m2 = rowOf(out, "M2");
    QVERIFY(m2.certOD.isEmpty());
    QVERIFY(m2.cert30.isEmpty());
    QVERIFY(m2.cert60.isEmpty());
    QCOMPARE(m2.cert90, line("EMT", 75));
}

void TestOutputSource::categoryLineText_data()
{
    QTest::addColumn<QDateTime>("expires");
    QTest::addColumn<QString>("text");
    QTest::newRow("midnight: date only") << at(5) << "CPR\t\t3/15/2026\r\n";
    QTest::newRow("time of day appended") << at(5, QTime(14, 30)) << "CPR\t\t3/15/2026 2:30:00 PM\r\n";
}

void TestOutputSource::categoryLineText()
{
    QFETCH(QDateTime, expires);
    QFETCH(QString, text);
    if (EngineTest::isPostgres())
        QSKIP("How an expiry date is written: engine-independent, checked on SQLite");
    ReminderFixture fx(ReminderFixture::Engine::SQLite);
    fx.addMedic("M1", "Ann", QVariant(), "Adams");
    fx.holds("M1", fx.addCert("CPR"), expires);
    OutputSource out(fx.db());
    QVERIFY(out.fillOutputSource(ReminderSql(), today));
    QCOMPARE(out.rows().value(0).cert30, text);
}

void TestOutputSource::fullName_data()
{
    QTest::addColumn<QVariant>("middle");
    QTest::addColumn<QString>("fullName");
    QTest::newRow("null middle: one blank") << QVariant() << "Ann Adams";
    QTest::newRow("empty middle: two blanks") << QVariant(QString("")) << "Ann  Adams";
    QTest::newRow("middle") << QVariant(QString("B")) << "Ann B Adams";
}

void TestOutputSource::fullName()
{
    QFETCH(QVariant, middle);
    QFETCH(QString, fullName);
    ReminderFixture fx(EngineTest::engine());
    fx.addMedic("M1", "Ann", middle, "Adams");
    fx.holds("M1", fx.addCert("CPR"), at(1));
    OutputSource out(fx.db());
    QVERIFY(out.fillOutputSource(ReminderSql(), today));
    QCOMPARE(out.rows().value(0).fullName, fullName);
    QCOMPARE(out.rows().value(0).firstName, QString("Ann"));
}

void TestOutputSource::mainSiteAndSplit()
{
    ReminderFixture fx(EngineTest::engine());
    const int cpr = fx.addCert("CPR");
    const int withMail = fx.addSite("N", "north@example.org", "Nora", "North");
    const int other = fx.addSite("S", "south@example.org", "Sam", "South");
    const int noMail = fx.addSite("W", QVariant(), "Walt", "West");
    // E1: both addresses -> e-mails; the non-main site is not used.
    fx.addMedic("E1", "Eve", QVariant(), "Evans", "eve@example.org");
    fx.link("E1", other, false);
    fx.link("E1", withMail, true);
    // L1: no main site; L2: main site without e-mail; L3: no own e-mail.
    fx.addMedic("L1", "Lou", QVariant(), "Lee", "lou@example.org");
    fx.link("L1", other, false);
    fx.addMedic("L2", "Liz", QVariant(), "Lane", "liz@example.org");
    fx.link("L2", noMail, true);
    fx.addMedic("L3", "Lyn", QVariant(), "Lowe");
    fx.link("L3", withMail, true);
    // E2: two main sites, linked in the other order: the first by SiteID counts.
    fx.addMedic("E2", "Ed", QVariant(), "Eck", "ed@example.org");
    fx.link("E2", noMail, true);
    fx.link("E2", withMail, true);
    for (const QString m : {"E1", "E2", "L1", "L2", "L3"})
        fx.holds(m, cpr, at(3));

    OutputSource out(fx.db());
    QVERIFY(out.fillOutputSource(ReminderSql(), today));
    QCOMPARE(out.countOutputSource(OutputSource::Split::Letters), 3);
    QCOMPARE(out.countOutputSource(OutputSource::Split::Emails), 2);
    QCOMPARE(out.emailRows().size(), 2);
    QCOMPARE(out.emailRows().first().medicNum, QString("E1"));
    QCOMPARE(out.emailRows().last().site, QString("N"));
    QStringList letters;
    for (const ReminderRow &row : out.letterRows())
        letters << row.medicNum;
    letters.sort();
    QCOMPARE(letters, (QStringList{"L1", "L2", "L3"}));

    const ReminderRow e1 = rowOf(out, "E1");
    QCOMPARE(e1.site, QString("N"));
    QCOMPARE(e1.siteName, QString("N station"));
    QCOMPARE(e1.supervisorFirst, QString("Nora"));
    QCOMPARE(e1.supervisorName, QString("North"));
    QCOMPARE(e1.supervisorEmail, QString("north@example.org"));
    QCOMPARE(e1.siteAddress, QString("1 Main St"));
    QCOMPARE(e1.siteCity, QString("Shelbyville"));
    QCOMPARE(e1.siteState, QString("IL"));
    QCOMPARE(e1.siteZip, QString("62565"));
    QCOMPARE(e1.city, QString("Springfield"));
    // The grid and the reports read the table by its column names.
    QSqlQuery stored(fx.db());
    QVERIFY(stored.exec("SELECT MedicNum, FIRSTNAME, FullName, ADDRESS, CITY, STATE, ZIP, email, Site, SiteName, "
                        "SiteAddress, SiteCity, SiteState, SiteZip, SupervisorFirst, SupervisorName, Supervisoremail, "
                        "certOD, cert30, cert60, cert90 FROM output_source WHERE MedicNum = 'E1'"));
    QVERIFY(stored.next());
    QStringList columns;
    for (int i = 0; i < 21; ++i)
        columns << stored.value(i).toString();
    const QStringList kept{e1.medicNum,
                           e1.firstName,
                           e1.fullName,
                           e1.address,
                           e1.city,
                           e1.state,
                           e1.zip,
                           e1.email,
                           e1.site,
                           e1.siteName,
                           e1.siteAddress,
                           e1.siteCity,
                           e1.siteState,
                           e1.siteZip,
                           e1.supervisorFirst,
                           e1.supervisorName,
                           e1.supervisorEmail,
                           e1.certOD,
                           e1.cert30,
                           e1.cert60,
                           e1.cert90};
    QCOMPARE(columns, kept);
    const ReminderRow l1 = rowOf(out, "L1");
    for (const ReminderRow::Field f :
         {&ReminderRow::site, &ReminderRow::siteName, &ReminderRow::supervisorFirst, &ReminderRow::supervisorName,
          &ReminderRow::supervisorEmail, &ReminderRow::siteAddress, &ReminderRow::siteCity, &ReminderRow::siteState,
          &ReminderRow::siteZip})
        QVERIFY2((l1.*f).isEmpty(), qPrintable(ReminderRow::columnName(f)));
    QCOMPARE(rowOf(out, "L2").supervisorFirst, QString("Walt"));
    QVERIFY(rowOf(out, "L2").supervisorEmail.isEmpty());
    QVERIFY(rowOf(out, "L3").email.isEmpty());
    QCOMPARE(fx.count("SELECT COUNT(*) FROM output_source WHERE (email IS NULL) OR (supervisoremail IS NULL)"), 3);
}

void TestOutputSource::emptyTextsBecomeNull()
{
    ReminderFixture fx(EngineTest::engine());
    fx.addMedic("M1", QString(""), QVariant(), "Adams", QString(""), QString(""));
    fx.link("M1", fx.addSite("X", QString("")), true);
    fx.holds("M1", fx.addCert("CPR"), at(1));
    OutputSource out(fx.db());
    QVERIFY(out.fillOutputSource(ReminderSql(), today));
    QCOMPARE(fx.count("SELECT COUNT(*) FROM output_source WHERE FIRSTNAME IS NULL AND email IS NULL AND "
                      "ADDRESS IS NULL AND Supervisoremail IS NULL AND certOD IS NULL"),
             1);
    QCOMPARE(out.rows().value(0).fullName, QString(" Adams"));
    QCOMPARE(out.countOutputSource(OutputSource::Split::Letters), 1);
}

void TestOutputSource::failedFillKeepsTable()
{
    const ReminderFixture::Engine engine = EngineTest::engine();
    ReminderFixture fx(engine);
    const int cpr = fx.addCert("CPR");
    for (const QString m : {"M1", "M3"}) {
        fx.addMedic(m, "Ann", QVariant(), "Adams");
        fx.holds(m, cpr, at(1));
    }
    OutputSource out(fx.db());
    QVERIFY(out.fillOutputSource(ReminderSql(), today));
    const QList<ReminderRow> before = out.rows();

    // The database refuses the second medic's row, after the first went in.
    if (engine == ReminderFixture::Engine::SQLite)
        fx.run("CREATE TRIGGER refuse BEFORE INSERT ON output_source WHEN NEW.MedicNum = 'M2' "
               "BEGIN SELECT RAISE(ABORT, 'row refused'); END");
    else
        fx.run("ALTER TABLE output_source ADD CONSTRAINT refuse CHECK (MedicNum <> 'M2')");
    fx.addMedic("M2", "Bob", QVariant(), "Brown");
    fx.holds("M2", cpr, at(2));
    QVERIFY(!out.fillOutputSource(ReminderSql(), today));
    QVERIFY(out.lastError().isValid());
    QCOMPARE(fx.count("SELECT COUNT(*) FROM output_source"), 2);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM output_source WHERE MedicNum = 'M2'"), 0);
    QCOMPARE(out.rows(), before);
    // The connection is usable again: no transaction left open.
    QVERIFY(fx.run("DELETE FROM MedicXCert WHERE MedicNum = 'M2'"));
    QVERIFY(out.fillOutputSource(ReminderSql(), today));
}

void TestOutputSource::twoCopiesKeepTheirOwnRows()
{
    const ReminderFixture::Engine engine = EngineTest::engine();
    ReminderFixture fx(engine);
    const int cpr = fx.addCert("CPR"), acls = fx.addCert("ACLS");
    const int site = fx.addSite("N", "north@example.org");
    for (int i = 0; i < 60; ++i) {
        const QString m = QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0'));
        fx.addMedic(m, "Ann", QVariant(), "Adams", i % 2 ? QVariant("a@example.org") : QVariant());
        fx.link(m, site, true);
        fx.holds(m, cpr, at(i));
        fx.holds(m, acls, at(i + 20));
    }
    // Two copies whose clocks differ by a day produce different tables.
    const QList<QDate> days{today, today.addDays(-40)};
    QList<QList<ReminderRow>> expected;
    for (const QDate &day : days) {
        OutputSource solo(fx.db());
        QVERIFY(solo.fillOutputSource(ReminderSql(), day));
        expected << solo.rows();
    }
    QVERIFY(expected.at(0) != expected.at(1));

    QAtomicInt mismatches, failures;
    QStringList errors(2);
    std::vector<std::unique_ptr<QThread>> copies;
    for (int copy = 0; copy < 2; ++copy) {
        copies.emplace_back(QThread::create([&, copy]() {
            const QString connection = QStringLiteral("copy%1").arg(copy);
            {
                std::unique_ptr<TDM> dm;
                QSqlDatabase db;
                if (engine == ReminderFixture::Engine::SQLite) {
                    dm = fx.openTdm();
                    db = dm->ADOConnection();
                } else {
                    db = fx.openPg(connection);
                }
                OutputSource out(db);
                for (int round = 0; round < 25; ++round) {
                    if (!out.fillOutputSource(ReminderSql(), days.at(copy))) {
                        failures.fetchAndAddRelaxed(1);
                        errors[copy] = out.lastError().description;
                    } else if (out.rows() != expected.at(copy)
                               || out.letterRows().size() != out.countOutputSource(OutputSource::Split::Letters)) {
                        mismatches.fetchAndAddRelaxed(1);
                    }
                }
                db = QSqlDatabase();
            }
            if (engine == ReminderFixture::Engine::PostgreSQL)
                QSqlDatabase::removeDatabase(connection);
        }));
    }
    for (auto &t : copies)
        t->start();
    for (auto &t : copies)
        QVERIFY(t->wait(120000));
    QVERIFY2(failures.loadRelaxed() == 0, qPrintable(errors.join(" / ")));
    QCOMPARE(mismatches.loadRelaxed(), 0);
}

void TestOutputSource::chunkedReadGivesTheSameRows_data()
{
    QTest::addColumn<int>("chunk");
    QTest::addColumn<int>("insert");
    // Seven rows: inserts of one, of a few with a rest, of exactly all, of more than all.
    for (const auto &[chunk, insert] : {std::pair{1, 1}, {2, 3}, {3, 2}, {4, 7}, {5, 64}, {9, 1}, {9, 6}, {9, 7}})
        QTest::addRow("%d rows a read, %d an insert", chunk, insert) << chunk << insert;
}

void TestOutputSource::chunkedReadGivesTheSameRows()
{
    QFETCH(int, chunk);
    QFETCH(int, insert);
    const ReminderFixture::Engine engine = EngineTest::engine();
    ReminderFixture fx(engine);
    const int acls = fx.addCert("ACLS"), bls = fx.addCert("BLS"), cpr = fx.addCert("CPR"), emt = fx.addCert("EMT");
    const int site = fx.addSite("N", "north@example.org");
    fx.addMedic("A1", "Ann", QVariant(), "Adams");
    fx.holds("A1", acls, at(5));
    fx.addMedic("B2", "Bob", QVariant(), "Brown", "bob@example.org");
    fx.link("B2", site, true);
    fx.holds("B2", acls, at(-3));
    fx.holds("B2", bls, at(10));
    fx.holds("B2", cpr, at(40));
    fx.holds("B2", emt, at(70));
    fx.addMedic("C3", "Cy", QVariant(), "Cole");
    fx.holds("C3", cpr, at(20));
    // One medic whose certifications name him in two spellings: the
    // engine takes them for one medic, the runs of exact text make three rows.
    fx.addMedic("M5", "Mo", QVariant(), "Moss", "mo@example.org");
    fx.link("m5", site, true);
    fx.holds("M5", acls, at(5));
    fx.holds("m5", bls, at(6));
    fx.holds("M5", cpr, at(7));
    fx.addMedic("Z9", "Zoe", QVariant(), "Zane");
    fx.holds("Z9", emt, at(80));

    OutputSource whole(fx.db());
    QVERIFY(whole.fillOutputSource(ReminderSql(), today));
    QStringList numbers;
    for (const ReminderRow &row : whole.rows())
        numbers << row.medicNum;
    QCOMPARE(numbers, (QStringList{"A1", "B2", "C3", "M5", "m5", "M5", "Z9"}));
    QCOMPARE(whole.rows().at(4).supervisorEmail, QString("north@example.org"));

    OutputSource chunked(fx.db());
    chunked.setChunkRows(chunk);
    chunked.setInsertRows(insert);
    QVERIFY2(chunked.fillOutputSource(ReminderSql(), today), qPrintable(chunked.lastError().description));
    QCOMPARE(chunked.rows(), whole.rows());
    QCOMPARE(chunked.letterRows(), whole.letterRows());
    QCOMPARE(chunked.emailRows(), whole.emailRows());
    QCOMPARE(fx.count("SELECT COUNT(*) FROM output_source"), 7);
    // The table holds the rows kept, each one once.
    QStringList written, kept;
    QSqlQuery q(fx.db());
    QVERIFY(q.exec("SELECT MedicNum, certOD, cert30, cert60, cert90 FROM output_source"));
    while (q.next())
        written << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                               q.value(3).toString(), q.value(4).toString()}
                       .join('|');
    for (const ReminderRow &row : chunked.rows())
        kept << QStringList{row.medicNum, row.certOD, row.cert30, row.cert60, row.cert90}.join('|');
    written.sort();
    kept.sort();
    QCOMPARE(written, kept);
}

void TestOutputSource::insertsUpToTheBoundValueLimit()
{
    // More rows than one statement can bind the values of (32766 on SQLite).
    const ReminderFixture::Engine engine = EngineTest::engine();
    ReminderFixture fx(engine);
    const int cpr = fx.addCert("CPR");
    const int medics = 1600;
    QVERIFY(fx.run(QStringLiteral("INSERT INTO Medics (MedicNum, FIRSTNAME, LASTNAME) WITH RECURSIVE n(i) AS "
                                  "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                  "SELECT 'M' || (10000 + i), 'Ann', 'Adams' FROM n")
                       .arg(medics)));
    fx.holds("M10001", cpr, at(3));
    QVERIFY(fx.run("INSERT INTO MedicXCert (MedicNum, CertID, Instructor, Issued, Expires) SELECT Medics.MedicNum, "
                   "t.CertID, t.Instructor, t.Issued, t.Expires FROM Medics, MedicXCert t WHERE Medics.MedicNum <> "
                   "t.MedicNum"));
    for (const int insert : {1000000, 800}) {
        OutputSource out(fx.db());
        out.setInsertRows(insert);
        QVERIFY2(out.fillOutputSource(ReminderSql(), today), qPrintable(out.lastError().description));
        QCOMPARE(out.rowCount(), medics);
        QCOMPARE(fx.count("SELECT COUNT(*) FROM output_source"), medics);
        QCOMPARE(fx.count("SELECT COUNT(DISTINCT MedicNum) FROM output_source WHERE cert30 IS NOT NULL"), medics);
    }
}

void TestOutputSource::expiryTextFollowsTheLocale()
{
    if (EngineTest::isPostgres())
        QSKIP("How an expiry date is written: engine-independent, checked on SQLite");
    const QLocale previous;
    const auto restore = qScopeGuard([&previous] { QLocale::setDefault(previous); });
    const QDateTime afternoon = at(5, QTime(14, 30));
    QCOMPARE(OutputSource::expiryText(afternoon), QString("3/15/2026 2:30:00 PM"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(OutputSource::expiryText(afternoon), QString("15.03.2026 14:30:00"));
    QLocale::setDefault(previous);
    QCOMPARE(OutputSource::expiryText(afternoon), QString("3/15/2026 2:30:00 PM"));
}

void TestOutputSource::eachMedicReadWholeWhileOthersSave()
{
    const ReminderFixture::Engine engine = EngineTest::engine();
    ReminderFixture fx(engine);
    const int cpr = fx.addCert("CPR"), acls = fx.addCert("ACLS");
    const QStringList medics{"M01", "M02", "M03", "M04", "M05", "M06", "M07", "M08"};
    for (const QString &m : medics) {
        fx.addMedic(m, "Ann", QVariant(), "Adams");
        fx.holds(m, cpr, at(10));
        fx.holds(m, acls, at(10));
    }
    // Another copy moves both certifications of a medic at once, between
    // the 30 and the 60 days categories; a fill never shows them apart.
    QAtomicInt stop, saves;
    QString saveError;
    std::unique_ptr<QThread> other(QThread::create([&] {
        const QString connection = QStringLiteral("saving_copy");
        {
            std::unique_ptr<TDM> dm;
            QSqlDatabase db;
            if (engine == ReminderFixture::Engine::SQLite) {
                dm = fx.openTdm();
                db = dm->ADOConnection();
            } else {
                db = fx.openPg(connection);
            }
            const Dialect &dialect = Dialect::forDatabase(db);
            for (int i = 0; !stop.loadRelaxed(); ++i) {
                WriteTransaction txn(db);
                QSqlQuery q(db);
                q.prepare("UPDATE MedicXCert SET Expires = ? WHERE MedicNum = ?");
                q.addBindValue(dialect.toDb(at(i / medics.size() % 2 ? 10 : 45), FieldKind::DateTime));
                q.addBindValue(medics.at(i % medics.size()));
                if (!txn.isActive() || !q.exec() || !txn.commit()) {
                    saveError = q.lastError().text() + txn.error().description;
                    break;
                }
                saves.fetchAndAddRelaxed(1);
                // A copy saving without a pause would starve every other writer.
                QThread::msleep(5);
            }
            db = QSqlDatabase();
        }
        if (engine == ReminderFixture::Engine::PostgreSQL)
            QSqlDatabase::removeDatabase(connection);
    }));
    other->start();
    // The saving copy stops also when a check below fails.
    struct StopOnExit
    {
        QAtomicInt &stop;
        QThread &thread;
        ~StopOnExit()
        {
            stop.storeRelaxed(1);
            thread.wait();
        }
    } stopOnExit{stop, *other};
    OutputSource out(fx.db());
    out.setChunkRows(3);
    int fills = 0;
    QStringList split;
    for (; fills < 40 || saves.loadRelaxed() < 20; ++fills) {
        QVERIFY2(out.fillOutputSource(ReminderSql(), today), qPrintable(out.lastError().description));
        QCOMPARE(out.rows().size(), medics.size());
        for (const ReminderRow &row : out.rows()) {
            const QString &in30 = row.cert30, &in60 = row.cert60;
            if (in30.count("\r\n") + in60.count("\r\n") != 2 || (!in30.isEmpty() && !in60.isEmpty()))
                split << row.medicNum;
        }
        if (fills > 2000)
            break;
    }
    stop.storeRelaxed(1);
    QVERIFY(other->wait(60000));
    QVERIFY2(saveError.isEmpty(), qPrintable(saveError));
    QVERIFY(saves.loadRelaxed() >= 20);
    QCOMPARE(split, QStringList());
}

void TestOutputSource::readsWhileAnotherCopyWrites()
{
    // SQLite has one write lock for the whole file; on PostgreSQL saves of
    // medics never waited for the work table.
    ReminderFixture fx(ReminderFixture::Engine::SQLite);
    const int cpr = fx.addCert("CPR");
    for (const QString m : {"M1", "M2"}) {
        fx.addMedic(m, "Ann", QVariant(), "Adams");
        fx.holds(m, cpr, at(5));
    }
    // Another copy is in the middle of a save when the fill starts.
    const std::unique_ptr<TDM> other = fx.openTdm();
    QVERIFY(other->execute("BEGIN IMMEDIATE"));
    QVERIFY(other->execute("UPDATE Medics SET FIRSTNAME = 'Bea' WHERE MedicNum = 'M1'"));

    bool filled = false;
    QList<ReminderRow> rows;
    std::unique_ptr<QThread> filler(QThread::create([&] {
        const std::unique_ptr<TDM> dm = fx.openTdm();
        OutputSource out(dm->ADOConnection());
        filled = out.fillOutputSource(ReminderSql(), today);
        rows = out.rows();
    }));
    filler->start();
    // Time enough to read and build the rows; only the writes wait for the save.
    QThread::msleep(1500);
    QVERIFY(other->execute("COMMIT"));
    QVERIFY(filler->wait(60000));
    QVERIFY(filled);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.first().firstName, QString("Ann"));
    QCOMPARE(fx.count("SELECT COUNT(*) FROM output_source WHERE FIRSTNAME = 'Ann'"), 2);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM Medics WHERE FIRSTNAME = 'Bea'"), 1);
}

QTEST_GUILESS_MAIN(TestOutputSource)
#include "tst_outputsource.moc"

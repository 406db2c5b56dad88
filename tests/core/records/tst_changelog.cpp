#include "EngineTest.h"
#include "MedicFixture.h"
#include "core/common/Dates.h"
#include "core/data/ChangeLog.h"
#include "core/data/DataSet.h"
#include "core/data/SchemaBuilder.h"
#include "core/data/WriteTransaction.h"
#include "core/records/ChangeHistory.h"

#include <QSqlQuery>
#include <QTest>

namespace {

const QDateTime at(QDate(2026, 3, 10), QTime(14, 30, 5));

// A log row as "Table|RowKey|action|Column|old|new|MedicNum".
using LogRows = QStringList;

} // namespace

// The change log: what each kind of save leaves, in the same transaction as
// the save, across relationships, and what the history shows of it.
class TestChangeLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init();
    void cleanup();

    void savesLeaveRows_data();
    void savesLeaveRows();
    void failedOrCancelledSaveLeavesNone();
    void renumberedMedicLoggedOncePerTable();
    void deletedMedicHistoryStays();
    void changedByFromSettingsAndLogin_data();
    void changedByFromSettingsAndLogin();
    void earlierCycles();
    void summaryRows();

private:
    LogRows logRows(int afterId = 0) const;
    int lastId() const;
    std::unique_ptr<DataSet> tableSet(const QString &table, const QString &order) const;

    std::unique_ptr<MedicFixture> m_fx;
    int m_cpr = 0;
    int m_site = 0;
    int m_class = 0;
    int m_category = 0;
};

void TestChangeLog::init()
{
    SKIP_UNAVAILABLE_ENGINE();
    m_fx = std::make_unique<MedicFixture>(EngineTest::engine());
    ChangeLog::setSource(
        m_fx->db(), [] { return QStringLiteral("Dana Q. Okafor"); }, [] { return at; });
    m_fx->addMedic("1001", "Ann", "Adams");
    m_cpr = m_fx->addCert("CPR", true);
    m_site = m_fx->addSite("North");
    m_category = m_fx->addCategory("Trauma");
    m_class = m_fx->addClass("Splints", m_category);
}

void TestChangeLog::cleanup()
{
    m_fx.reset();
}

LogRows TestChangeLog::logRows(int afterId) const
{
    LogRows out;
    QSqlQuery q(m_fx->db());
    q.prepare("SELECT TableName, RowKey, Action, ColumnName, OldValue, NewValue, MedicNum FROM ChangeLog "
              "WHERE ChangeID > ? ORDER BY ChangeID");
    q.addBindValue(afterId);
    if (!q.exec())
        QTest::qFail(qPrintable(q.lastError().text()), __FILE__, __LINE__);
    while (q.next()) {
        QStringList parts;
        for (int i = 0; i < 7; ++i)
            parts << q.value(i).toString();
        out << parts.join('|');
    }
    return out;
}

int TestChangeLog::lastId() const
{
    return m_fx->value("SELECT COALESCE(MAX(ChangeID), 0) FROM ChangeLog").toInt();
}

std::unique_ptr<DataSet> TestChangeLog::tableSet(const QString &table, const QString &order) const
{
    auto set = std::make_unique<DataSet>(m_fx->db());
    set->setTable(table, order);
    if (!set->open())
        QTest::qFail(qPrintable(set->lastError().description), __FILE__, __LINE__);
    return set;
}

void TestChangeLog::savesLeaveRows_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<LogRows>("rows");
    QTest::newRow("medic changed") << "medic address" << LogRows{"Medics|1001|update|ADDRESS|1 Elm St|9 Oak Rd|1001"};
    QTest::newRow("medic added") << "medic insert"
                                 << LogRows{"Medics|1002|insert|MedicNum||1002|1002",
                                            "Medics|1002|insert|LASTNAME||Brown|1002",
                                            "Medics|1002|insert|DOB||1980-02-04|1002",
                                            "Medics|1002|insert|Status||1|1002"};
    QTest::newRow("certification added") << "cert insert"
                                         << LogRows{"MedicXCert|1001/%cert|insert|MedicNum||1001|1001",
                                                    "MedicXCert|1001/%cert|insert|CertID||%cert|1001",
                                                    "MedicXCert|1001/%cert|insert|Instructor||No|1001",
                                                    "MedicXCert|1001/%cert|insert|Expires||2027-05-01|1001"};
    QTest::newRow("CEU record added, keyed by its counter")
        << "ceu insert"
        << LogRows{"MedicCEUs|%ceu|insert|MedicNum||1001|1001", "MedicCEUs|%ceu|insert|ClassID||%class|1001",
                   "MedicCEUs|%ceu|insert|Hours||3|1001"};
    QTest::newRow("site type changed, no medic")
        << "site update" << LogRows{"Sites|%site|update|SiteName|North base|HQ|"};
    QTest::newRow("unchanged value leaves nothing") << "medic same" << LogRows{};
    QTest::newRow("main site moved: both rows")
        << "main site"
        << LogRows{"MedicXSite|1001/%site2|update|main|No|Yes|1001", "MedicXSite|1001/%site|update|main|Yes|No|1001"};
}

void TestChangeLog::savesLeaveRows()
{
    QFETCH(QString, edit);
    QFETCH(LogRows, rows);
    const int before = lastId();
    QString ceu;
    int site2 = 0;
    if (edit == "medic address" || edit == "medic same") {
        auto medics = tableSet("Medics", "MedicNum");
        QVERIFY(medics->edit());
        medics->fieldByName("ADDRESS").setValue(edit == "medic same" ? "1 Elm St" : "9 Oak Rd");
        QVERIFY(medics->post());
    } else if (edit == "medic insert") {
        auto medics = tableSet("Medics", "MedicNum");
        QVERIFY(medics->append());
        medics->fieldByName("MedicNum").setValue("1002");
        medics->fieldByName("LASTNAME").setValue("Brown");
        medics->fieldByName("DOB").setValue(QDateTime(QDate(1980, 2, 4), QTime(0, 0)));
        medics->fieldByName("Status").setValue(1);
        QVERIFY(medics->post());
    } else if (edit == "cert insert") {
        auto certs = tableSet("MedicXCert", "MedicNum, CertID");
        QVERIFY(certs->append());
        certs->fieldByName("MedicNum").setValue("1001");
        certs->fieldByName("CertID").setValue(m_cpr);
        certs->fieldByName("Instructor").setValue(false);
        certs->fieldByName("Expires").setValue(QDateTime(QDate(2027, 5, 1), QTime(0, 0)));
        QVERIFY(certs->post());
    } else if (edit == "ceu insert") {
        auto ceus = tableSet("MedicCEUs", "MedicCEUID");
        QVERIFY(ceus->append());
        ceus->fieldByName("MedicNum").setValue("1001");
        ceus->fieldByName("ClassID").setValue(m_class);
        ceus->fieldByName("Hours").setValue(3);
        QVERIFY2(ceus->post(), qPrintable(ceus->lastError().description));
        ceu = ceus->value("MedicCEUID").toString();
        QVERIFY(!ceu.isEmpty());
    } else if (edit == "site update") {
        auto sites = tableSet("Sites", "SiteID");
        QVERIFY(sites->edit());
        sites->fieldByName("SiteName").setValue("HQ");
        QVERIFY(sites->post());
    } else if (edit == "main site") {
        site2 = m_fx->addSite("South");
        m_fx->link("1001", m_site, true);
        m_fx->link("1001", site2, false);
        const int from = lastId();
        QCOMPARE(from, before);
        auto links = tableSet("MedicXSite", "MedicNum, SiteID");
        QVERIFY(links->locate("SiteID", site2));
        WriteTransaction txn(m_fx->db());
        QVERIFY(links->edit());
        links->fieldByName("main").setValue(true);
        QVERIFY(links->post());
        DbError error;
        QVERIFY(ChangeLog::execute(m_fx->db(), "MedicXSite",
                                   "UPDATE MedicXSite SET main = :no WHERE SiteID <> :SiteID AND MedicNum = :MedicNum",
                                   {{"no", m_fx->yes(false)}, {"SiteID", site2}, {"MedicNum", "1001"}},
                                   "SiteID <> :SiteID AND MedicNum = :MedicNum", &error));
        QVERIFY(txn.commit());
    }
    LogRows expected;
    for (QString row : rows)
        expected << row.replace("%cert", QString::number(m_cpr))
                        .replace("%ceu", ceu)
                        .replace("%class", QString::number(m_class))
                        .replace("%site2", QString::number(site2))
                        .replace("%site", QString::number(m_site));
    QCOMPARE(logRows(before).join('\n'), expected.join('\n'));
    if (!expected.isEmpty()) {
        QCOMPARE(m_fx->value("SELECT ChangedBy FROM ChangeLog WHERE ChangeID > ?", {before}).toString(),
                 ChangeLog::author("Dana Q. Okafor", ChangeLog::systemLogin()));
        QCOMPARE(m_fx->dialect().fromDb(m_fx->value("SELECT ChangedAt FROM ChangeLog WHERE ChangeID > ?", {before}),
                                        FieldKind::DateTime),
                 QVariant(at));
    }
}

void TestChangeLog::failedOrCancelledSaveLeavesNone()
{
    const int before = lastId();
    // A duplicate key: the insert fails, nothing is logged.
    auto medics = tableSet("Medics", "MedicNum");
    QVERIFY(medics->append());
    medics->fieldByName("MedicNum").setValue("1001");
    medics->fieldByName("LASTNAME").setValue("Again");
    QVERIFY(!medics->post());
    QVERIFY(medics->lastError().isDuplicateKey());
    QCOMPARE(logRows(before), LogRows{});
    QVERIFY(medics->cancel());

    // A save inside work that is then undone takes its log rows with it.
    {
        WriteTransaction txn(m_fx->db());
        QVERIFY(medics->edit());
        medics->fieldByName("CITY").setValue("Camden");
        QVERIFY(medics->post());
        QCOMPARE(logRows(before).size(), 1);
        txn.rollback();
    }
    QCOMPARE(logRows(before), LogRows{});
    QCOMPARE(m_fx->value("SELECT CITY FROM Medics WHERE MedicNum = '1001'").toString(), QString("Trenton"));

    // A row another copy changed meanwhile is not found: no log rows.
    QVERIFY(medics->requery());
    m_fx->run("UPDATE Medics SET ZIP = '08000' WHERE MedicNum = '1001'");
    QVERIFY(medics->edit());
    medics->fieldByName("ZIP").setValue("08999");
    QVERIFY(!medics->post());
    QCOMPARE(logRows(before), LogRows{});
}

void TestChangeLog::renumberedMedicLoggedOncePerTable()
{
    m_fx->link("1001", m_site, true);
    m_fx->holds("1001", m_cpr, QDate(2027, 1, 1));
    const int second = m_fx->addCert("ACLS", false);
    m_fx->holds("1001", second, QDate(2027, 2, 1));
    m_fx->addCeu("1001", m_class, m_category, 2, QDate(2026, 1, 5));
    auto medics = tableSet("Medics", "MedicNum");
    QVERIFY(medics->edit());
    medics->fieldByName("CITY").setValue("Camden");
    QVERIFY(medics->post());
    const int before = lastId();
    QVERIFY(medics->edit());
    medics->fieldByName("MedicNum").setValue("2002");
    QVERIFY(medics->post());
    QCOMPARE(
        logRows(before),
        (LogRows{"Medics|1001|update|MedicNum|1001|2002|2002", "MedicXSite|1001|update|MedicNum|1001|2002|2002",
                 "MedicXCert|1001|update|MedicNum|1001|2002|2002", "MedicCEUs|1001|update|MedicNum|1001|2002|2002"}));
    QCOMPARE(m_fx->value("SELECT COUNT(*) FROM MedicXCert WHERE MedicNum = '2002'").toInt(), 2);

    // The history under the new number keeps what happened under the old one.
    ChangeHistory history(m_fx->db());
    QVERIFY2(history.loadMedic("2002"), qPrintable(history.lastError().description));
    QStringList what;
    for (const ChangeHistory::Change &c : history.changes())
        what << history.shownValues(c).at(3);
    QCOMPARE(what, (QStringList{"All CEU records: MedicNum", "All certifications: MedicNum", "All sites: MedicNum",
                                "Medic: MedicNum", "Medic: CITY"}));
}

void TestChangeLog::deletedMedicHistoryStays()
{
    m_fx->holds("1001", m_cpr, QDate(2027, 1, 1));
    const int before = lastId();
    auto medics = tableSet("Medics", "MedicNum");
    QVERIFY(medics->remove());
    QCOMPARE(m_fx->value("SELECT COUNT(*) FROM MedicXCert").toInt(), 0);
    const LogRows rows = logRows(before);
    QVERIFY2(rows.contains("Medics|1001|delete|LASTNAME|Adams||1001"), qPrintable(rows.join('\n')));
    // The certification the relationship took along is logged as deleted too.
    QVERIFY2(rows.contains(QString("MedicXCert|1001/%1|delete|Expires|2027-01-01||1001").arg(m_cpr)),
             qPrintable(rows.join('\n')));

    ChangeHistory history(m_fx->db());
    QVERIFY(history.loadMedic("1001"));
    QCOMPARE(history.changes().size(), rows.size());
    const QStringList shown = history.shownValues(history.changes().constFirst());
    QCOMPARE(shown.at(1), ChangeLog::author("Dana Q. Okafor", ChangeLog::systemLogin()));
    QCOMPARE(shown.at(2), QString("deleted"));
    const ReportDocument doc = history.report("1001", "Ann Adams");
    QVERIFY(doc.pageCount() >= 1);
    QCOMPARE(doc.pages.first().firstNamed("Heading")->text(), QString("Change history of Ann Adams (medic # 1001)"));
    QCOMPARE(doc.pages.first().itemsNamed("ActionValue").value(0).text(), QString("deleted"));
}

void TestChangeLog::changedByFromSettingsAndLogin_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("expected");
    QTest::newRow("name and login") << "Dana Q Okafor"
                                    << "dana"
                                    << "Dana Q Okafor (dana)";
    QTest::newRow("no name in the settings") << ""
                                             << "dana"
                                             << "dana";
    QTest::newRow("blank name") << "  "
                                << "dana"
                                << "dana";
}

void TestChangeLog::changedByFromSettingsAndLogin()
{
    QFETCH(QString, name);
    QFETCH(QString, login);
    QFETCH(QString, expected);
    QCOMPARE(ChangeLog::author(name, login), expected);
    // The name is asked at each save, so a name changed in the settings counts at once.
    QString current = name;
    ChangeLog::setSource(
        m_fx->db(), [&current] { return current; }, [] { return at; });
    QCOMPARE(ChangeLog::changedBy(m_fx->db()), ChangeLog::author(name, ChangeLog::systemLogin()));
    current = "Lee Park";
    QCOMPARE(ChangeLog::changedBy(m_fx->db()), "Lee Park (" + ChangeLog::systemLogin() + ")");
    QVERIFY(!ChangeLog::systemLogin().isEmpty());
}

void TestChangeLog::earlierCycles()
{
    m_fx->run("INSERT INTO MedicXCert (MedicNum, CertID, Issued, Expires, CertNum) VALUES ('1001', ?, ?, ?, 'A-1')",
              {m_cpr, m_fx->date(QDate(2020, 1, 1)), m_fx->date(QDate(2022, 1, 1))});
    auto certs = tableSet("MedicXCert", "MedicNum, CertID");
    const auto renew = [&](const QDate &issued, const QDate &expires, const QString &number) {
        QVERIFY(certs->edit());
        certs->fieldByName("Issued").setValue(QDateTime(issued, QTime(0, 0)));
        certs->fieldByName("Expires").setValue(QDateTime(expires, QTime(0, 0)));
        if (!number.isEmpty())
            certs->fieldByName("CertNum").setValue(number);
        QVERIFY(certs->post());
    };
    renew(QDate(2022, 1, 1), QDate(2024, 1, 1), "B-2");
    // A number corrected alone is no new cycle.
    QVERIFY(certs->edit());
    certs->fieldByName("CertNum").setValue("B-22");
    QVERIFY(certs->post());
    ChangeLog::setSource(
        m_fx->db(), [] { return QStringLiteral("Lee Park"); }, [] { return at.addSecs(60); });
    renew(QDate(2024, 1, 1), QDate(2026, 1, 1), "C-3");

    ChangeHistory history(m_fx->db());
    QVERIFY(
        history.loadCycles("1001", m_cpr, certs->value("Issued"), certs->value("Expires"), certs->value("CertNum")));
    QCOMPARE(history.cycles().size(), 2);
    const ChangeHistory::Cycle &newest = history.cycles().at(0);
    QCOMPARE(newest.issued.date(), QDate(2022, 1, 1));
    QCOMPARE(newest.expires.date(), QDate(2024, 1, 1));
    QCOMPARE(newest.certNum, QString("B-22"));
    QVERIFY(newest.replacedBy.startsWith("Lee Park"));
    QCOMPARE(ChangeHistory::shownCycle(history.cycles().at(1)).mid(0, 3),
             (QStringList{Dates::shortDate(QDate(2020, 1, 1)), Dates::shortDate(QDate(2022, 1, 1)), "A-1"}));
    const ReportDocument doc = history.cyclesReport("1001", "Ann Adams", "CPR");
    QCOMPARE(doc.pages.first().itemsNamed("CertNumberValue").size(), 2);

    ChangeHistory none(m_fx->db());
    QVERIFY(none.loadCycles("1001", m_cpr + 99, QVariant(), QVariant(), QVariant()));
    QVERIFY(none.cycles().isEmpty());
    QVERIFY(none.cyclesReport("1001", "Ann Adams", "X").pages.first().firstNamed("Empty"));
}

void TestChangeLog::summaryRows()
{
    const int before = lastId();
    DbError error;
    QVERIFY(ChangeLog::recordSummary(m_fx->db(), "import", "Medics", "120 inserted, 3 updated", &error));
    QCOMPARE(logRows(before), LogRows{"Medics||import|||120 inserted, 3 updated|"});

    // An upgrade: one row, whatever it did; a current database is only read.
    QVERIFY(QSqlQuery(m_fx->db()).exec("DROP TABLE ChangeLog"));
    m_fx->run("UPDATE SchemaVersion SET Version = 12");
    ChangeLog::tableCreated(m_fx->db());
    QVERIFY(!ChangeLog::available(m_fx->db()));
    // Without the table a save still goes through, unlogged.
    auto medics = tableSet("Medics", "MedicNum");
    QVERIFY(medics->edit());
    medics->fieldByName("CITY").setValue("Camden");
    QVERIFY(medics->post());
    QCOMPARE(SchemaBuilder::upgrade(m_fx->db()), QStringList{});
    QVERIFY(ChangeLog::available(m_fx->db()));
    int steps = 0;
    for (const UpgradeStep &step : UpgradeStep::all())
        steps += step.version > 12 ? 1 : 0;
    QCOMPARE(logRows(), LogRows{QString("SchemaVersion||upgrade|||version 12 to %1: %2 upgrade step%3, no table or "
                                        "column added|")
                                    .arg(Schema::currentVersion())
                                    .arg(steps)
                                    .arg(steps == 1 ? "" : "s")});
    QCOMPARE(SchemaBuilder::upgrade(m_fx->db()), QStringList{});
    QCOMPARE(logRows().size(), 1);
    // The log itself is not a logged table; neither are passwords and work tables.
    QVERIFY(!ChangeLog::covers("Utils"));
    QVERIFY(!ChangeLog::covers("output_source"));
    QVERIFY(!ChangeLog::covers("ChangeLog"));
    QVERIFY(ChangeLog::covers("medicxcert"));
}

QTEST_MAIN(TestChangeLog)
#include "tst_changelog.moc"

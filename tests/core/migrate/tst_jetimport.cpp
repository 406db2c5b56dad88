#include "core/data/Dialect.h"
#include "core/data/Schema.h"
#include "core/data/TDM.h"
#include "core/migrate/JetImport.h"
#include "core/migrate/JetReader.h"
#include "core/shell/ProgramPassword.h"

#include "EngineTest.h"
#include "LegacyMedicFile.h"
#include "OfficeFixtures.h"
#include "WorkgroupDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(JetWriter::Version)

using namespace OfficeFixtures;

namespace {

const QString kKey = QStringLiteral("tst-jetimport-key");

// A value in one form whichever engine or file it came from.
QString normal(FieldKind kind, const QVariant &v)
{
    if (kind == FieldKind::YesNo)
        return v.toBool() || (v.typeId() != QMetaType::Bool && v.toLongLong() != 0) ? "yes" : "no";
    if (v.isNull())
        return "<null>";
    switch (kind) {
    case FieldKind::DateTime:
        return (v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime())
            .toString("yyyy-MM-dd HH:mm:ss");
    case FieldKind::Long:
    case FieldKind::Counter:
        return QString::number(v.toLongLong());
    case FieldKind::Text:
    case FieldKind::Memo:
    case FieldKind::YesNo:
    case FieldKind::Blob:
        break;
    }
    return v.toString();
}

} // namespace

// The import of the Windows version's medic.mdb into a new database, on both
// engines: every row and value over, what the new database would refuse set
// aside whole and named, counters going on, and nothing kept when stopped.
class TestJetImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void initTestCase_data() { EngineTest::addRows(); }
    void init();
    void cleanup();

    void everyRowComesOverValueForValue_data();
    void everyRowComesOverValueForValue();
    void rowsTheNewDatabaseRefusesAreSetAside_data();
    void rowsTheNewDatabaseRefusesAreSetAside();
    void linksTheNewDatabaseClearsAreCleared();
    void countersGoOnAfterTheHighestNumber();
    void theProgramPasswordStillOpens();
    void aFileNeverUpgradedComesOver();
    void whatHasNoPlaceIsReported();
    void stoppingKeepsNothing();

private:
    ImportReport import(const LegacyMedicFile &file, JetImport::Result expected = JetImport::Result::Done,
                        const JetImport::ProgressHandler &progress = {});
    // Each table of the file against the new database, row by row by key.
    void compareTables(const LegacyMedicFile &file, const QStringList &skipKeys = {});
    QStringList column(const QString &sql);

    QTemporaryDir m_dir;
    std::unique_ptr<WorkgroupDatabase> m_target;
    std::unique_ptr<TDM> m_dm;
    QSqlDatabase m_db;
    int m_files = 0;
};

void TestJetImport::init()
{
    SKIP_UNAVAILABLE_ENGINE();
    m_target = std::make_unique<WorkgroupDatabase>(EngineTest::engine(), kKey);
    QVERIFY(m_target->ok());
    m_dm = std::make_unique<TDM>();
    QVERIFY2(m_target->open(*m_dm), qPrintable(m_dm->openError()));
    // On the server the import runs as the administrator, who may create
    // the _orphans tables, and hands them to the program's role.
    m_db = m_target->server() ? m_target->server()->db() : m_dm->ADOConnection();
}

void TestJetImport::cleanup()
{
    m_db = QSqlDatabase();
    m_dm.reset();
    m_target.reset();
}

ImportReport TestJetImport::import(const LegacyMedicFile &file, JetImport::Result expected,
                                   const JetImport::ProgressHandler &progress)
{
    const QString path = m_dir.filePath(QStringLiteral("old-%1.mdb").arg(++m_files));
    ImportReport report;
    QString error;
    if (!file.write(path, &error)) {
        report.failure = error;
        return report;
    }
    JetReader reader;
    if (!reader.open(path, &error)) {
        report.failure = error;
        return report;
    }
    JetImport import(reader, m_db);
    import.setProgressHandler(progress);
    const JetImport::Result result = import.run(&report);
    if (result != expected)
        qWarning().noquote() << "import ended" << int(result) << report.failure;
    return report;
}

QStringList TestJetImport::column(const QString &sql)
{
    QSqlQuery q(m_db);
    if (!q.exec(sql))
        return {"error: " + q.lastError().text()};
    QStringList out;
    while (q.next())
        out << (q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString());
    return out;
}

void TestJetImport::compareTables(const LegacyMedicFile &file, const QStringList &skipKeys)
{
    const QSqlDatabase db = m_db;
    for (const QString &name : JetImport::tableNames()) {
        const TableDef *def = Schema::table(name);
        const QList<JetWriter::Column> &oldColumns = file.columns(name);
        // The expected rows by key, in the new table's columns.
        QHash<QString, QStringList> expected;
        for (const QVariantList &row : file.rows(name)) {
            QStringList values;
            QStringList key;
            for (const ColumnDef &c : def->columns) {
                QVariant v;
                for (int i = 0; i < oldColumns.size(); ++i)
                    if (oldColumns.at(i).name.compare(c.name, Qt::CaseInsensitive) == 0)
                        v = row.at(i);
                values << normal(c.kind, v);
                if (def->primaryKey.contains(c.name))
                    key << values.last();
            }
            if (!skipKeys.contains(name + ':' + key.join('|')))
                expected.insert(key.join('|').toCaseFolded(), values);
        }
        // Dates as the stored text: the driver's local time would move a
        // time that a clock change skipped.
        QStringList names;
        for (const ColumnDef &c : def->columns)
            names << (c.kind == FieldKind::DateTime && EngineTest::isPostgres()
                          ? QStringLiteral("to_char(%1, 'YYYY-MM-DD HH24:MI:SS')").arg(c.name)
                          : c.name);
        QSqlQuery q(db);
        QVERIFY2(q.exec(QStringLiteral("SELECT %1 FROM %2").arg(names.join(", "), name)), qPrintable(name));
        int seen = 0;
        while (q.next()) {
            ++seen;
            QStringList values;
            QStringList key;
            for (int i = 0; i < def->columns.size(); ++i) {
                const ColumnDef &c = def->columns.at(i);
                const QVariant v = q.value(i);
                values << (c.kind == FieldKind::DateTime && !v.isNull()
                               ? v.toString()
                               : normal(c.kind, Dialect::forDatabase(db).fromDb(v, c.kind)));
                if (def->primaryKey.contains(c.name))
                    key << values.last().toCaseFolded();
            }
            const QString k = key.join('|');
            QVERIFY2(expected.contains(k), qPrintable(QStringLiteral("%1: unexpected row %2").arg(name, k)));
            const QStringList want = expected.value(k);
            for (int i = 0; i < values.size(); ++i)
                QVERIFY2(values.at(i) == want.at(i),
                         qPrintable(QStringLiteral("%1 %2 %3: %4, not %5")
                                        .arg(name, k, def->columns.at(i).name, values.at(i), want.at(i))));
        }
        QCOMPARE(seen, expected.size());
    }
}

void TestJetImport::everyRowComesOverValueForValue_data()
{
    QTest::addColumn<JetWriter::Version>("version");
    QTest::addColumn<bool>("edgeRows");
    QTest::newRow("small office, Jet 4") << JetWriter::Version::Jet4 << false;
    QTest::newRow("edge rows, Jet 4") << JetWriter::Version::Jet4 << true;
    QTest::newRow("edge rows, Jet 3") << JetWriter::Version::Jet3 << true;
}

void TestJetImport::everyRowComesOverValueForValue()
{
    QFETCH(JetWriter::Version, version);
    QFETCH(bool, edgeRows);
    LegacyMedicFile file(version);
    smallOffice(file);
    if (edgeRows) {
        const bool jet4 = version == JetWriter::Version::Jet4;
        // Every null pattern: nothing but the key, and every column but one.
        file.add("Medics", {{"MedicNum", "E-1"}});
        QVariantMap full{{"MedicNum", "E-2"},
                         {"DOB", at(1899, 12, 29, 6)},
                         {"Status", 2},
                         {"SSN4", "0007"},
                         {"LastStateRecertDate", at(1850, 6, 15, 18, 30, 15)},
                         {"Notes", longNotes()},
                         {"HireDate", at(2000, 2, 29, 23, 59, 59)},
                         {"ReleaseDate", at(2024, 2, 29, 0, 0, 1)},
                         {"InitialCertDate", at(1900, 1, 1, 12)}};
        for (const char *c : {"LASTNAME", "Middle", "FIRSTNAME", "ADDRESS", "CITY", "STATE", "ZIP", "Homephone",
                              "WorkPhone", "CellPhone", "PagerNum"})
            full.insert(c, jet4 ? fiftyLetters() : QStringLiteral("Zoë Åström-Ørsted Þórðardóttir, São Paulo, Köln"));
        file.add("Medics", full);
        file.addOld("Medics", {{"MedicNum", "E-3"}, {"LASTNAME", "Older"}, {"Status", 1}});
        file.add("Medics", {{"MedicNum", "E-4"}, {"LASTNAME", "Deleted in the old program"}},
                 JetWriter::RowState::Deleted);
        file.add("Medics", {{"MedicNum", "E-5"}, {"LASTNAME", "Edited"}, {"Notes", rtfNotes("grew longer")}},
                 JetWriter::RowState::Moved);
        file.add("MedicXSite", {{"MedicNum", "E-2"}, {"SiteID", 1}, {"main", true}});
        file.add("MedicXCert", {{"MedicNum", "E-2"},
                                {"CertID", 2},
                                {"Instructor", true},
                                {"Issued", at(1999, 2, 28, 8, 15)},
                                {"Expires", at(2004, 2, 29)}});
        file.add("MedicCEUs", {{"MedicCEUID", 9}, {"MedicNum", "E-2"}});
        // A time that New York's clocks skipped on the change to summer time.
        file.add("Medics", {{"MedicNum", "E-6"}, {"DOB", QDateTime(QDate(2004, 4, 4), QTime(2, 30), Qt::UTC)}});
    }
    const ImportReport report = import(file);
    QCOMPARE(report.failure, QString());
    QCOMPARE(report.unreadable, QStringList());
    QCOMPARE(report.setAside, QStringList());
    QCOMPARE(report.exitCode(), 0);
    QVERIFY(report.verified());
    compareTables(file);
    const QStringList lines = report.tableLines();
    QCOMPARE(lines.first(),
             edgeRows ? QStringLiteral("Medics: 8 read, 8 written") : QStringLiteral("Medics: 3 read, 3 written"));
    QCOMPARE(lines.size(), JetImport::tableNames().size());
}

void TestJetImport::rowsTheNewDatabaseRefusesAreSetAside_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QVariantMap>("row");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("reason");
    QTest::newRow("medic number differing only in case")
        << "Medics" << QVariantMap{{"MedicNum", "a-1001"}, {"LASTNAME", "Twin"}} << "a-1001"
        << "Medics row with MedicNum \"a-1001\": an earlier row has the same MedicNum";
    QTest::newRow("site of a medic that is not there")
        << "MedicXSite" << QVariantMap{{"MedicNum", "Z-9"}, {"SiteID", 1}} << "Z-9|1"
        << "MedicXSite row with MedicNum \"Z-9\", SiteID 1: MedicNum \"Z-9\" links to no row of Medics";
    QTest::newRow("site that is not there")
        << "MedicXSite" << QVariantMap{{"MedicNum", "C-3003"}, {"SiteID", 99}} << "C-3003|99"
        << "SiteID 99 links to no row of Sites";
    QTest::newRow("the same site twice") << "MedicXSite" << QVariantMap{{"MedicNum", "a-1001"}, {"SiteID", 1}}
                                         << "a-1001|1"
                                         << "an earlier row has the same key";
    QTest::newRow("certification of a medic that is not there")
        << "MedicXCert" << QVariantMap{{"MedicNum", "Z-9"}, {"CertID", 1}} << "Z-9|1"
        << "MedicNum \"Z-9\" links to no row of Medics";
    QTest::newRow("certification of a type that is not there")
        << "MedicXCert" << QVariantMap{{"MedicNum", "C-3003"}, {"CertID", 3}} << "C-3003|3"
        << "CertID 3 links to no row of Certs";
    QTest::newRow("CEU record of a medic that is not there")
        << "MedicCEUs" << QVariantMap{{"MedicCEUID", 8}, {"MedicNum", "Z-9"}, {"Hours", 3}} << "8"
        << "MedicCEUs row with MedicCEUID 8: MedicNum \"Z-9\" links to no row of Medics";
    QTest::newRow("value longer than its column")
        << "Sites" << QVariantMap{{"SiteID", 9}, {"Site", "FAR"}, {"SiteZip", "12345-6789-00"}} << "9"
        << "Sites row with SiteID 9: SiteZip \"12345-6789-00\" is longer than its 10 characters";
    QTest::newRow("date outside the range") << "Medics" << QVariantMap{{"MedicNum", "F-1"}, {"DOB", 3.0e6}} << "F-1"
                                            << "DOB holds the day count 3000000, a date outside the years 100 to 9999";
    QTest::newRow("empty required column")
        << "Certs" << QVariantMap{{"CertID", 12}, {"CertFull", "No short name"}, {"RenewalCycle", 1}} << "12"
        << "Certs row with CertID 12: CertName is empty";
}

void TestJetImport::rowsTheNewDatabaseRefusesAreSetAside()
{
    QFETCH(QString, table);
    QFETCH(QVariantMap, row);
    QFETCH(QString, key);
    QFETCH(QString, reason);
    LegacyMedicFile file;
    smallOffice(file);
    file.changeColumn("Sites", {"SiteZip", JetWriter::Type::Text, 50});
    file.add(table, row);
    const ImportReport report = import(file);
    QCOMPARE(report.failure, QString());
    QCOMPARE(report.exitCode(), 1);
    QCOMPARE(report.setAside.size(), 1);
    QVERIFY2(report.setAside.first().contains(reason), qPrintable(report.setAside.first()));
    QVERIFY(report.verified());
    QVERIFY(report.tableLines().contains(
        QRegularExpression(QStringLiteral("^%1: \\d+ read, \\d+ written, 1 set aside in %1_orphans$").arg(table))));
    // Everything else came over; the row itself is whole in the table's _orphans.
    compareTables(file, {table + ':' + key});
    const TableDef *def = Schema::table(table);
    const QString firstKey = def->primaryKey.first();
    QCOMPARE(column(QStringLiteral("SELECT %1 FROM %2_orphans").arg(firstKey, table)),
             QStringList{row.value(firstKey).toString()});
    QCOMPARE(column(QStringLiteral("SELECT count(*) FROM %1_orphans").arg(table)), QStringList{"1"});
}

void TestJetImport::linksTheNewDatabaseClearsAreCleared()
{
    LegacyMedicFile file;
    smallOffice(file);
    file.add("MedicCEUs",
             {{"MedicCEUID", 11}, {"MedicNum", "C-3003"}, {"ClassID", 40}, {"CategoryID", 1}, {"Hours", 2}});
    file.add("Classes", {{"ClassID", 12}, {"CategoryID", 77}, {"ClassTitle", "Orphaned class"}});
    const ImportReport report = import(file);
    QCOMPARE(report.exitCode(), 1);
    QCOMPARE(report.setAside, QStringList());
    QCOMPARE(report.cleared.size(), 2);
    QVERIFY2(report.cleared.contains(
                 "Classes row with ClassID 12: CategoryID 77 links to no row of Categories; the link was cleared"),
             qPrintable(report.cleared.join('\n')));
    QVERIFY(report.verified());
    QCOMPARE(column("SELECT ClassID FROM MedicCEUs WHERE MedicCEUID = 11"), QStringList{"<null>"});
    QCOMPARE(column("SELECT CategoryID FROM MedicCEUs WHERE MedicCEUID = 11"), QStringList{"1"});
    QCOMPARE(column("SELECT ClassTitle FROM Classes WHERE CategoryID IS NULL ORDER BY ClassID"),
             (QStringList{"Radio Communications", "Orphaned class"}));
}

void TestJetImport::countersGoOnAfterTheHighestNumber()
{
    LegacyMedicFile file;
    smallOffice(file);
    // The old program had handed out Certs numbers up to 41 before the last
    // rows were deleted; Sites never went past its highest row.
    file.setLastAutoNumber("Certs", 41);
    QCOMPARE(import(file).exitCode(), 0);
    const QSqlDatabase db = m_db;
    QSqlQuery q(db);
    QVERIFY(q.exec("INSERT INTO Certs (CertName, CertFull, RenewalCycle) VALUES ('NEW', 'New type', 1)"));
    QVERIFY(q.exec("INSERT INTO Sites (Site) VALUES ('NEW')"));
    QVERIFY(q.exec("INSERT INTO Categories (CatName) VALUES ('New')"));
    QCOMPARE(column("SELECT CertID FROM Certs WHERE CertName = 'NEW'"), QStringList{"42"});
    QCOMPARE(column("SELECT SiteID FROM Sites WHERE Site = 'NEW'"), QStringList{"5"});
    QCOMPARE(column("SELECT CategoryID FROM Categories WHERE CatName = 'New'"), QStringList{"4"});
}

void TestJetImport::theProgramPasswordStillOpens()
{
    LegacyMedicFile file;
    smallOffice(file);
    QCOMPARE(import(file).exitCode(), 0);
    QCOMPARE(column("SELECT id FROM Utils"), QStringList{"0d107d09f5bbe40cade3de5c71e9e9b7"});
    ProgramPassword password(m_db);
    QCOMPARE(password.check("letmein"), ProgramPassword::Check::Match);
    QCOMPARE(password.check("letmeout"), ProgramPassword::Check::Mismatch);
}

void TestJetImport::aFileNeverUpgradedComesOver()
{
    LegacyMedicFile file(JetWriter::Version::Jet4, false);
    file.add("Medics", {{"MedicNum", "A-1"}, {"LASTNAME", "First"}, {"DOB", at(1960, 1, 2)}});
    file.add("Certs", {{"CertID", 1}, {"CertName", "CPR"}, {"CertFull", "CPR"}, {"RenewalCycle", 2}});
    file.add("MedicXCert", {{"MedicNum", "A-1"}, {"CertID", 1}, {"Expires", at(2004, 3, 1)}});
    const ImportReport report = import(file);
    QCOMPARE(report.exitCode(), 0);
    QVERIFY(report.tableLines().contains("MedicCEUs: not in the old file"));
    QCOMPARE(column("SELECT SSN4 FROM Medics"), QStringList{"<null>"});
    QCOMPARE(column("SELECT CertNum FROM MedicXCert"), QStringList{"<null>"});
    QCOMPARE(column("SELECT count(*) FROM Utils"), QStringList{"0"});
}

void TestJetImport::whatHasNoPlaceIsReported()
{
    LegacyMedicFile file;
    smallOffice(file);
    file.addTable("Switchboard Items", {{"ItemText", JetWriter::Type::Text, 50}});
    file.add("Switchboard Items", {{"ItemText", "Open medics"}});
    file.addTable("Paste Errors", {{"Field0", JetWriter::Type::Text, 50}});
    // A column someone added by hand, and one that was never filled.
    file.addColumn("Medics", {"Radio", JetWriter::Type::Text, 20});
    file.addColumn("Certs", {"Unused", JetWriter::Type::Long});
    file.add("Medics", {{"MedicNum", "R-1"}, {"Radio", "Unit 7"}});
    const ImportReport report = import(file);
    QCOMPARE(report.exitCode(), 1);
    QCOMPARE(report.leftBehind, (QStringList{"Switchboard Items: 1 row; Vantrel has no such table",
                                             "Paste Errors: 0 rows; Vantrel has no such table",
                                             "Medics.Radio: 1 value; Vantrel's Medics has no such column"}));
    compareTables(file);
}

void TestJetImport::stoppingKeepsNothing()
{
    LegacyMedicFile file;
    smallOffice(file);
    for (int i = 0; i < 600; ++i)
        file.add("MedicXCert", {{"MedicNum", "C-3003"}, {"CertID", i % 2 ? 1 : 2}});
    int calls = 0;
    const ImportReport report = import(file, JetImport::Result::Stopped, [&calls](const JetImport::Progress &p) {
        ++calls;
        return p.table != "MedicXCert" || p.done < 300;
    });
    QVERIFY(calls > 2);
    QVERIFY(!report.failure.isEmpty());
    QCOMPARE(report.exitCode(), 2);
    QCOMPARE(column("SELECT count(*) FROM Medics"), QStringList{"0"});
    QCOMPARE(column("SELECT count(*) FROM MedicXCert"), QStringList{"0"});
    QCOMPARE(column("SELECT count(*) FROM Utils"), QStringList{"1"});
}

QTEST_GUILESS_MAIN(TestJetImport)
#include "tst_jetimport.moc"

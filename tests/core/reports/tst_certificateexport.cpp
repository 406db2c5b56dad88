#include "../reminders/ReminderFixture.h"
#include "EngineTest.h"
#include "FileSafety.h"
#include "core/reports/CertificateExport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QByteArray lines(const QStringList &list)
{
    QByteArray out;
    for (const QString &line : list)
        out += line.toUtf8() + "\r\n";
    return out;
}

} // namespace

class TestCertificateExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { EngineTest::addRows(); }
    void init();
    void cleanup() { m_db.reset(); }

    void exampleFileByteForByte();
    void shapes_data();
    void shapes();
    void lastDuplicateRowWins();
    void textIsUtf8WithoutMark();
    void fileNames_data();
    void fileNames();
    void openFailureWritesNothing();
    void cancelKeepsExistingFile();
    void writeErrorKeepsExistingFile_data();
    void writeErrorKeepsExistingFile();
    void rightsOfTheFile_data();
    void rightsOfTheFile();
    void nulIsNotWritten();
    void headerFollowsFieldOrder();

private:
    void addMedic(const QString &number, const QString &last, const QVariant &status = 1,
                  const QVariant &city = QVariant());
    void holds(const QString &medic, int cert, QDate expires, const QVariant &number);
    QByteArray run(const QStringList &fields, const QStringList &certs, bool expires, bool number);

    std::unique_ptr<ReminderFixture> m_db;
    std::unique_ptr<QTemporaryDir> m_dir;
    QTemporaryDir &m_out() { return *m_dir; }
    int m_acls = 0;
    int m_cpr = 0;
};

void TestCertificateExport::init()
{
    SKIP_UNAVAILABLE_ENGINE();
    m_db = std::make_unique<ReminderFixture>(EngineTest::engine());
    m_dir = std::make_unique<QTemporaryDir>();
    m_acls = m_db->addCert(QStringLiteral("ACLS"));
    m_cpr = m_db->addCert(QStringLiteral("CPR"));
}

void TestCertificateExport::addMedic(const QString &number, const QString &last, const QVariant &status,
                                     const QVariant &city)
{
    m_db->run(QStringLiteral("INSERT INTO Medics (MedicNum, LASTNAME, FIRSTNAME, Status, CITY, DOB) "
                             "VALUES (?, ?, ?, ?, ?, ?)"),
              {number, last, QStringLiteral("Pat"), status, city,
               m_db->dialect().toDb(QDateTime(QDate(1980, 2, 3), QTime(0, 0)), FieldKind::DateTime)});
}

void TestCertificateExport::holds(const QString &medic, int cert, QDate expires, const QVariant &number)
{
    m_db->run(QStringLiteral("INSERT INTO MedicXCert (MedicNum, CertID, Expires, CertNum) VALUES (?, ?, ?, ?)"),
              {medic, cert, m_db->dialect().toDb(QDateTime(expires, QTime(0, 0)), FieldKind::DateTime), number});
}

QByteArray TestCertificateExport::run(const QStringList &fields, const QStringList &certs, bool expires, bool number)
{
    CertificateExport exporter(m_db->db());
    exporter.setFields(fields);
    exporter.setCertifications(certs);
    exporter.setExpires(expires);
    exporter.setCertNum(number);
    const QString path = m_out().filePath(QStringLiteral("out.csv"));
    const auto result = exporter.write(path);
    if (result != CertificateExport::Result::Written)
        return "<failed: " + exporter.errorText().toUtf8() + ">";
    return readAll(path);
}

void TestCertificateExport::exampleFileByteForByte()
{
    addMedic(QStringLiteral("1001"), QStringLiteral("Example"));
    addMedic(QStringLiteral("1002"), QStringLiteral("Sample"));
    holds(QStringLiteral("1001"), m_acls, QDate(2026, 6, 30), QStringLiteral("A-17"));
    holds(QStringLiteral("1002"), m_cpr, QDate(2026, 1, 1), QStringLiteral("C-1"));
    QCOMPARE(run({QStringLiteral("MedicNum"), QStringLiteral("LASTNAME")}, {QStringLiteral("ACLS")}, true, true),
             QByteArray("\"MedicNum\",\"LASTNAME\",\"ACLS Expires\",\"ACLS Number\"\r\n"
                        "\"1001\",\"Example\",\"6/30/2026\",\"A-17\"\r\n"
                        "\"1002\",\"Sample\",\"\",\"\"\r\n"));
}

void TestCertificateExport::shapes_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("certs");
    QTest::addColumn<bool>("expires");
    QTest::addColumn<bool>("number");
    QTest::addColumn<QByteArray>("expected");

    const QStringList idName{QStringLiteral("MedicNum"), QStringLiteral("LASTNAME")};
    const QStringList both{QStringLiteral("ACLS"), QStringLiteral("CPR")};
    QTest::newRow("neither box ticked") << idName << both << false << false
                                        << lines({R"("MedicNum","LASTNAME")", R"("1001","Example")",
                                                  R"("1002","Comma, ""Quoted""")", R"("1003","=1+2")"});
    QTest::newRow("no certification included") << idName << QStringList() << true << true
                                               << lines({R"("MedicNum","LASTNAME")", R"("1001","Example")",
                                                         R"("1002","Comma, ""Quoted""")", R"("1003","=1+2")"});
    QTest::newRow("expires only, one without any")
        << QStringList{QStringLiteral("MedicNum")} << both << true << false
        << lines({R"("MedicNum","ACLS Expires","CPR Expires")", R"("1001","6/30/2026","")", R"("1002","","1/15/2027")",
                  R"("1003","","")"});
    QTest::newRow("numbers only") << QStringList{QStringLiteral("MedicNum")} << both << false << true
                                  << lines({R"("MedicNum","ACLS Number","CPR Number")", R"("1001","A-17","")",
                                            R"("1002","","")", R"("1003","","")"});
    QTest::newRow("only theStatus") << QStringList{QStringLiteral("theStatus")} << QStringList() << false << false
                                    << lines({R"("theStatus")", R"("Full Time")", R"("Per Diem")", R"("Per Diem")"});
    QTest::newRow("dates and empty values")
        << QStringList{QStringLiteral("MedicNum"), QStringLiteral("CITY"), QStringLiteral("DOB")} << QStringList()
        << false << false
        << lines({R"("MedicNum","CITY","DOB")", R"("1001","","2/3/1980")", R"("1002","","2/3/1980")",
                  R"("1003","Cell ""A""","2/3/1980")"});
}

void TestCertificateExport::shapes()
{
    QFETCH(QStringList, fields);
    QFETCH(QStringList, certs);
    QFETCH(bool, expires);
    QFETCH(bool, number);
    QFETCH(QByteArray, expected);
    addMedic(QStringLiteral("1001"), QStringLiteral("Example"), 1);
    addMedic(QStringLiteral("1002"), QStringLiteral("Comma, \"Quoted\""), 2);
    // Written as it is: a spreadsheet may take it for a formula, but changing it would change the data.
    addMedic(QStringLiteral("1003"), QStringLiteral("=1+2"), QVariant(), QStringLiteral("Cell \"A\""));
    holds(QStringLiteral("1001"), m_acls, QDate(2026, 6, 30), QStringLiteral("A-17"));
    holds(QStringLiteral("1002"), m_cpr, QDate(2027, 1, 15), QVariant());
    QCOMPARE(run(fields, certs, expires, number), expected);
}

void TestCertificateExport::lastDuplicateRowWins()
{
    // A second type of the same name: the medic holds the name twice.
    m_db->run(QStringLiteral("INSERT INTO Certs (CertName, CertFull, RenewalCycle) VALUES ('CPR', 'CPR again', 2)"));
    const int cpr2 = m_db->count(QStringLiteral("SELECT MAX(CertID) FROM Certs"));
    QVERIFY(cpr2 > m_cpr);
    addMedic(QStringLiteral("1001"), QStringLiteral("Example"));
    holds(QStringLiteral("1001"), m_cpr, QDate(2026, 1, 1), QStringLiteral("old"));
    holds(QStringLiteral("1001"), cpr2, QDate(2027, 2, 2), QStringLiteral("new"));
    QCOMPARE(run({QStringLiteral("MedicNum")}, {QStringLiteral("CPR")}, true, true),
             lines({R"("MedicNum","CPR Expires","CPR Number")", R"("1001","2/2/2027","new")"}));
}

void TestCertificateExport::textIsUtf8WithoutMark()
{
    addMedic(QStringLiteral("1001"), QStringLiteral("Zoë"));
    const QByteArray file = run({QStringLiteral("LASTNAME")}, {}, false, false);
    QCOMPARE(file, QByteArray("\"LASTNAME\"\r\n\"Zo\xc3\xab\"\r\n"));
}

void TestCertificateExport::fileNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("used");
    QTest::newRow("capitals kept") << "/tmp/MEDIC.CSV"
                                   << "/tmp/MEDIC.CSV";
    QTest::newRow("none appended") << "/tmp/medic"
                                   << "/tmp/medic.csv";
    QTest::newRow("after .txt") << "/tmp/medic.txt"
                                << "/tmp/medic.txt.csv";
    QTest::newRow("mixed case") << "/tmp/m.Csv"
                                << "/tmp/m.Csv";
}

void TestCertificateExport::fileNames()
{
    if (EngineTest::isPostgres())
        QSKIP(EngineTest::noDatabase);
    QFETCH(QString, typed);
    QFETCH(QString, used);
    QCOMPARE(CertificateExport::withCsvExtension(typed), used);
}

void TestCertificateExport::openFailureWritesNothing()
{
    addMedic(QStringLiteral("1001"), QStringLiteral("Example"));
    CertificateExport exporter(m_db->db());
    exporter.setFields({QStringLiteral("MedicNum")});
    const QString path = m_out().filePath(QStringLiteral("no/such/folder/medic.csv"));
    QCOMPARE(exporter.write(path), CertificateExport::Result::OpenFailed);
    QCOMPARE(exporter.errorText(), QStringLiteral("Error opening ") + path);
    QVERIFY(!QFile::exists(path));
}

void TestCertificateExport::cancelKeepsExistingFile()
{
    for (int i = 0; i < 1200; ++i)
        addMedic(QString::number(10000 + i), QStringLiteral("Many"));
    const QString path = m_out().filePath(QStringLiteral("kept.csv"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old contents\r\n");
    }
    CertificateExport exporter(m_db->db());
    exporter.setFields({QStringLiteral("MedicNum")});
    QList<int> seen;
    const auto result = exporter.write(path, [&seen](int done, int total) {
        seen.append(done);
        return total == 1200 && done < 1000;
    });
    QCOMPARE(result, CertificateExport::Result::Cancelled);
    QCOMPARE(seen, (QList<int>{500, 1000}));
    QCOMPARE(readAll(path), QByteArray("old contents\r\n"));
    QCOMPARE(QDir(m_out().path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.csv")});

    QCOMPARE(exporter.write(path, [](int, int) { return true; }), CertificateExport::Result::Written);
    QVERIFY(readAll(path).startsWith("\"MedicNum\"\r\n\"10000\"\r\n"));
}

void TestCertificateExport::writeErrorKeepsExistingFile_data()
{
    QTest::addColumn<int>("medics");
    QTest::addColumn<int>("limit");
    // Part way into the first 500 medics; and a file small enough to sit in
    // the write buffer until the very end.
    QTest::newRow("large") << 1200 << 3000;
    QTest::newRow("small") << 1 << 5;
}

void TestCertificateExport::writeErrorKeepsExistingFile()
{
    QFETCH(int, medics);
    QFETCH(int, limit);
    for (int i = 0; i < medics; ++i)
        addMedic(QString::number(10000 + i), QStringLiteral("Many"));
    const QString path = m_out().filePath(QStringLiteral("kept.csv"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old contents\r\n");
    }
    CertificateExport exporter(m_db->db());
    exporter.setFields({QStringLiteral("MedicNum"), QStringLiteral("LASTNAME")});
    CertificateExport::Result result;
    {
        FileSizeLimit sizeLimit(static_cast<rlim_t>(limit));
        QVERIFY(sizeLimit.isSet());
        result = exporter.write(path);
    }
    QCOMPARE(result, CertificateExport::Result::WriteFailed);
    QCOMPARE(exporter.errorText(), path + QStringLiteral(": File too large"));
    QCOMPARE(readAll(path), QByteArray("old contents\r\n"));
    QCOMPARE(QDir(m_out().path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.csv")});
}

void TestCertificateExport::rightsOfTheFile_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("expected");
    QTest::newRow("umask 022") << 022 << 0640;
    QTest::newRow("umask 000") << 0 << 0660;
}

void TestCertificateExport::rightsOfTheFile()
{
    QFETCH(int, mask);
    QFETCH(int, expected);
    addMedic(QStringLiteral("1001"), QStringLiteral("Example"));
    CertificateExport exporter(m_db->db());
    exporter.setFields({QStringLiteral("MedicNum"), QStringLiteral("DOB")});
    const QString path = m_out().filePath(QStringLiteral("medics.csv"));
    {
        UmaskScope umask(static_cast<mode_t>(mask));
        QCOMPARE(exporter.write(path), CertificateExport::Result::Written);
    }
    QCOMPARE(static_cast<int>(FileSafety::mode(path)), expected);
    // A file the user opened up on purpose keeps its rights when replaced.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    QCOMPARE(exporter.write(path), CertificateExport::Result::Written);
    QCOMPARE(static_cast<int>(FileSafety::mode(path)), 0604);
}

void TestCertificateExport::nulIsNotWritten()
{
    if (EngineTest::engine() != TestDatabase::Engine::SQLite)
        QSKIP("PostgreSQL stores no NUL in a text");
    addMedic(QStringLiteral("1001"), QStringLiteral("Ex") + QChar(u'\0') + QStringLiteral("ample\"s"));
    QCOMPARE(run({QStringLiteral("MedicNum"), QStringLiteral("LASTNAME")}, {}, false, false),
             lines({R"("MedicNum","LASTNAME")", R"("1001","Example""s")"}));
}

void TestCertificateExport::headerFollowsFieldOrder()
{
    addMedic(QStringLiteral("1001"), QStringLiteral("Example"));
    QCOMPARE(run({QStringLiteral("InitialCertDate"), QStringLiteral("theStatus"), QStringLiteral("MedicNum")}, {},
                 false, false),
             lines({R"("MedicNum","theStatus","InitialCertDate")", R"("1001","Full Time","")"}));
}

QTEST_GUILESS_MAIN(TestCertificateExport)
#include "tst_certificateexport.moc"

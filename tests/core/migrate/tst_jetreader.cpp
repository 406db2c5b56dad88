#include "core/migrate/JetFile.h"
#include "core/migrate/JetReader.h"

#include "LegacyMedicFile.h"
#include "OfficeFixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

Q_DECLARE_METATYPE(JetWriter::Version)

using namespace OfficeFixtures;

namespace {

// A value as the reader hands it out for what the writer was given.
QVariant asRead(const JetWriter::Column &column, const QVariant &given)
{
    using T = JetWriter::Type;
    if (column.type == T::Bool)
        return given.toBool();
    if (given.isNull())
        return QVariant();
    switch (column.type) {
    case T::Byte:
    case T::Int:
    case T::Long:
        return qint64(given.toInt());
    case T::Double:
        return given.toDouble();
    case T::DateTime:
        if (given.typeId() == QMetaType::Double)
            return given;
        // The wall-clock time as stored, in no zone.
        return given.typeId() == QMetaType::QDate
                   ? QDateTime(given.toDate(), QTime(0, 0), Qt::UTC)
                   : QDateTime(given.toDateTime().date(), given.toDateTime().time(), Qt::UTC);
    case T::Text:
    case T::Memo:
    case T::Bool:
        break;
    }
    return given.toString();
}

LegacyMedicFile edgeFile(JetWriter::Version version)
{
    LegacyMedicFile file(version);
    smallOffice(file);
    const bool jet4 = version == JetWriter::Version::Jet4;
    file.add("Medics", {{"MedicNum", "E-1"}});
    file.add("Medics", {{"MedicNum", "E-2"},
                        {"LASTNAME", jet4 ? fiftyLetters() : QStringLiteral("Zoë Åström-Ørsted")},
                        {"DOB", at(1899, 12, 29, 6)},
                        {"HireDate", at(1850, 6, 15, 18, 30, 15)},
                        {"ReleaseDate", at(2000, 2, 29, 23, 59, 59)},
                        {"LastStateRecertDate", 3.0e6},
                        {"Notes", longNotes()}});
    file.add("Medics", {{"MedicNum", "E-3"}, {"Notes", rtfNotes(QString(1500, QLatin1Char('n')))}});
    file.addOld("Medics", {{"MedicNum", "E-4"}, {"LASTNAME", "Older"}, {"Status", 2}});
    file.add("Medics", {{"MedicNum", "E-5"}, {"LASTNAME", "Gone"}}, JetWriter::RowState::Deleted);
    file.add("Medics", {{"MedicNum", "E-6"}, {"LASTNAME", "Moved on"}, {"Notes", "edited"}},
             JetWriter::RowState::Moved);
    file.add("Medics", {{"MedicNum", "E-7"}, {"LASTNAME", ""}, {"Status", -1}});
    for (int i = 0; i < 300; ++i)
        file.add("MedicXCert", {{"MedicNum", QStringLiteral("R-%1").arg(i)},
                                {"CertID", 1 + i % 2},
                                {"Expires", at(2004, 1 + i % 12, 1 + i % 28)},
                                {"Instructor", i % 3 == 0}});
    return file;
}

} // namespace

// The Jet reader over files the fixture writer makes: every value as it was
// stored, whatever page, row state or long-value layout holds it.
class TestJetReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void readsEveryValueAsStored_data();
    void readsEveryValueAsStored();
    void describesTablesAndColumns();
    void headerTellsTheKind_data();
    void headerTellsTheKind();
    void damagedFilesAreRefused_data();
    void damagedFilesAreRefused();
    void aDamagedRowIsReportedAndTheOthersRead();
    void aHandlerStopsTheReading();

private:
    QString write(const LegacyMedicFile &file, const QString &name);
    QList<QVariantList> readAll(JetReader &reader, const QString &table, QStringList *problems);

    QTemporaryDir m_dir;
};

QString TestJetReader::write(const LegacyMedicFile &file, const QString &name)
{
    const QString path = m_dir.filePath(name);
    QString error;
    if (!file.write(path, &error))
        qWarning() << error;
    return path;
}

QList<QVariantList> TestJetReader::readAll(JetReader &reader, const QString &table, QStringList *problems)
{
    QList<QVariantList> rows;
    QString error;
    const JetReader::Result result = reader.readRows(
        table,
        [&rows](const QVariantList &values) {
            rows << values;
            return true;
        },
        problems, &error);
    if (result != JetReader::Result::Done)
        qWarning() << table << error;
    return rows;
}

void TestJetReader::readsEveryValueAsStored_data()
{
    QTest::addColumn<JetWriter::Version>("version");
    QTest::newRow("Jet 4") << JetWriter::Version::Jet4;
    QTest::newRow("Jet 3") << JetWriter::Version::Jet3;
}

void TestJetReader::readsEveryValueAsStored()
{
    QFETCH(JetWriter::Version, version);
    const LegacyMedicFile file = edgeFile(version);
    JetReader reader;
    QString error;
    QVERIFY2(reader.open(write(file, QStringLiteral("edge-%1.mdb").arg(QTest::currentDataTag())), &error),
             qPrintable(error));
    QCOMPARE(reader.tableNames(), LegacyMedicFile::tableNames());
    for (const QString &table : LegacyMedicFile::tableNames()) {
        QStringList problems;
        const QList<QVariantList> rows = readAll(reader, table, &problems);
        QCOMPARE(problems, QStringList());
        const QList<QVariantList> given = file.rows(table);
        QCOMPARE(rows.size(), given.size());
        const QList<JetWriter::Column> &columns = file.columns(table);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < columns.size(); ++c) {
                const QVariant expected = asRead(columns.at(c), given.at(r).at(c));
                if (rows.at(r).at(c) != expected || rows.at(r).at(c).typeId() != expected.typeId())
                    QFAIL(qPrintable(QStringLiteral("%1 row %2 column %3: read %4, stored %5")
                                         .arg(table)
                                         .arg(r)
                                         .arg(columns.at(c).name, rows.at(r).at(c).toString(), expected.toString())));
            }
    }
}

void TestJetReader::describesTablesAndColumns()
{
    LegacyMedicFile file;
    smallOffice(file);
    file.setLastAutoNumber("Certs", 41);
    JetReader reader;
    QString error;
    QVERIFY(reader.open(write(file, "describe.mdb"), &error));
    QCOMPARE(reader.formatName(), QStringLiteral("Jet 4 (Access 2000-2003)"));
    JetReader::Table certs;
    QVERIFY(reader.table("certs", &certs, &error));
    QCOMPARE(certs.name, QStringLiteral("Certs"));
    QCOMPARE(certs.lastAutoNumber, 41);
    QCOMPARE(certs.rowsHint, 3);
    QCOMPARE(certs.columns.size(), 7);
    QCOMPARE(certs.columns.at(0).name, QStringLiteral("CertID"));
    QVERIFY(certs.columns.at(0).autoNumber);
    QCOMPARE(certs.columns.at(1).type, int(JetReader::Type::Text));
    QCOMPARE(certs.columns.at(1).size, 50);
    QCOMPARE(certs.columns.at(4).type, int(JetReader::Type::Bool));
    JetReader::Table sites;
    QVERIFY(reader.table("Sites", &sites, &error));
    QCOMPARE(sites.lastAutoNumber, 4);
    QVERIFY(!reader.table("Nothing", &sites, &error));
}

void TestJetReader::headerTellsTheKind_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<JetFile::Kind>("kind");
    const QByteArray jet("\0\1\0\0Standard Jet DB\0", 20);
    QTest::newRow("Jet 3") << jet + QByteArray("\0\0\0\0", 4) << JetFile::Kind::Jet3;
    QTest::newRow("Jet 4") << jet + QByteArray("\1\0\0\0", 4) << JetFile::Kind::Jet4;
    QTest::newRow("ACE") << QByteArray("\0\1\0\0Standard ACE DB\0\2\0\0\0", 24) << JetFile::Kind::Ace;
    QTest::newRow("SQLite") << QByteArray("SQLite format 3\0\x10\0\1\1\0\x40\x20\x20", 24) << JetFile::Kind::NotJet;
    QTest::newRow("cut short") << jet << JetFile::Kind::NotJet;
    QTest::newRow("empty") << QByteArray() << JetFile::Kind::NotJet;
}

void TestJetReader::headerTellsTheKind()
{
    QFETCH(QByteArray, head);
    QFETCH(JetFile::Kind, kind);
    const QString path = m_dir.filePath(QStringLiteral("head-%1").arg(QTest::currentDataTag()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(head);
    f.close();
    QCOMPARE(JetFile::kindOf(path), kind);
}

void TestJetReader::damagedFilesAreRefused_data()
{
    QTest::addColumn<qint64>("cutAt");
    QTest::addColumn<qint64>("scribbleAt");
    QTest::newRow("only the header page") << qint64(4096) << qint64(-1);
    QTest::newRow("catalog page overwritten") << qint64(-1) << qint64(2 * 4096);
    QTest::newRow("header version unknown") << qint64(-1) << qint64(0x14);
}

void TestJetReader::damagedFilesAreRefused()
{
    QFETCH(qint64, cutAt);
    QFETCH(qint64, scribbleAt);
    LegacyMedicFile file;
    smallOffice(file);
    QByteArray bytes = file.writer().bytes();
    if (cutAt >= 0)
        bytes.truncate(cutAt);
    if (scribbleAt >= 0)
        bytes.replace(scribbleAt, 64, QByteArray(64, '\x7b'));
    const QString path = m_dir.filePath(QStringLiteral("damaged-%1.mdb").arg(QTest::currentDataTag()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    JetReader reader;
    QString error;
    QVERIFY(!reader.open(path, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!reader.isOpen());
}

void TestJetReader::aDamagedRowIsReportedAndTheOthersRead()
{
    LegacyMedicFile file;
    for (int i = 0; i < 5; ++i)
        file.add(
            "Certs",
            {{"CertID", i + 1}, {"CertName", QStringLiteral("C%1").arg(i)}, {"CertFull", "Full"}, {"RenewalCycle", 2}});
    QByteArray bytes = file.writer().bytes();
    // The table's one data page is the only one with five rows.
    int page = -1;
    for (int p = 3; p * 4096 < bytes.size() && page < 0; ++p) {
        const char *at = bytes.constData() + p * 4096;
        if (at[0] == 1 && qFromLittleEndian<quint16>(at + 12) == 5)
            page = p;
    }
    QVERIFY(page > 0);
    // The third row now claims more variable columns than it has room for:
    // the count sits before its one-byte null mask, at the end of the row,
    // which ends where the second row starts.
    char *pg = bytes.data() + page * 4096;
    const int rowEnd = qFromLittleEndian<quint16>(pg + 14 + 1 * 2) & 0x1fff;
    qToLittleEndian<quint16>(0x7fff, pg + rowEnd - 3);
    const QString path = m_dir.filePath("rows-damaged.mdb");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    JetReader reader;
    QString error;
    QVERIFY(reader.open(path, &error));
    QStringList problems;
    const QList<QVariantList> rows = readAll(reader, "Certs", &problems);
    QCOMPARE(rows.size(), 4);
    QCOMPARE(problems.size(), 1);
    QVERIFY2(problems.first().contains("Certs: the row on page"), qPrintable(problems.first()));
    QCOMPARE(rows.at(2).at(1).toString(), QStringLiteral("C3"));
}

void TestJetReader::aHandlerStopsTheReading()
{
    LegacyMedicFile file;
    smallOffice(file);
    JetReader reader;
    QString error;
    QVERIFY(reader.open(write(file, "stop.mdb"), &error));
    int seen = 0;
    QStringList problems;
    const JetReader::Result result = reader.readRows(
        "Medics", [&seen](const QVariantList &) { return ++seen < 2; }, &problems, &error);
    QCOMPARE(result, JetReader::Result::Stopped);
    QCOMPARE(seen, 2);
}

QTEST_GUILESS_MAIN(TestJetReader)
#include "tst_jetreader.moc"

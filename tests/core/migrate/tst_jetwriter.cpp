#include "JetWriter.h"
#include "LegacyMedicFile.h"
#include "OfficeFixtures.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdio>

Q_DECLARE_METATYPE(JetWriter::Version)

using namespace OfficeFixtures;

namespace {

const QByteArray kField("\x1f");
const QByteArray kRow("\x1e");
const QByteArray kNull("<NULL>");

// A value as mdb-export writes it with the options run() passes.
QByteArray exported(const JetWriter::Column &column, const QVariant &value)
{
    using T = JetWriter::Type;
    if (column.type == T::Bool)
        return value.toBool() ? "1" : "0";
    // mdb-export tells an empty text from NULL by its length only.
    if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
        return kNull;
    switch (column.type) {
    case T::DateTime:
        return value.toDateTime().toString("yyyy-MM-dd HH:mm:ss").toUtf8();
    case T::Double: {
        char text[64];
        std::snprintf(text, sizeof text, "%.16g", value.toDouble());
        return text;
    }
    case T::Byte:
    case T::Int:
    case T::Long:
        return QByteArray::number(value.toInt());
    case T::Text:
    case T::Memo:
    case T::Bool:
        break;
    }
    return value.toString().toUtf8();
}

QList<QByteArray> expectedRows(const LegacyMedicFile &file, const QString &table, bool withDeleted)
{
    QList<QByteArray> out;
    const QList<JetWriter::Column> &columns = file.columns(table);
    for (const QVariantList &row : file.rows(table, withDeleted)) {
        QList<QByteArray> fields;
        for (int i = 0; i < columns.size(); ++i)
            fields << exported(columns.at(i), row.at(i));
        out << fields.join(kField);
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// The fixture writer on its own, read back by mdbtools' command-line tools, so
// that a fault in a fixture is never taken for one in the import.
class TestJetWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void tablesAreListed_data();
    void tablesAreListed();
    void everyTableExportsAsWritten_data();
    void everyTableExportsAsWritten();
    void aTableOverManyPagesIsReadWhole_data();
    void aTableOverManyPagesIsReadWhole();
    void datesAreDayCounts_data();
    void datesAreDayCounts();
    void textsAreCompressedWhereShorter_data();
    void textsAreCompressedWhereShorter();

private:
    QByteArray run(const QString &tool, const QStringList &arguments);

    QTemporaryDir m_dir;
};

void TestJetWriter::initTestCase()
{
    QVERIFY(m_dir.isValid());
    for (const char *tool : {"mdb-tables", "mdb-export", "mdb-ver"})
        QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(),
                 qPrintable(QStringLiteral("%1 (package mdbtools) is not installed").arg(tool)));
}

QByteArray TestJetWriter::run(const QString &tool, const QStringList &arguments)
{
    QProcess p;
    p.start(tool, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning().noquote() << tool << arguments.join(' ') << "failed:" << p.readAllStandardError();
        return "<failed>";
    }
    return p.readAllStandardOutput();
}

void TestJetWriter::tablesAreListed_data()
{
    QTest::addColumn<JetWriter::Version>("version");
    QTest::addColumn<bool>("upgraded");
    QTest::addColumn<QByteArray>("jetVersion");
    QTest::newRow("Jet 4") << JetWriter::Version::Jet4 << true << QByteArray("JET4");
    QTest::newRow("Jet 4, never upgraded") << JetWriter::Version::Jet4 << false << QByteArray("JET4");
    QTest::newRow("Jet 3") << JetWriter::Version::Jet3 << true << QByteArray("JET3");
}

void TestJetWriter::tablesAreListed()
{
    QFETCH(JetWriter::Version, version);
    QFETCH(bool, upgraded);
    QFETCH(QByteArray, jetVersion);
    LegacyMedicFile file(version, upgraded);
    const QString path = m_dir.filePath(QStringLiteral("tables-%1.mdb").arg(QTest::currentDataTag()));
    QVERIFY(file.write(path));
    QCOMPARE(run("mdb-ver", {path}).trimmed(), jetVersion);
    const QStringList listed = QString::fromUtf8(run("mdb-tables", {"-1", path})).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(listed, LegacyMedicFile::tableNames(upgraded));
    // The catalog itself is there, as a system table.
    QVERIFY(run("mdb-tables", {"-1", "-S", path}).contains("MSysObjects"));
}

void TestJetWriter::everyTableExportsAsWritten_data()
{
    QTest::addColumn<JetWriter::Version>("version");
    QTest::newRow("Jet 4") << JetWriter::Version::Jet4;
    QTest::newRow("Jet 3") << JetWriter::Version::Jet3;
}

void TestJetWriter::everyTableExportsAsWritten()
{
    QFETCH(JetWriter::Version, version);
    using T = JetWriter::Type;
    LegacyMedicFile file(version);
    smallOffice(file);
    file.changeColumn("Sites", {"SiteZip", T::Text, 50});
    file.addTable("Odd Types", {{"Tiny", T::Byte},
                                {"Short", T::Int},
                                {"Real", T::Double},
                                {"Plain", T::Text, 50, false},
                                {"Packed", T::Text, 50, true}});
    // Every null pattern of a medic, the longest texts, dates with times and
    // leap days, a memo inline, on one long-value page and over several.
    file.add("Medics", {{"MedicNum", "N-1"}});
    file.add("Medics",
             {{"MedicNum", "N-2"},
              {"LASTNAME",
               version == JetWriter::Version::Jet4 ? fiftyLetters() : QStringLiteral("Zoë Åström-Ørsted Þórðardóttir")},
              {"DOB", at(1900, 2, 28, 23, 59, 58)},
              {"HireDate", at(2000, 2, 29, 13, 45, 30)},
              {"Notes", "short"}});
    file.add("Medics", {{"MedicNum", "N-3"}, {"Notes", rtfNotes(QString(900, QLatin1Char('x')))}});
    file.add("Medics", {{"MedicNum", "N-4"}, {"Notes", longNotes()}, {"Status", -7}});
    // Wide enough that a Jet 3 row needs two entries in its jump table.
    QVariantMap wide{{"MedicNum", "W-1"}, {"DOB", at(1960, 7, 4)}, {"Status", 1}};
    for (const char *column : {"LASTNAME", "Middle", "FIRSTNAME", "ADDRESS", "CITY", "STATE", "ZIP", "Homephone",
                               "WorkPhone", "CellPhone", "PagerNum", "email"})
        wide.insert(column, QStringLiteral("%1 filled to forty-five characters").arg(column).leftJustified(45, '.'));
    file.add("Medics", wide);
    for (int i = 0; i < 120; ++i)
        file.add("MedicXCert", {{"MedicNum", QStringLiteral("P-%1").arg(i)},
                                {"CertID", i % 3},
                                {"Issued", at(1990 + i % 20, 1 + i % 12, 1 + i % 28)},
                                {"Instructor", i % 2 == 0},
                                {"CertNum", QStringLiteral("Number %1 of a long run of certificates").arg(i)}});
    // Rows as the Windows version leaves them: older than the added columns,
    // deleted, and moved to another page by an edit.
    file.addOld("Medics", {{"MedicNum", "O-1"}, {"LASTNAME", "Older"}, {"DOB", at(1950, 1, 1)}, {"Status", 2}});
    file.add("Medics", {{"MedicNum", "D-1"}, {"LASTNAME", "Deleted"}}, JetWriter::RowState::Deleted);
    file.add("Medics", {{"MedicNum", "M-1"}, {"LASTNAME", "Moved"}, {"Notes", "grew"}}, JetWriter::RowState::Moved);
    file.add("Sites", {{"SiteID", 9}, {"Site", "LONG"}, {"SiteZip", "12345-6789-0000"}});
    file.add("Odd Types", {{"Tiny", 255}, {"Short", -32768}, {"Real", 0.1}, {"Plain", "plain"}, {"Packed", "packed"}});
    file.add("Odd Types", {{"Real", -2.5e300}, {"Plain", "Ünïcödé €"}, {"Packed", "Ünïcödé €"}});
    const QString path = m_dir.filePath(QStringLiteral("export-%1.mdb").arg(QTest::currentDataTag()));
    QVERIFY(file.write(path));

    QStringList tables = LegacyMedicFile::tableNames();
    tables << "Odd Types";
    for (const QString &table : std::as_const(tables)) {
        const QByteArray out
            = run("mdb-export", {"-H", "-Q", "-d", QString::fromLatin1(kField), "-R", QString::fromLatin1(kRow), "-0",
                                 QString::fromLatin1(kNull), "-T", "%Y-%m-%d %H:%M:%S", path, table});
        QList<QByteArray> rows = out.split(kRow.at(0));
        rows.removeAll(QByteArray());
        std::sort(rows.begin(), rows.end());
        // mdbtools 1.0 takes the deleted-row flag for the overflow flag and
        // so still lists deleted rows; either reading shows the row was written.
        if (rows != expectedRows(file, table, false))
            QCOMPARE(rows, expectedRows(file, table, true));
    }
}

void TestJetWriter::aTableOverManyPagesIsReadWhole_data()
{
    QTest::addColumn<JetWriter::Version>("version");
    QTest::addColumn<int>("rows");
    // Past the 512 (Jet 4) or 1024 (Jet 3) pages one inline usage map covers.
    QTest::newRow("Jet 4") << JetWriter::Version::Jet4 << 12000;
    QTest::newRow("Jet 3") << JetWriter::Version::Jet3 << 12000;
}

void TestJetWriter::aTableOverManyPagesIsReadWhole()
{
    QFETCH(JetWriter::Version, version);
    QFETCH(int, rows);
    LegacyMedicFile file(version);
    for (int i = 0; i < rows; ++i)
        file.add("Medics", {{"MedicNum", QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'))},
                            {"LASTNAME", QStringLiteral("Lastname of medic number %1").arg(i)},
                            {"FIRSTNAME", "Firstname"},
                            {"ADDRESS", "1234 Some Long Street Name Apartment 56"},
                            {"Notes", QStringLiteral("A note for %1").arg(i)}});
    const QString path = m_dir.filePath(QStringLiteral("many-%1.mdb").arg(QTest::currentDataTag()));
    QVERIFY(file.write(path));
    QVERIFY(QFileInfo(path).size() > qint64(version == JetWriter::Version::Jet4 ? 512 * 4096 : 1024 * 2048));
    const QList<QByteArray> lines = run("mdb-export", {"-H", "-Q", path, "Medics"}).split('\n');
    QCOMPARE(lines.count(QByteArray()), 1);
    QCOMPARE(lines.size() - 1, rows);
    QVERIFY(lines.first().startsWith("000000,Lastname of medic number 0,"));
    QVERIFY(lines.at(rows - 1).startsWith(QStringLiteral("%1,").arg(rows - 1, 6, 10, QLatin1Char('0')).toUtf8()));
}

void TestJetWriter::datesAreDayCounts_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<double>("days");
    // The examples Microsoft gives for the format, and a leap day.
    QTest::newRow("day zero") << at(1899, 12, 30) << 0.0;
    QTest::newRow("noon of day two") << at(1900, 1, 1, 12) << 2.5;
    QTest::newRow("before day zero, time runs forward") << at(1899, 12, 29, 6) << -1.25;
    QTest::newRow("long before") << at(1850, 6, 15, 18) << -18095.75;
    QTest::newRow("leap day") << at(2000, 2, 29) << 36585.0;
}

void TestJetWriter::datesAreDayCounts()
{
    QFETCH(QDateTime, when);
    QFETCH(double, days);
    QCOMPARE(JetWriter::toJetDate(when), days);
}

void TestJetWriter::textsAreCompressedWhereShorter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("compressed");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("latin") << "Abé" << true
                           << QByteArray("\xff\xfe"
                                         "Ab\xe9",
                                         5);
    QTest::newRow("switches to two bytes and back") << QStringLiteral("abc\u20ACdef") << true
                                                    << QByteArray("\xff\xfe"
                                                                  "abc\0\xac\x20\0def",
                                                                  12);
    QTest::newRow("a zero low byte cannot be compressed")
        << QStringLiteral("a\u0100") << true << QByteArray("a\0\0\x01", 4);
    QTest::newRow("longer when compressed") << QStringLiteral("\u20AC") << true << QByteArray("\xac\x20", 2);
    QTest::newRow("column without compression") << "Ab" << false << QByteArray("A\0b\0", 4);
}

void TestJetWriter::textsAreCompressedWhereShorter()
{
    QFETCH(QString, text);
    QFETCH(bool, compressed);
    QFETCH(QByteArray, bytes);
    QCOMPARE(JetWriter::encodeText(text, JetWriter::Version::Jet4, compressed), bytes);
}

QTEST_GUILESS_MAIN(TestJetWriter)
#include "tst_jetwriter.moc"

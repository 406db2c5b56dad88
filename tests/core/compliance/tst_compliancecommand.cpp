#include "core/compliance/ComplianceCommand.h"
#include "core/data/Dialect.h"
#include "core/data/TDM.h"
#include "core/settings/MemorySecretStore.h"
#include "core/settings/TIniParams.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// `medic --report compliance` as a timer or a script starts it: no display,
// the database of the working folder and the settings the program reads.
class TestComplianceCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void exitCodes_data();
    void exitCodes();

private:
    int medic(const QString &folder, const QStringList &arguments, QString *err);
    QTemporaryDir m_withProblems;
    QTemporaryDir m_allComply;
};

namespace {
bool makeDatabase(const QString &folder, bool problem)
{
    // The login the program derives from the settings it reads itself.
    MemorySecretStore secrets;
    TIniParams ini(secrets, QStringLiteral(VANTREL_BIN_DIR) + QStringLiteral("/medics.ini"));
    ini.load();
    const auto [user, password] = TDM::workgroupLogin(ini.workgroupKey());
    QString error;
    if (!TDM::createDatabase(folder, user, password, &error))
        return false;
    TDM dm;
    if (!dm.open(user, password, folder))
        return false;
    QSqlQuery q(dm.ADOConnection());
    return q.exec(QStringLiteral("INSERT INTO Medics (MedicNum, LASTNAME, FIRSTNAME) VALUES ('1', 'Lee', 'Ann')"))
           && q.exec(QStringLiteral("INSERT INTO Certs (CertName, CertFull, RenewalCycle, Required) VALUES "
                                    "('CPR', 'CPR', 2, %1)")
                         .arg(problem ? dm.dialect().toDb(true, FieldKind::YesNo).toString()
                                      : dm.dialect().toDb(false, FieldKind::YesNo).toString()));
}
} // namespace

void TestComplianceCommand::initTestCase()
{
    QVERIFY(makeDatabase(m_withProblems.path(), true));
    QVERIFY(makeDatabase(m_allComply.path(), false));
}

int TestComplianceCommand::medic(const QString &folder, const QStringList &arguments, QString *err)
{
    QProcess medic;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    medic.setProcessEnvironment(env);
    medic.setWorkingDirectory(folder);
    medic.start(QStringLiteral(VANTREL_BIN_DIR) + "/medic", arguments);
    if (!medic.waitForFinished(60000) || medic.exitStatus() != QProcess::NormalExit)
        return -1;
    *err = QString::fromLocal8Bit(medic.readAllStandardError() + medic.readAllStandardOutput());
    return medic.exitCode();
}

void TestComplianceCommand::exitCodes_data()
{
    QTest::addColumn<bool>("problems");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("starts"); // of the file written; empty: none

    const QByteArray header = "\"MedicNum\",\"Name\",\"Site\",\"Problem\"";
    QTest::newRow("csv with rows") << true << QStringList{"--report", "compliance", "--out", "out.csv"} << 0
                                   << header
                                          + ",\"Certification\",\"Expires\",\"HoursDone\",\"HoursRequired\"\r\n"
                                            "\"1\",\"Lee, Ann\",\"\",\"missing required certification\",\"CPR\"";
    QTest::newRow("all comply: the header only")
        << false << QStringList{"--report", "compliance", "--out", "out.csv", "--days", "30"} << 0 << header;
    QTest::newRow("pdf") << true << QStringList{"--report", "compliance", "--out", "out.PDF"} << 0
                         << QByteArray("%PDF");
    QTest::newRow("no such report") << true << QStringList{"--report", "payroll", "--out", "out.csv"} << 2
                                    << QByteArray();
    QTest::newRow("no output file") << true << QStringList{"--report", "compliance"} << 2 << QByteArray();
    QTest::newRow("unknown ending") << true << QStringList{"--report", "compliance", "--out", "out.txt"} << 2
                                    << QByteArray();
    QTest::newRow("days not a number") << true
                                       << QStringList{"--report", "compliance", "--out", "out.csv", "--days", "x"} << 2
                                       << QByteArray();
    QTest::newRow("no database in the folder")
        << false << QStringList{"--report", "compliance", "--out", "out.csv", "--empty"} << 2 << QByteArray();
    QTest::newRow("folder cannot be written")
        << true << QStringList{"--report", "compliance", "--out", "no/such/folder/out.csv"} << 2 << QByteArray();
}

void TestComplianceCommand::exitCodes()
{
    QFETCH(bool, problems);
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QByteArray, starts);
    QTemporaryDir empty;
    const QString folder = arguments.removeAll("--empty") ? empty.path()
                           : problems                     ? m_withProblems.path()
                                                          : m_allComply.path();
    const QString out = folder + QLatin1Char('/') + arguments.value(arguments.indexOf("--out") + 1);
    QFile::remove(out);
    QString err;
    QCOMPARE(medic(folder, arguments, &err), code);
    QFile file(out);
    if (starts.isEmpty()) {
        QVERIFY(!file.exists());
        QVERIFY2(err.contains("Compliance report: not written, "), qPrintable(err));
        return;
    }
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(err));
    const QByteArray bytes = file.readAll();
    QVERIFY2(bytes.startsWith(starts), bytes.left(300).constData());
    if (!problems)
        QCOMPARE(bytes.count('\n'), 1);
}

QTEST_MAIN(TestComplianceCommand)
#include "tst_compliancecommand.moc"

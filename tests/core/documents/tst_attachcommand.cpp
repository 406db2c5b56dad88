#include "core/data/Dialect.h"
#include "core/data/TDM.h"
#include "core/documents/AttachCommand.h"
#include "core/documents/CertFileStore.h"
#include "core/settings/MemorySecretStore.h"
#include "core/settings/TIniParams.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// `medic --attach` as an office's scanning loop runs it: a child process with
// no display, the settings of every mode, one line per file and the exit
// code telling whether every file went in.
class TestAttachCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void storesAndRefusesFileByFile_data();
    void storesAndRefusesFileByFile();
    void notStarted_data();
    void notStarted();

private:
    int attach(const QStringList &arguments, QStringList *lines, QString *err = nullptr);
    QString file(const QString &name, qint64 size);

    std::unique_ptr<QTemporaryDir> m_root;
    QString m_data;
};

void TestAttachCommand::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    m_data = m_root->filePath("data");
    const QString config = m_root->filePath("config/Vantrel");
    QVERIFY(QDir().mkpath(m_data) && QDir().mkpath(config) && QDir().mkpath(m_root->filePath("scans")));
    QVERIFY2(!QFile::exists(QStringLiteral(VANTREL_BIN_DIR) + "/medics.ini"),
             "a medics.ini beside the built program would take the place of the user's");
    // A key of this office's own: the command must read the user's settings.
    MemorySecretStore secrets;
    TIniParams ini(secrets, config + "/medics.ini");
    ini.setWorkgroupKey("office key for attach");
    QString why;
    QVERIFY2(ini.save(&why), qPrintable(why));
    const auto [user, password] = TDM::workgroupLogin(ini.workgroupKey());
    QVERIFY2(TDM::createDatabase(m_data, user, password, &why), qPrintable(why));
    TDM dm;
    QVERIFY2(dm.open(user, password, m_data), qPrintable(dm.openError()));
    QSqlQuery q(dm.ADOConnection());
    for (const char *sql : {"INSERT INTO Medics (MedicNum, FIRSTNAME, LASTNAME) VALUES ('1042', 'Ann', 'Adams')",
                            "INSERT INTO Certs (CertName, CertFull, RenewalCycle) VALUES ('EMT-B', 'EMT Basic', 2)",
                            "INSERT INTO MedicXCert (MedicNum, CertID) SELECT '1042', CertID FROM Certs"})
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
}

QString TestAttachCommand::file(const QString &name, qint64 size)
{
    const QString path = m_root->filePath("scans/" + name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    QByteArray bytes(size, 'x');
    bytes.replace(0, qMin<qint64>(size, 8), QByteArray("%PDF-1.4").left(size));
    f.write(bytes);
    return path;
}

int TestAttachCommand::attach(const QStringList &arguments, QStringList *lines, QString *err)
{
    QProcess medic;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS"})
        env.remove(name);
    env.insert("HOME", m_root->path());
    env.insert("XDG_CONFIG_HOME", m_root->filePath("config"));
    env.insert("USER", "scanner");
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    medic.setProcessEnvironment(env);
    medic.setWorkingDirectory(m_data);
    medic.start(QStringLiteral(VANTREL_BIN_DIR) + "/medic", QStringList{"--attach"} + arguments);
    if (!medic.waitForFinished(120000) || medic.exitStatus() != QProcess::NormalExit)
        return -1;
    *lines = QString::fromLocal8Bit(medic.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    const QString errors = QString::fromLocal8Bit(medic.readAllStandardError());
    if (err)
        *err = errors;
    return medic.exitCode();
}

void TestAttachCommand::storesAndRefusesFileByFile_data()
{
    QTest::addColumn<QString>("medic");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<qint64>>("sizes");
    QTest::addColumn<QStringList>("expected"); // "stored" or the reason
    QTest::addColumn<int>("exitCode");
    const qint64 over = CertFileStore::maxSize + 1;
    QTest::newRow("good") << "1042" << QStringList{"1042-front.pdf", "1042-back.pdf"} << QList<qint64>{5000, 0}
                          << QStringList{"stored", "stored"} << int(AttachCommand::AllStored);
    QTest::newRow("oversized among good")
        << "1042" << QStringList{"1042-a.pdf", "1042-big.tif", "1042-c.pdf"} << QList<qint64>{10, over, 20}
        << QStringList{"stored", "1042-big.tif is 20.0 MB; a document can be at most 20 MB.", "stored"}
        << int(AttachCommand::SomeRefused);
    QTest::newRow("unknown medic") << "9999" << QStringList{"9999.pdf"} << QList<qint64>{10}
                                   << QStringList{"There is no medic 9999."} << int(AttachCommand::SomeRefused);
}

void TestAttachCommand::storesAndRefusesFileByFile()
{
    QFETCH(QString, medic);
    QFETCH(QStringList, names);
    QFETCH(QList<qint64>, sizes);
    QFETCH(QStringList, expected);
    QFETCH(int, exitCode);
    QStringList paths;
    for (int i = 0; i < names.size(); ++i)
        paths << file(names.at(i), sizes.at(i));
    QStringList lines;
    QString err;
    QCOMPARE(attach(QStringList{"--medic", medic, "--cert", "emt-b"} + paths, &lines, &err), exitCode);
    QCOMPARE(lines.size(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        const QStringList parts = lines.at(i).split('\t');
        if (expected.at(i) == "stored") {
            QFile f(paths.at(i));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString hash = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
            QCOMPARE(parts.mid(1), (QStringList{names.at(i), QString::number(sizes.at(i)), hash}));
            QVERIFY(parts.at(0).toLongLong() > 0);
        } else {
            QCOMPARE(parts, (QStringList{"refused", paths.at(i), expected.at(i)}));
        }
    }
    // What the lines say is what the database holds, added by the account.
    MemorySecretStore secrets;
    TIniParams ini(secrets, m_root->filePath("config/Vantrel/medics.ini"));
    ini.load();
    const auto [user, password] = TDM::workgroupLogin(ini.workgroupKey());
    TDM dm;
    QVERIFY(dm.open(user, password, m_data));
    QSqlQuery q(dm.ADOConnection());
    QVERIFY(q.exec("SELECT FileName, AddedBy FROM CertFiles ORDER BY FileID"));
    QStringList stored;
    while (q.next()) {
        stored << q.value(0).toString();
        QCOMPARE(q.value(1).toString(), QString("scanner"));
    }
    QStringList wanted;
    for (int i = 0; i < names.size(); ++i)
        if (expected.at(i) == "stored")
            wanted << names.at(i);
    QCOMPARE(stored, wanted);
}

void TestAttachCommand::notStarted_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("moveDatabase");
    QTest::addColumn<QString>("message");
    QTest::newRow("no record named") << QStringList{"--medic", "1042", "x.pdf"} << false
                                     << "Give either --cert or --ceu.";
    QTest::newRow("no files") << QStringList{"--medic", "1042", "--ceu", "1"} << false << "No files to attach.";
    QTest::newRow("no database") << QStringList{"--medic", "1042", "--cert", "EMT-B", "x.pdf"} << true
                                 << "Attach: not started, the database could not be opened: ";
}

void TestAttachCommand::notStarted()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, moveDatabase);
    QFETCH(QString, message);
    if (moveDatabase)
        QVERIFY(QDir(m_data).rename("medic.mdb", "elsewhere.mdb"));
    QStringList lines;
    QString err;
    QCOMPARE(attach(arguments, &lines, &err), int(AttachCommand::NotStarted));
    QVERIFY2(err.startsWith(message), qPrintable(err));
    QVERIFY(lines.isEmpty());
}

QTEST_GUILESS_MAIN(TestAttachCommand)
#include "tst_attachcommand.moc"

#include "gui/migrate/ConvertProgressDialog.h"
#include "gui/migrate/JetConversion.h"
#include "gui/shell/Startup.h"

#include "AccessibleLabels.h"
#include "LegacyMedicFile.h"
#include "ShellFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

QByteArray digest(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QDateTime at(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// The Windows version's folder: its medic.mdb and its workgroup file.
bool windowsFolder(const QString &folder, int certifications = 0)
{
    LegacyMedicFile mdb;
    mdb.add("Medics", {{"MedicNum", "A-1"}, {"LASTNAME", "Abernathy"}, {"DOB", at(1971, 6, 2)}});
    mdb.add("Medics", {{"MedicNum", "B-2"}, {"LASTNAME", "Bellweather"}});
    mdb.add("Certs", {{"CertID", 1}, {"CertName", "CPR"}, {"CertFull", "CPR"}, {"RenewalCycle", 2}});
    mdb.add("Certs", {{"CertID", 2}, {"CertName", "EMT-B"}, {"CertFull", "EMT Basic"}, {"RenewalCycle", 3}});
    mdb.add("MedicXCert", {{"MedicNum", "A-1"}, {"CertID", 1}, {"Expires", at(2004, 3, 1)}});
    for (int i = 0; i < certifications; ++i)
        mdb.add("MedicXCert", {{"MedicNum", QStringLiteral("N-%1").arg(i)}, {"CertID", 2}});
    JetWriter mdw;
    mdw.addTable("MSysAccounts", {{"Name", JetWriter::Type::Text, 20}});
    mdw.addRow("MSysAccounts", {"Admin"});
    return mdb.write(QDir(folder).filePath("medic.mdb")) && mdw.write(QDir(folder).filePath("medic.mdw"));
}

} // namespace

// The start-up conversion of the Windows version's files, through its question:
// Yes converts in place and opens the result, No and Cancel leave the folder
// as it was, and a file that cannot be read is refused untouched.
class TestStartupConversion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void yesConvertsInPlaceAndOpensTheNewDatabase();
    void noLeavesEverythingAsItWas();
    void cancelMidwayLeavesEverythingAsItWas();
    void whatCannotBeConvertedIsRefusedUnchanged_data();
    void whatCannotBeConvertedIsRefusedUnchanged();
    void aWindowsWorkgroupFileBesideAConvertedDatabaseGoesAside();
    void aWindowsFileStandingInForAServerDatabaseIsLeftAlone();

private:
    Startup::StandIns services();
    QMap<QString, QByteArray> snapshot() const;

    std::unique_ptr<ShellServices> m_services;
    std::unique_ptr<TIniParams> m_ini;
    std::unique_ptr<QTemporaryDir> m_folder;
    QTemporaryDir m_program;
};

void TestStartupConversion::init()
{
    m_services = std::make_unique<ShellServices>();
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QCoreApplication::setApplicationName("tst_startupconversion");
}

void TestStartupConversion::cleanup()
{
    QCOMPARE(m_services->boxes.pendingAnswers(), 0);
    m_ini.reset();
    m_folder.reset();
}

Startup::StandIns TestStartupConversion::services()
{
    m_ini = std::make_unique<TIniParams>(m_services->secrets, m_program.filePath("medics.ini"));
    return m_services->standIns(m_ini.get());
}

QMap<QString, QByteArray> TestStartupConversion::snapshot() const
{
    QMap<QString, QByteArray> files;
    for (const QString &name : entries(m_folder->path()))
        files.insert(name, digest(QDir(m_folder->path()).filePath(name)));
    return files;
}

void TestStartupConversion::yesConvertsInPlaceAndOpensTheNewDatabase()
{
    QVERIFY(windowsFolder(m_folder->path()));
    const QMap<QString, QByteArray> before = snapshot();
    m_services->boxes.answerYes();
    Startup startup(m_folder->path(), services());
    QCOMPARE(startup.prepare(), Startup::Outcome::Ready);
    QCOMPARE(startup.exitCode(), 0);

    const QList<ScriptedMessageBoxes::Shown> shown = m_services->boxes.shown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0).kind, ScriptedMessageBoxes::Kind::Confirm);
    QCOMPARE(shown.at(0).text, QStringLiteral("This medic.mdb was made by the Windows version. Convert it now? The "
                                              "original is kept as medic.mdb.jet and medic.mdw.jet."));
    QCOMPARE(shown.at(1).kind, ScriptedMessageBoxes::Kind::Inform);
    QVERIFY2(shown.at(1).text.contains("Medics: 2 read, 2 written\nCerts: 2 read, 2 written\n"),
             qPrintable(shown.at(1).text));

    QCOMPARE(entries(m_folder->path()),
             (QStringList{"import-report.txt", "medic.mdb", "medic.mdb.jet", "medic.mdw", "medic.mdw.jet"}));
    QCOMPARE(digest(m_folder->filePath("medic.mdb.jet")), before.value("medic.mdb"));
    QCOMPARE(digest(m_folder->filePath("medic.mdw.jet")), before.value("medic.mdw"));
    QVERIFY(startup.context().dm().isOpen());
    QSqlQuery q(startup.context().dm().ADOConnection());
    QVERIFY(q.exec("SELECT LASTNAME FROM Medics ORDER BY MedicNum"));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    QCOMPARE(names, (QStringList{"Abernathy", "Bellweather"}));
}

void TestStartupConversion::noLeavesEverythingAsItWas()
{
    QVERIFY(windowsFolder(m_folder->path()));
    const QMap<QString, QByteArray> before = snapshot();
    m_services->boxes.answerNo();
    Startup startup(m_folder->path(), services());
    QCOMPARE(startup.prepare(), Startup::Outcome::NotOpen);
    QCOMPARE(startup.exitCode(), 0);
    QCOMPARE(m_services->boxes.texts(), QStringList{JetConversion::Question});
    QCOMPARE(snapshot(), before);
    QVERIFY(!startup.context().dm().isOpen());
}

void TestStartupConversion::cancelMidwayLeavesEverythingAsItWas()
{
    QVERIFY(windowsFolder(m_folder->path(), 5000));
    const QMap<QString, QByteArray> before = snapshot();
    m_services->boxes.answerYes();
    // Presses Cancel once the window has shown how far the conversion is.
    QString shownTable;
    QStringList misread{"not looked at"};
    QTimer presser;
    presser.setInterval(0);
    connect(&presser, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<ConvertProgressDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->wasCancelled())
            return;
        shownTable = dialog->findChild<QLabel *>("lblTable")->text();
        if (shownTable.isEmpty())
            return;
        misread = AccessibleLabels::misread(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton *>("btnCancel"), Qt::LeftButton);
        presser.stop();
    });
    presser.start();
    Startup startup(m_folder->path(), services());
    QCOMPARE(startup.prepare(), Startup::Outcome::NotOpen);
    QVERIFY(!shownTable.isEmpty());
    QCOMPARE(misread, QStringList());
    QCOMPARE(startup.exitCode(), 0);
    QCOMPARE(m_services->boxes.texts(), QStringList{JetConversion::Question});
    // No half-made file, no hidden work folder.
    QCOMPARE(snapshot(), before);
}

void TestStartupConversion::whatCannotBeConvertedIsRefusedUnchanged_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("reason");
    QTest::newRow("damaged file") << "damaged"
                                  << "could not be read";
    QTest::newRow("medic.mdb.jet taken") << "taken"
                                         << "medic.mdb.jet already exists; nothing was changed";
}

void TestStartupConversion::whatCannotBeConvertedIsRefusedUnchanged()
{
    QFETCH(QString, problem);
    QFETCH(QString, reason);
    QVERIFY(windowsFolder(m_folder->path()));
    if (problem == "damaged") {
        // The header page of a Jet file and nothing after it.
        QFile f(m_folder->filePath("medic.mdb"));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.resize(4096));
    } else {
        QVERIFY(writeFile(m_folder->filePath("medic.mdb.jet"), "an earlier copy"));
    }
    const QMap<QString, QByteArray> before = snapshot();
    m_services->boxes.answerYes();
    Startup startup(m_folder->path(), services());
    QCOMPARE(startup.prepare(), Startup::Outcome::OpenFailed);
    QCOMPARE(startup.exitCode(), 1);
    QCOMPARE(m_services->boxes.shown().size(), 2);
    QCOMPARE(m_services->boxes.shown().last().kind, ScriptedMessageBoxes::Kind::Error);
    QVERIFY2(m_services->boxes.lastText().startsWith("medic.mdb could not be converted: "),
             qPrintable(m_services->boxes.lastText()));
    QVERIFY2(m_services->boxes.lastText().contains(reason), qPrintable(m_services->boxes.lastText()));
    QCOMPARE(snapshot(), before);
}

void TestStartupConversion::aWindowsWorkgroupFileBesideAConvertedDatabaseGoesAside()
{
    // A database converted elsewhere, copied over the Windows version's folder.
    ShellDatabase db(Engine::SQLite, TIniParams::defaultWorkgroupKey());
    QVERIFY(db.ok());
    JetWriter mdw;
    QVERIFY(QFile::remove(db.path("medic.mdw")));
    QVERIFY(mdw.write(db.path("medic.mdw")));
    const QByteArray jet = digest(db.path("medic.mdw"));
    Startup startup(db.folder(), services());
    QCOMPARE(startup.prepare(), Startup::Outcome::Ready);
    QCOMPARE(m_services->boxes.texts(),
             QStringList{"medic.mdw was the Windows version's workgroup file. It is kept as medic.mdw.jet; a new "
                         "medic.mdw takes its place."});
    QCOMPARE(digest(db.path("medic.mdw.jet")), jet);
    QVERIFY(startup.context().dm().isOpen());
}

void TestStartupConversion::aWindowsFileStandingInForAServerDatabaseIsLeftAlone()
{
    QVERIFY(windowsFolder(m_folder->path()));
    // A workgroup file of Vantrel's that leads to a server nobody runs here.
    QVERIFY(QFile::remove(m_folder->filePath("medic.mdw")));
    QVERIFY(writeFile(m_folder->filePath("medic.mdw"),
                      "[Server]\nhost=127.0.0.1\nport=1\ndatabase=vantrel\nsslmode=disable\n"));
    const QMap<QString, QByteArray> before = snapshot();
    Startup startup(m_folder->path(), services());
    QCOMPARE(startup.prepare(), Startup::Outcome::OpenFailed);
    // No question: the server's connection failure is what the user sees.
    QCOMPARE(m_services->boxes.shown().size(), 1);
    QCOMPARE(m_services->boxes.shown().first().kind, ScriptedMessageBoxes::Kind::Error);
    QVERIFY2(m_services->boxes.lastText().contains("127.0.0.1:1"), qPrintable(m_services->boxes.lastText()));
    QCOMPARE(snapshot(), before);
}

QTEST_MAIN(TestStartupConversion)
#include "tst_startupconversion.moc"

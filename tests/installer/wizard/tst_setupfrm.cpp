#include "SetupFixture.h"
#include "installer/core/InstallRights.h"
#include "installer/core/Shortcuts.h"
#include "installer/core/UninstallCommand.h"

#include <QApplication>
#include <QSignalSpy>

namespace {
const QString kDesktopDone = QStringLiteral("Desktop shortcut has been created succefully.");
const QString kMenuDone = QStringLiteral("Start menu item has been created succefully.");
const QString kFinishLine = QStringLiteral("Click Finish to end installation process");
const QString kUpgradeQuestion = QStringLiteral("Vantrel ver. 3.0 has already been installed on this computer. Would "
                                                "you like to upgrade/reinstall it now?");
} // namespace

class TestSetupFrm : public QObject
{
    Q_OBJECT

private slots:
    void installs_data();
    void installs();
    void missingPackageFileFailsTheRun();
    void readOnlySourcesArriveWritable();
    void shortcutsAreDesktopEntries();
    void clearedShortcutBoxesMakeNoEntries();
    void missingDesktopFolderIsLoggedOnly();
    void copyRunsOnTheWorker();
    void backFromCopyingRestoresNext_data();
    void backFromCopyingRestoresNext();
    void licenceGatesTheForwardButton();
    void destinationFolderIsCreatedOnYes_data();
    void destinationFolderIsCreatedOnYes();
    void declinedUpgradeEndsTheWizard();
    void cancelAsks();
    void finishStartsTheProgram_data();
    void finishStartsTheProgram();
    void missingLicenceEnds();
    void browseStartsAtTheNearestFolder();
    void defaultFolderIsUnderTheUsersRoot();
    void rootIsSentToThePackage();
    void uninstallRemovesWhatTheWizardInstalled_data();
    void uninstallRemovesWhatTheWizardInstalled();
};

void TestSetupFrm::installs_data()
{
    QTest::addColumn<QStringList>("present"); // files in the destination beforehand
    QTest::addColumn<bool>("upgrade");
    QTest::addColumn<QStringList>("copied"); // in log order
    QTest::addColumn<QStringList>("kept");

    const QStringList all = SetupFixture::packageFiles();
    QTest::newRow("fresh into an empty folder") << QStringList() << false << all << QStringList();
    QTest::newRow("upgrade") << all << true << QStringList{"medic", "medic.qch"}
                             << QStringList{"nologo.bmp", "medic.mdw", "medic.mdb", "medics.ini"};
    QTest::newRow("fresh over settings and workgroup file")
        << QStringList{"medics.ini", "medic.mdw"} << false
        << QStringList{"medic", "medic.qch", "nologo.bmp", "medic.mdw", "medic.mdb"} << QStringList{"medics.ini"};
}

void TestSetupFrm::installs()
{
    QFETCH(QStringList, present);
    QFETCH(bool, upgrade);
    QFETCH(QStringList, copied);
    QFETCH(QStringList, kept);

    SetupFixture f;
    const QString dest = f.dir.filePath(QStringLiteral("Vantrel"));
    QDir().mkpath(dest);
    for (const QString &name : present)
        SetupFixture::write(dest + u'/' + name, "old " + name.toUtf8());
    if (upgrade)
        f.boxes.answerYes();
    SetupFrm &frm = f.open();
    f.goToCopying(dest);
    QCOMPARE(frm.isUpgrade(), upgrade);
    QCOMPARE(f.forward()->text(), upgrade ? QStringLiteral("&Upgrade") : QStringLiteral("&Install"));
    QCOMPARE(f.child<QLabel>("lblCopyInstruction")->text(),
             QStringLiteral("Click %1 to begin copying files to your system.").arg(upgrade ? "Upgrade" : "Install"));

    QList<int> positions;
    connect(f.child<QProgressBar>("ProgressBar"), &QProgressBar::valueChanged, this,
            [&positions](int value) { positions << value; });
    f.copy();

    QStringList expected;
    for (const QString &name : copied)
        expected << name + QStringLiteral(" => ") + dest + u'/' + name;
    expected << kDesktopDone << kMenuDone << kFinishLine;
    QCOMPARE(f.log(), expected);
    QCOMPARE(positions, (QList<int>{10, 50, 60, 90, 100}));
    QCOMPARE(SetupFixture::read(dest + QStringLiteral("/install.log")), (expected.join("\r\n") + "\r\n").toUtf8());
    for (const QString &name : SetupFixture::packageFiles())
        QCOMPARE(SetupFixture::read(dest + u'/' + name), (kept.contains(name) ? "old " : "new ") + name.toUtf8());
    QCOMPARE(f.child<QLabel>("lblCopyHeading")->text(), QStringLiteral("Congratulations!"));
    QCOMPARE(f.child<QLabel>("lblCopyInstruction")->text(),
             QStringLiteral("Installation has been completed successfully."));
    QCOMPARE(f.forward()->text(), QStringLiteral("&Finish"));
    QVERIFY(f.forward()->isEnabled());
    QCOMPARE(f.boxes.texts(), upgrade ? QStringList{kUpgradeQuestion} : QStringList());
    // No half-copied file is left behind.
    QCOMPARE(QDir(dest).entryList(QDir::Files).size(), SetupFixture::packageFiles().size() + 2);
}

void TestSetupFrm::missingPackageFileFailsTheRun()
{
    SetupFixture f;
    QFile::remove(f.package + QStringLiteral("/medic.qch"));
    const QString dest = f.dir.filePath(QStringLiteral("Vantrel"));
    f.boxes.answerYes(); // create the folder
    SetupFrm &frm = f.open();
    f.goToCopying(dest);
    f.copy();

    const QStringList log = f.log();
    QCOMPARE(log.at(0), QStringLiteral("medic => ") + dest + QStringLiteral("/medic"));
    QCOMPARE(log.at(1), QStringLiteral("Source file medic.qch does not exist! Install package is corrupted."));
    QCOMPARE(log.at(2), QStringLiteral("nologo.bmp => ") + dest + QStringLiteral("/nologo.bmp"));
    QCOMPARE(log.mid(log.size() - 4), (QStringList{kDesktopDone, kMenuDone, "Installation process failed.",
                                                   "Click Close to exit installation program."}));
    QVERIFY(QFile::exists(dest + QStringLiteral("/medic.mdb")));
    QVERIFY(QFile::exists(dest + QStringLiteral("/medics.ini")));
    QCOMPARE(f.forward()->text(), QStringLiteral("Close"));
    QVERIFY(f.forward()->isEnabled());
    QVERIFY(f.forward()->hasFocus());
    QCOMPARE(f.child<QLabel>("lblCopyInstruction")->text(),
             QStringLiteral("Click Close to exit installation program."));
    QCOMPARE(f.child<QProgressBar>("ProgressBar")->value(), 100);
    QVERIFY(SetupFixture::read(dest + QStringLiteral("/install.log"))
                .endsWith("Click Close to exit installation program.\r\n"));

    QTest::mouseClick(f.forward(), Qt::LeftButton);
    QVERIFY(!frm.isVisible());
    QCOMPARE(f.desktop.started.size(), 0);
}

void TestSetupFrm::readOnlySourcesArriveWritable()
{
    SetupFixture f;
    const auto readOnly = QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther;
    const auto exe = QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;
    for (const QString &name : SetupFixture::packageFiles())
        QVERIFY(
            QFile::setPermissions(f.package + u'/' + name, readOnly | (name == "medic" ? exe : QFile::Permissions())));
    const QString dest = f.dir.filePath(QStringLiteral("Vantrel"));
    QDir().mkpath(dest);
    f.open();
    f.goToCopying(dest);
    f.copy();

    QCOMPARE(f.log().last(), kFinishLine);
    for (const QString &name : SetupFixture::packageFiles()) {
        const auto expected
            = readOnly | QFile::WriteOwner | QFile::WriteUser | (name == "medic" ? exe : QFile::Permissions());
        QCOMPARE(QFile::permissions(dest + u'/' + name), expected);
    }
}

void TestSetupFrm::shortcutsAreDesktopEntries()
{
    SetupFixture f;
    const QString dest = f.dir.filePath(QStringLiteral("My Programs/Vantrel"));
    QDir().mkpath(dest);
    f.open();
    f.goToCopying(dest);
    f.copy();

    const QString onDesktop = f.home + QStringLiteral("/Desktop/Vantrel.desktop");
    const QString inMenu = f.home + QStringLiteral("/.local/share/applications/Dorvale/Vantrel.desktop");
    for (const QString &path : {onDesktop, inMenu}) {
        const QString text = QString::fromUtf8(SetupFixture::read(path));
        QVERIFY2(text.startsWith(QLatin1String("[Desktop Entry]\n")), qPrintable(path));
        QVERIFY(text.contains(QStringLiteral("\nExec=\"") + dest + QStringLiteral("/medic\"\n")));
        QVERIFY(text.contains(QStringLiteral("\nPath=") + dest + u'\n'));
        QVERIFY(text.contains(QStringLiteral("\nIcon=") + dest + QStringLiteral("/vantrel.png\n")));
        QVERIFY(QFile::permissions(path) & QFile::ExeOwner);
    }
    QVERIFY(!QImage(dest + QStringLiteral("/vantrel.png")).isNull());
    const QString menu = QString::fromUtf8(
        SetupFixture::read(f.home + QStringLiteral("/.config/menus/applications-merged/dorvale-vantrel.menu")));
    QVERIFY(menu.contains(QStringLiteral("<Name>Dorvale</Name>")));
    QVERIFY(menu.contains(QStringLiteral("<Filename>Dorvale-Vantrel.desktop</Filename>")));
    QVERIFY(QFile::exists(f.home + QStringLiteral("/.local/share/desktop-directories/Dorvale.directory")));
}

void TestSetupFrm::clearedShortcutBoxesMakeNoEntries()
{
    SetupFixture f;
    const QString dest = f.dir.filePath(QStringLiteral("Vantrel"));
    QDir().mkpath(dest);
    SetupFrm &frm = f.open();
    f.goToCopying(dest);
    QTest::mouseClick(f.back(), Qt::LeftButton);
    f.child<QCheckBox>("cbDesktopShortcut")->setChecked(false);
    f.child<QCheckBox>("cbMenustart")->setChecked(false);
    QTest::mouseClick(f.forward(), Qt::LeftButton);
    QCOMPARE(frm.page(), SetupFrm::Copying);
    f.copy();

    QCOMPARE(f.log().size(), SetupFixture::packageFiles().size() + 1);
    QCOMPARE(f.log().last(), kFinishLine);
    QVERIFY(!QFile::exists(f.home + QStringLiteral("/Desktop/Vantrel.desktop")));
    QVERIFY(!QFile::exists(f.home + QStringLiteral("/.local/share/applications")));
    QVERIFY(!QFile::exists(f.home + QStringLiteral("/.config/menus")));
}

void TestSetupFrm::missingDesktopFolderIsLoggedOnly()
{
    SetupFixture f;
    QDir(f.home + QStringLiteral("/Desktop")).removeRecursively();
    f.places = InstallPlaces::forUser(false, [&] {
        QProcessEnvironment env;
        env.insert(QStringLiteral("HOME"), f.home);
        return env;
    }());
    const QString dest = f.dir.filePath(QStringLiteral("Vantrel"));
    QDir().mkpath(dest);
    f.open();
    f.goToCopying(dest);
    f.copy();

    QCOMPARE(f.log().mid(f.log().size() - 3),
             (QStringList{"Error during creation of desktop shortcut.", kMenuDone, kFinishLine}));
    QCOMPARE(f.forward()->text(), QStringLiteral("&Finish"));
}

void TestSetupFrm::copyRunsOnTheWorker()
{
    SetupFixture f;
    const QString dest = f.dir.filePath(QStringLiteral("Vantrel"));
    QDir().mkpath(dest);
    SetupFrm &frm = f.open();
    f.goToCopying(dest);
    QTest::mouseClick(f.forward(), Qt::LeftButton);

    // The click returns at once: the run's news comes later, through the event loop.
    QVERIFY(frm.isCopying());
    QVERIFY(f.log().isEmpty());
    QCOMPARE(f.forward()->text(), QStringLiteral("&Finish"));
    QVERIFY(!f.forward()->isEnabled());
    QVERIFY(!f.back()->isVisible());
    QVERIFY(!f.child<QPushButton>("btnCancel")->isVisible());
    // Escape cannot close the window while the files are copied.
    QTest::keyClick(&frm, Qt::Key_Escape);
    QVERIFY(frm.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!frm.isCopying(), 20000);
    QCOMPARE(f.log().last(), kFinishLine);
    QVERIFY(frm.isVisible());
}

void TestSetupFrm::backFromCopyingRestoresNext_data()
{
    QTest::addColumn<bool>("upgrade");
    QTest::newRow("install") << false;
    QTest::newRow("upgrade") << true;
}

void TestSetupFrm::backFromCopyingRestoresNext()
{
    QFETCH(bool, upgrade);
    SetupFixture f;
    const QString dest = f.dir.filePath(QStringLiteral("Vantrel"));
    QDir().mkpath(dest);
    if (upgrade) {
        SetupFixture::write(dest + QStringLiteral("/medic.mdb"), "old medic.mdb");
        f.boxes.answerYes();
    }
    SetupFrm &frm = f.open();
    f.goToCopying(dest);
    const QString caption = upgrade ? QStringLiteral("&Upgrade") : QStringLiteral("&Install");
    QCOMPARE(f.forward()->text(), caption);
    QTest::mouseClick(f.back(), Qt::LeftButton);
    QCOMPARE(frm.page(), SetupFrm::Shortcuts);
    QCOMPARE(f.forward()->text(), QStringLiteral("&Next"));
    QTest::mouseClick(f.forward(), Qt::LeftButton);
    QCOMPARE(frm.page(), SetupFrm::Copying);
    QCOMPARE(f.forward()->text(), caption);
    QVERIFY(f.log().isEmpty());
}

void TestSetupFrm::licenceGatesTheForwardButton()
{
    SetupFixture f;
    SetupFrm &frm = f.open();
    QVERIFY(frm.loadLicense());
    QCOMPARE(frm.windowTitle(), QStringLiteral("Vantrel ver. 3.0 setup"));
    QCOMPARE(frm.page(), SetupFrm::Welcome);
    QVERIFY(!f.back()->isEnabled());
    QCOMPARE(f.child<QPlainTextEdit>("memLicense")->toPlainText(), QStringLiteral("The licence terms.\n"));

    QTest::mouseClick(f.forward(), Qt::LeftButton);
    QCOMPARE(frm.page(), SetupFrm::License);
    QVERIFY(!f.forward()->isEnabled());
    QVERIFY(f.back()->isEnabled());
    auto *accept = f.child<QCheckBox>("cbAccept");
    QVERIFY(accept->hasFocus());
    accept->setChecked(true);
    QVERIFY(f.forward()->isEnabled());
    QVERIFY(f.forward()->hasFocus());
    accept->setChecked(false);
    QVERIFY(!f.forward()->isEnabled());

    // Back to Welcome enables the button, and forward again disables it while the box is clear.
    QTest::mouseClick(f.back(), Qt::LeftButton);
    QCOMPARE(frm.page(), SetupFrm::Welcome);
    QVERIFY(f.forward()->isEnabled());
    QVERIFY(!f.back()->isEnabled());
    QTest::mouseClick(f.forward(), Qt::LeftButton);
    QVERIFY(!f.forward()->isEnabled());
    accept->setChecked(true);
    QTest::keyClick(&frm, Qt::Key_Return);
    QCOMPARE(frm.page(), SetupFrm::Destination);
    QTest::mouseClick(f.back(), Qt::LeftButton);
    QCOMPARE(frm.page(), SetupFrm::License);
    QVERIFY(f.forward()->isEnabled());
}

void TestSetupFrm::destinationFolderIsCreatedOnYes_data()
{
    QTest::addColumn<bool>("create");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void TestSetupFrm::destinationFolderIsCreatedOnYes()
{
    QFETCH(bool, create);
    SetupFixture f;
    const QString dest = f.dir.filePath(QStringLiteral("a/b/Vantrel"));
    SetupFrm &frm = f.open();
    QTest::mouseClick(f.forward(), Qt::LeftButton);
    f.child<QCheckBox>("cbAccept")->setChecked(true);
    QTest::mouseClick(f.forward(), Qt::LeftButton);
    f.child<QLineEdit>("DestFolder")->setText(dest);
    create ? f.boxes.answerYes() : f.boxes.answerNo();
    QTest::mouseClick(f.forward(), Qt::LeftButton);

    QCOMPARE(f.boxes.texts(), QStringList{"Specified directory does not exist. Would you like to create it?"});
    QCOMPARE(QFileInfo(dest).isDir(), create);
    QCOMPARE(frm.page(), create ? SetupFrm::Shortcuts : SetupFrm::Destination);
    QVERIFY(frm.isVisible());
}

void TestSetupFrm::declinedUpgradeEndsTheWizard()
{
    SetupFixture f;
    const QString dest = f.dir.filePath(QStringLiteral("Vantrel"));
    SetupFixture::write(dest + QStringLiteral("/medic.mdb"), "old medic.mdb");
    SetupFrm &frm = f.open();
    QTest::mouseClick(f.forward(), Qt::LeftButton);
    f.child<QCheckBox>("cbAccept")->setChecked(true);
    QTest::mouseClick(f.forward(), Qt::LeftButton);
    f.child<QLineEdit>("DestFolder")->setText(dest);
    f.boxes.answerNo();
    QTest::mouseClick(f.forward(), Qt::LeftButton);

    QCOMPARE(f.boxes.texts(), QStringList{kUpgradeQuestion});
    QVERIFY(!frm.isVisible());
    QCOMPARE(frm.result(), int(QDialog::Rejected));
    QCOMPARE(QDir(dest).entryList(QDir::Files), QStringList{"medic.mdb"});
}

void TestSetupFrm::cancelAsks()
{
    SetupFixture f;
    SetupFrm &frm = f.open();
    QTest::mouseClick(f.forward(), Qt::LeftButton);
    f.boxes.answerNo();
    QTest::mouseClick(f.child<QPushButton>("btnCancel"), Qt::LeftButton);
    QVERIFY(frm.isVisible());
    QCOMPARE(frm.page(), SetupFrm::License);
    f.boxes.answerYes();
    QTest::keyClick(&frm, Qt::Key_Escape);
    QVERIFY(!frm.isVisible());
    QCOMPARE(f.boxes.texts(), QStringList(2, "Are you sure you want to abort installation?"));
}

void TestSetupFrm::finishStartsTheProgram_data()
{
    QTest::addColumn<bool>("start");
    QTest::addColumn<bool>("escape");
    QTest::newRow("Yes") << true << false;
    QTest::newRow("No") << false << false;
    // Escape on the last page is Finish, question included.
    QTest::newRow("Escape, Yes") << true << true;
    QTest::newRow("Escape, No") << false << true;
}

void TestSetupFrm::finishStartsTheProgram()
{
    QFETCH(bool, start);
    QFETCH(bool, escape);
    SetupFixture f;
    const QString dest = f.dir.filePath(QStringLiteral("Vantrel"));
    QDir().mkpath(dest);
    SetupFrm &frm = f.open();
    f.goToCopying(dest);
    f.copy();
    start ? f.boxes.answerYes() : f.boxes.answerNo();
    if (escape)
        QTest::keyClick(&frm, Qt::Key_Escape);
    else
        QTest::mouseClick(f.forward(), Qt::LeftButton);

    QCOMPARE(f.boxes.texts(), QStringList{"Would you like to start the program now?"});
    QVERIFY(!frm.isVisible());
    QCOMPARE(f.desktop.started.size(), start ? 1 : 0);
    if (start) {
        QCOMPARE(f.desktop.started[0].program, dest + QStringLiteral("/medic"));
        QCOMPARE(f.desktop.started[0].arguments, QStringList());
        QCOMPARE(f.desktop.started[0].workingDirectory, dest);
    }
}

void TestSetupFrm::missingLicenceEnds()
{
    SetupFixture f;
    QFile::remove(f.package + QStringLiteral("/license.txt"));
    SetupFrm &frm = f.open();
    QVERIFY(!frm.loadLicense());
    QCOMPARE(f.boxes.texts(), QStringList{"License file is missing. Installation is going to terminate."});
}

void TestSetupFrm::browseStartsAtTheNearestFolder()
{
    SetupFixture f;
    QDir().mkpath(f.dir.filePath(QStringLiteral("a")));
    SetupFrm &frm = f.open();
    QTest::mouseClick(f.forward(), Qt::LeftButton);
    f.child<QCheckBox>("cbAccept")->setChecked(true);
    QTest::mouseClick(f.forward(), Qt::LeftButton);
    auto *folder = f.child<QLineEdit>("DestFolder");
    folder->setText(f.dir.filePath(QStringLiteral("a/b/c")));
    f.files.answers << f.dir.filePath(QStringLiteral("chosen"));
    QTest::mouseClick(f.child<QPushButton>("btnBrowse"), Qt::LeftButton);
    QCOMPARE(f.files.startedAt, QStringList{f.dir.filePath(QStringLiteral("a"))});
    QCOMPARE(folder->text(), f.dir.filePath(QStringLiteral("chosen")));

    // Cancelling the dialog keeps the folder.
    QTest::mouseClick(f.child<QPushButton>("btnBrowse"), Qt::LeftButton);
    QCOMPARE(folder->text(), f.dir.filePath(QStringLiteral("chosen")));
    QCOMPARE(frm.page(), SetupFrm::Destination);
}

void TestSetupFrm::defaultFolderIsUnderTheUsersRoot()
{
    SetupFixture f;
    f.open();
    QCOMPARE(f.child<QLineEdit>("DestFolder")->text(), f.home + QStringLiteral("/.local/opt/Dorvale/Vantrel"));
}

void TestSetupFrm::rootIsSentToThePackage()
{
    SetupFixture f;
    // Root would leave a database every other user is refused: system-wide installs are the .deb's.
    QCOMPARE(InstallRights::refusal(true, f.places.root), InstallRights::SystemWideRefusal);
    QVERIFY(InstallRights::SystemWideRefusal.contains(QLatin1String(".deb")));
    QCOMPARE(InstallRights::refusal(false, f.places.root), QString());
}

void TestSetupFrm::uninstallRemovesWhatTheWizardInstalled_data()
{
    QTest::addColumn<bool>("removeData");
    QTest::newRow("data kept") << false;
    QTest::newRow("data removed on request") << true;
}

void TestSetupFrm::uninstallRemovesWhatTheWizardInstalled()
{
    QFETCH(bool, removeData);
    SetupFixture f;
    SetupFixture::write(f.package + QStringLiteral("/install"), "the installer");
    const QString dest = f.dir.filePath(QStringLiteral("My Programs/Vantrel"));
    QDir().mkpath(dest);
    f.open();
    f.goToCopying(dest);
    f.copy();
    f.frm.reset();

    const QString menuDir = f.home + QStringLiteral("/.local/share/applications/Dorvale");
    const QString removeEntry
        = QString::fromUtf8(SetupFixture::read(menuDir + QStringLiteral("/Vantrel-remove.desktop")));
    QVERIFY(removeEntry.contains(QStringLiteral("\nName=Remove Vantrel\n")));
    QVERIFY(removeEntry.contains(QStringLiteral("\nExec=\"") + dest + QStringLiteral("/install\" --uninstall \"") + dest
                                 + QStringLiteral("\"\n")));
    const QString menu = QString::fromUtf8(
        SetupFixture::read(f.home + QStringLiteral("/.config/menus/applications-merged/dorvale-vantrel.menu")));
    QVERIFY(menu.contains(QStringLiteral("<Filename>Dorvale-Vantrel-remove.desktop</Filename>")));
    QVERIFY(QFile::exists(dest + QStringLiteral("/install")));

    // A log line naming a file elsewhere removes nothing there.
    const QString elsewhere = f.dir.filePath(QStringLiteral("elsewhere/medic"));
    SetupFixture::write(elsewhere, "keep me");
    {
        QFile log(dest + QStringLiteral("/install.log"));
        QVERIFY(log.open(QIODevice::Append));
        log.write(QStringLiteral("medic => %1\r\n").arg(elsewhere).toUtf8());
    }
    f.boxes.answerYes();
    QStringList arguments{QStringLiteral("install"), QStringLiteral("--uninstall")};
    if (removeData)
        arguments << QStringLiteral("--remove-data");
    QVERIFY(UninstallCommand::wanted(arguments << dest));
    QCOMPARE(UninstallCommand::run(arguments, f.places, f.package, f.boxes), 0);
    QVERIFY(f.boxes.texts().first().startsWith(QStringLiteral("Remove Vantrel from ") + dest));

    for (const char *name : {"medic", "medic.qch", "nologo.bmp", "install", "vantrel.png", "install.log"})
        QVERIFY2(!QFile::exists(dest + u'/' + QLatin1String(name)), name);
    for (const char *name : {"medic.mdb", "medic.mdw", "medics.ini"})
        QCOMPARE(QFile::exists(dest + u'/' + QLatin1String(name)), !removeData);
    QCOMPARE(QFileInfo::exists(dest), !removeData);
    QVERIFY(!QFile::exists(f.home + QStringLiteral("/Desktop/Vantrel.desktop")));
    for (const QString &path : Shortcuts::menuFiles(f.places))
        QVERIFY2(!QFile::exists(path), qPrintable(path));
    QVERIFY(!QFileInfo::exists(menuDir));
    QCOMPARE(SetupFixture::read(elsewhere), QByteArray("keep me"));
    // The package itself is untouched.
    QVERIFY(QFile::exists(f.package + QStringLiteral("/medic.mdb")));
}

QTEST_MAIN(TestSetupFrm)
#include "tst_setupfrm.moc"

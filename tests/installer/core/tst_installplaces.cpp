#include "installer/core/InstallPlaces.h"
#include "installer/core/InstallRights.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestInstallPlaces : public QObject
{
    Q_OBJECT

private slots:
    void folders_data();
    void folders();
    void desktopFolder_data();
    void desktopFolder();
    void rightsTest_data();
    void rightsTest();
};

void TestInstallPlaces::folders_data()
{
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("dataHome");
    QTest::addColumn<QString>("configHome");
    QTest::addColumn<QStringList>("expected"); // default folder, applications, menus, directories; H = HOME

    QTest::newRow("user") << false << QString() << QString()
                          << QStringList{"H/.local/opt/Dorvale/Vantrel", "H/.local/share/applications",
                                         "H/.config/menus/applications-merged", "H/.local/share/desktop-directories"};
    QTest::newRow("user with XDG folders")
        << false << "/x/data"
        << "/x/config"
        << QStringList{"H/.local/opt/Dorvale/Vantrel", "/x/data/applications", "/x/config/menus/applications-merged",
                       "/x/data/desktop-directories"};
    QTest::newRow("relative XDG folders are ignored")
        << false << "data"
        << "config"
        << QStringList{"H/.local/opt/Dorvale/Vantrel", "H/.local/share/applications",
                       "H/.config/menus/applications-merged", "H/.local/share/desktop-directories"};
    QTest::newRow("root") << true << "/x/data" << QString()
                          << QStringList{"/opt/Dorvale/Vantrel", "/usr/share/applications",
                                         "/etc/xdg/menus/applications-merged", "/usr/share/desktop-directories"};
}

void TestInstallPlaces::folders()
{
    QFETCH(bool, admin);
    QFETCH(QString, dataHome);
    QFETCH(QString, configHome);
    QFETCH(QStringList, expected);
    QTemporaryDir home;
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), home.path());
    if (!dataHome.isEmpty())
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    if (!configHome.isEmpty())
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    const InstallPlaces places = InstallPlaces::forUser(admin, env);
    const QStringList got{places.defaultFolder(), places.applicationsFolder, places.menusFolder,
                          places.directoriesFolder};
    expected.replaceInStrings(QRegularExpression(QStringLiteral("^H/")), home.path() + u'/');
    QCOMPARE(got, expected);
    QVERIFY(places.trustTool.isEmpty());
}

void TestInstallPlaces::desktopFolder_data()
{
    QTest::addColumn<QString>("userDirs"); // user-dirs.dirs, or none
    QTest::addColumn<QStringList>("made"); // folders under HOME
    QTest::addColumn<QString>("expected");

    QTest::newRow("no user-dirs.dirs") << QString() << QStringList{"Desktop"} << "H/Desktop";
    QTest::newRow("no desktop folder") << QString() << QStringList() << QString();
    QTest::newRow("translated") << "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                << QStringList{"Desktop", "Schreibtisch"} << "H/Schreibtisch";
    QTest::newRow("absolute") << "XDG_DESKTOP_DIR=\"H/elsewhere\"\n" << QStringList{"elsewhere"} << "H/elsewhere";
    QTest::newRow("the home folder means none") << "XDG_DESKTOP_DIR=\"$HOME/\"\n"
                                                << QStringList{"Desktop"} << QString();
}

void TestInstallPlaces::desktopFolder()
{
    QFETCH(QString, userDirs);
    QFETCH(QStringList, made);
    QFETCH(QString, expected);
    QTemporaryDir home;
    const QString config = home.filePath(QStringLiteral(".config"));
    for (const QString &folder : made)
        QVERIFY(QDir(home.path()).mkpath(folder));
    if (!userDirs.isEmpty()) {
        QVERIFY(QDir().mkpath(config));
        QFile file(config + QStringLiteral("/user-dirs.dirs"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(userDirs.replace(QStringLiteral("\"H/"), u'"' + home.path() + u'/').toUtf8());
    }
    expected.replace(QRegularExpression(QStringLiteral("^H/")), home.path() + u'/');
    QCOMPARE(InstallPlaces::desktopOf(home.path(), config), expected);
}

void TestInstallPlaces::rightsTest_data()
{
    QTest::addColumn<QString>("root"); // T = a fresh temporary folder
    QTest::addColumn<bool>("passes");
    QTest::newRow("writable folder") << "T" << true;
    QTest::newRow("folder still to be made") << "T/not/yet" << true;
    QTest::newRow("under a file") << "T/file/opt" << false;
    // Not writable even for root.
    QTest::newRow("read-only system folder") << "/proc" << false;
}

void TestInstallPlaces::rightsTest()
{
    QFETCH(QString, root);
    QFETCH(bool, passes);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    root.replace(QRegularExpression(QStringLiteral("^T")), dir.path());
    QCOMPARE(InstallRights::canWrite(root), passes);
    // The test leaves nothing behind, and makes no folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"file"});
}

QTEST_APPLESS_MAIN(TestInstallPlaces)
#include "tst_installplaces.moc"

#include "installer/core/DesktopEntry.h"

#include <QTest>

class TestDesktopEntry : public QObject
{
    Q_OBJECT

private slots:
    void execArgument_data();
    void execArgument();
    void escapesStrings();
    void entryStartsMedicInItsFolder();
};

void TestDesktopEntry::execArgument_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain path") << "/opt/Dorvale/Vantrel/medic"
                                << "/opt/Dorvale/Vantrel/medic";
    QTest::newRow("blank") << "/home/a b/medic"
                           << "\"/home/a b/medic\"";
    QTest::newRow("percent") << "/home/100%/medic"
                             << "/home/100%%/medic";
    QTest::newRow("double quote") << "/home/a\"b/medic"
                                  << "\"/home/a\\\\\"b/medic\"";
    QTest::newRow("dollar and backtick") << "/home/$x`y/medic"
                                         << "\"/home/\\\\$x\\\\`y/medic\"";
    QTest::newRow("backslash") << "/home/a\\b/medic"
                               << "\"/home/a\\\\\\\\b/medic\"";
    QTest::newRow("single quote") << "/home/o'neil/medic"
                                  << "\"/home/o'neil/medic\"";
    QTest::newRow("non-ASCII") << "/home/zoë/medic"
                               << "/home/zoë/medic";
}

void TestDesktopEntry::execArgument()
{
    QFETCH(QString, argument);
    QFETCH(QString, expected);
    QCOMPARE(DesktopEntry::execArgument(argument), expected);
}

void TestDesktopEntry::escapesStrings()
{
    QCOMPARE(DesktopEntry::escapeString(QStringLiteral("a\\b\nc\td\re")), QStringLiteral("a\\\\b\\nc\\td\\re"));
    QCOMPARE(DesktopEntry::escapeString(QStringLiteral(" lead")), QStringLiteral("\\slead"));
}

void TestDesktopEntry::entryStartsMedicInItsFolder()
{
    const QString text
        = DesktopEntry::text(QStringLiteral("/home/a b/Vantrel/"), QStringLiteral("/home/a b/Vantrel/vantrel.png"));
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.first(), QStringLiteral("[Desktop Entry]"));
    QVERIFY(lines.contains(QStringLiteral("Type=Application")));
    QVERIFY(lines.contains(QStringLiteral("Name=Vantrel")));
    QVERIFY(lines.contains(QStringLiteral("Exec=\"/home/a b/Vantrel/medic\"")));
    QVERIFY(lines.contains(QStringLiteral("Path=/home/a b/Vantrel")));
    QVERIFY(lines.contains(QStringLiteral("Icon=/home/a b/Vantrel/vantrel.png")));
    QVERIFY(lines.contains(QStringLiteral("Terminal=false")));
}

QTEST_APPLESS_MAIN(TestDesktopEntry)
#include "tst_desktopentry.moc"

#include "core/settings/KeychainSecretStore.h"
#include "core/settings/TIniParams.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

// A session bus that is not there: the keyring must fail, not hang, and the
// settings must keep the password for the run and say so.
class TestKeychainUnavailable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void storeReportsFailure();
    void settingsGiveNotice();
};

void TestKeychainUnavailable::initTestCase()
{
    // Before anything has opened the bus; the connection is made on first use.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vantrel-test-bus");
}

void TestKeychainUnavailable::storeReportsFailure()
{
    KeychainSecretStore store(QStringLiteral("Vantrel-test"), 5000);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!store.isAvailable());
    QString error;
    QString value;
    QVERIFY(!store.read("k", &value, &error));
    QVERIFY(!error.isEmpty());
    error.clear();
    QVERIFY(!store.write("k", "v", &error));
    QVERIFY(!error.isEmpty());
    QVERIFY2(timer.elapsed() < 5000, "a missing bus must not wait for the timeout");
}

void TestKeychainUnavailable::settingsGiveNotice()
{
    QTemporaryDir dir;
    KeychainSecretStore store(QStringLiteral("Vantrel-test"), 5000);
    TIniParams ini(store, dir.filePath("medics.ini"));
    ini.load();
    ini.setRememberPassword(true);
    ini.setSmtpPassword("pw");
    QVERIFY(ini.save());
    QVERIFY(ini.takeNotice().startsWith("The SMTP password cannot be remembered on this computer"));
    QCOMPARE(ini.smtpPassword(), QStringLiteral("pw"));
}

QTEST_GUILESS_MAIN(TestKeychainUnavailable)
#include "tst_keychainunavailable.moc"

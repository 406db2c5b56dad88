#include "core/settings/KeychainSecretStore.h"
#include "core/settings/TIniParams.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

// Runs against a real Secret Service; `./dev test` provides one inside
// dbus-run-session with an unlocked gnome-keyring and sets VANTREL_TEST_KEYRING=1.
class TestKeychainSecretStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void writeReadRemove();
    void missingEntryReadsEmpty();
    void settingsRememberThroughTheKeyring();

private:
    QString m_service;
};

void TestKeychainSecretStore::initTestCase()
{
    if (qEnvironmentVariable("VANTREL_TEST_KEYRING") != QLatin1String("1"))
        QSKIP("No keyring for tests: set VANTREL_TEST_KEYRING=1 inside a session with an unlocked Secret Service");
    m_service = QStringLiteral("Vantrel-test-%1").arg(QCoreApplication::applicationPid());
    KeychainSecretStore store(m_service);
    QVERIFY(store.isAvailable());
}

void TestKeychainSecretStore::writeReadRemove()
{
    KeychainSecretStore store(m_service);
    QString error;
    QVERIFY2(store.write("k", QStringLiteral("first \u00E9\u20AC"), &error), qPrintable(error));
    QVERIFY2(store.write("k", "second", &error), qPrintable(error));
    QString value;
    QVERIFY2(store.read("k", &value, &error), qPrintable(error));
    QCOMPARE(value, QStringLiteral("second"));
    QVERIFY2(store.remove("k", &error), qPrintable(error));
    value = "stale";
    QVERIFY2(store.read("k", &value, &error), qPrintable(error));
    QVERIFY(value.isEmpty());
}

void TestKeychainSecretStore::missingEntryReadsEmpty()
{
    KeychainSecretStore store(m_service);
    QString value = "stale";
    QString error;
    QVERIFY2(store.read("never-written", &value, &error), qPrintable(error));
    QVERIFY(value.isEmpty());
    QVERIFY2(store.remove("never-written", &error), qPrintable(error));
}

void TestKeychainSecretStore::settingsRememberThroughTheKeyring()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("medics.ini");
    KeychainSecretStore store(m_service);
    {
        TIniParams ini(store, path);
        ini.load();
        ini.setRememberPassword(true);
        ini.setSmtpPassword("in the keyring");
        QVERIFY(ini.save());
        QVERIFY(ini.takeNotice().isEmpty());
    }
    TIniParams restart(store, path);
    restart.load();
    QCOMPARE(restart.smtpPassword(), QStringLiteral("in the keyring"));
    restart.setRememberPassword(false);
    QVERIFY(restart.save());
    QString value = "stale";
    QVERIFY(store.read(TIniParams::secretKey(), &value, nullptr));
    QVERIFY(value.isEmpty());
}

QTEST_GUILESS_MAIN(TestKeychainSecretStore)
#include "tst_keychainsecretstore.moc"

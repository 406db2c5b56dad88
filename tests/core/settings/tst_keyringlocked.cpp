#include "core/settings/FileSecretStore.h"
#include "core/settings/KeychainSecretStore.h"
#include "core/settings/TIniParams.h"
#include "core/settings/UserSecretStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// A session bus of the test's own, first without a keyring service (a
// timer's session), then with a gnome-keyring whose collection the test
// locks: the shared keyring of the other tests is never locked under them.
class TestKeyringLocked : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void busWithoutKeyringService();
    void lockedKeyringIsSaidAndNotWaitedFor();

private:
    void stop(QProcess &process);

    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_keyring;
};

namespace {
const QString kSecrets = QStringLiteral("org.freedesktop.secrets");
const QString kService = QStringLiteral("Vantrel-locked-test");

// No service files: nothing on this bus is started on demand.
const QByteArray kBusConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
<allow own="*"/></policy></busconfig>
)";

bool keyringRuns()
{
    const QDBusReply<bool> reply = QDBusConnection::sessionBus().interface()->isServiceRegistered(kSecrets);
    return reply.isValid() && reply.value();
}

QString putIni(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("[Emails]\nRememberPassword=1\nSmtpPassword=\n") < 0)
        return QString();
    return path;
}
} // namespace

void TestKeyringLocked::initTestCase()
{
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    if (daemon.isEmpty() || QStandardPaths::findExecutable("gnome-keyring-daemon").isEmpty())
        QSKIP("dbus-daemon and gnome-keyring-daemon are needed");
    QFile config(m_dir.filePath("bus.conf"));
    QVERIFY(config.open(QIODevice::WriteOnly) && config.write(kBusConfig) == kBusConfig.size());
    config.close();
    m_bus.start(daemon, {"--config-file=" + config.fileName(), "--print-address=1", "--nofork"});
    QVERIFY(m_bus.waitForStarted());
    QVERIFY(QTest::qWaitFor(
        [this] {
            m_bus.waitForReadyRead(50);
            return m_bus.canReadLine();
        },
        10000));
    const QByteArray address = m_bus.readLine().trimmed();
    QVERIFY2(!address.isEmpty(), m_bus.readAllStandardError().constData());
    // Before the first use of the session bus in this process.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    QVERIFY(QDBusConnection::sessionBus().isConnected());
}

void TestKeyringLocked::cleanupTestCase()
{
    stop(m_keyring);
    stop(m_bus);
}

void TestKeyringLocked::stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(5000);
}

void TestKeyringLocked::busWithoutKeyringService()
{
    KeychainSecretStore keyring(kService);
    QCOMPARE(keyring.state(), KeychainSecretStore::State::NoService);
    QVERIFY(!keyring.isAvailable());
    QString value;
    QString error;
    QVERIFY(!keyring.read(TIniParams::secretKey(), &value, &error));
    QCOMPARE(error, KeychainSecretStore::noServiceText());

    // The user's file is the place then, as it is in a timer's session.
    const QString filePath = m_dir.filePath("smtp-password");
    FileSecretStore file(filePath);
    UserSecretStore user(keyring, file, filePath);
    QVERIFY2(user.write(TIniParams::secretKey(), "in the file", &error), qPrintable(error));
    QCOMPARE(user.lastPlace(), UserSecretStore::Place::File);
    QCOMPARE(user.keyringError(), KeychainSecretStore::noServiceText());
    TIniParams ini(user, putIni(m_dir.filePath("nokeyring.ini")));
    ini.load();
    QCOMPARE(ini.smtpPassword(), QStringLiteral("in the file"));
    QVERIFY(ini.takeNotice().isEmpty());
    QVERIFY(QFile::remove(filePath));
}

void TestKeyringLocked::lockedKeyringIsSaidAndNotWaitedFor()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", m_dir.path());
    env.insert("XDG_RUNTIME_DIR", m_dir.path());
    m_keyring.setProcessEnvironment(env);
    m_keyring.start("gnome-keyring-daemon", {"--foreground", "--unlock", "--components=secrets"});
    QVERIFY(m_keyring.waitForStarted());
    m_keyring.write("vantrel-test");
    m_keyring.closeWriteChannel();
    QVERIFY(QTest::qWaitFor(keyringRuns, 10000));

    // Open: a real round trip, so what follows is the lock and nothing else.
    KeychainSecretStore keyring(kService);
    QCOMPARE(keyring.state(), KeychainSecretStore::State::Open);
    QString error;
    QVERIFY2(keyring.write(TIniParams::secretKey(), "remembered", &error), qPrintable(error));

    QDBusMessage alias = QDBusMessage::createMethodCall(kSecrets, "/org/freedesktop/secrets",
                                                        "org.freedesktop.Secret.Service", "ReadAlias");
    alias << QStringLiteral("default");
    const QDBusReply<QDBusObjectPath> collection = QDBusConnection::sessionBus().call(alias);
    QVERIFY2(collection.isValid() && collection.value().path() != "/", qPrintable(collection.error().message()));
    QDBusMessage lock = QDBusMessage::createMethodCall(kSecrets, "/org/freedesktop/secrets",
                                                       "org.freedesktop.Secret.Service", "Lock");
    lock << QVariant::fromValue(QList<QDBusObjectPath>{collection.value()});
    const QDBusMessage locked = QDBusConnection::sessionBus().call(lock);
    QVERIFY2(locked.type() == QDBusMessage::ReplyMessage, qPrintable(locked.errorMessage()));

    QCOMPARE(keyring.state(), KeychainSecretStore::State::Locked);
    QVERIFY(keyring.isAvailable());
    QString value = "stale";
    QVERIFY(!keyring.read(TIniParams::secretKey(), &value, &error));
    QCOMPARE(error, KeychainSecretStore::lockedText());

    // Start-up loads the settings without a word; the first read tells why it failed.
    const QString filePath = m_dir.filePath("smtp-password");
    FileSecretStore file(filePath);
    UserSecretStore user(keyring, file, filePath);
    TIniParams ini(user, putIni(m_dir.filePath("locked.ini")));
    ini.load();
    QVERIFY(ini.passwordPending());
    QVERIFY(ini.takeNotice().isEmpty());
    QVERIFY(ini.save());
    QVERIFY(ini.smtpPassword().isEmpty());
    QCOMPARE(ini.takeNotice(), QStringLiteral("The remembered SMTP password cannot be read: the keyring is locked. "
                                              "Please type it again in Utilities; it is kept until the program "
                                              "closes."));
}

QTEST_GUILESS_MAIN(TestKeyringLocked)
#include "tst_keyringlocked.moc"

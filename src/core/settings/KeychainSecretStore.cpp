#include "core/settings/KeychainSecretStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <utility>

namespace {
const QString kSecrets = QStringLiteral("org.freedesktop.secrets");

// A call that keeps the windows painted while the service answers, with the
// bus's own reply time-out.
QDBusMessage ask(const QDBusMessage &call)
{
    return QDBusConnection::sessionBus().call(call, QDBus::BlockWithGui);
}
} // namespace

KeychainSecretStore::KeychainSecretStore(QString service, int timeoutMs)
    : m_service(std::move(service)), m_timeoutMs(timeoutMs)
{}

KeychainSecretStore::State KeychainSecretStore::state() const
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return State::NoService;
    QDBusConnectionInterface &names = *bus.interface();
    const auto owned = [&names](const QString &name) {
        const QDBusReply<bool> reply = names.isServiceRegistered(name);
        return reply.isValid() && reply.value();
    };
    if (!owned(kSecrets)) {
        // KWallet serves QtKeychain without a Secret Service, and a service the
        // bus starts on demand is the job's to start.
        for (const char *wallet : {"org.kde.kwalletd6", "org.kde.kwalletd5", "org.kde.kwalletd"}) {
            if (owned(QLatin1String(wallet)))
                return State::Open;
        }
        const QDBusReply<QStringList> startable = names.activatableServiceNames();
        return startable.isValid() && startable.value().contains(kSecrets) ? State::Open : State::NoService;
    }
    QDBusMessage alias
        = QDBusMessage::createMethodCall(kSecrets, QStringLiteral("/org/freedesktop/secrets"),
                                         QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"));
    alias << QStringLiteral("default");
    const QDBusReply<QDBusObjectPath> collection = ask(alias);
    // No default collection yet: the job makes one.
    if (!collection.isValid() || collection.value().path() == QLatin1String("/"))
        return State::Open;
    QDBusMessage get = QDBusMessage::createMethodCall(
        kSecrets, collection.value().path(), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    const QDBusReply<QDBusVariant> locked = ask(get);
    return locked.isValid() && locked.value().variant().toBool() ? State::Locked : State::Open;
}

bool KeychainSecretStore::ready(QString *error) const
{
    switch (state()) {
    case State::Open:
        return true;
    case State::Locked:
        if (error)
            *error = lockedText();
        return false;
    case State::NoService:
        if (error)
            *error = noServiceText();
        return false;
    }
    return false;
}

bool KeychainSecretStore::run(QKeychain::Job *job, bool missingIsOk, QString *error)
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    bool finished = false;
    {
        QEventLoop loop;
        QObject::connect(job, &QKeychain::Job::finished, &loop, [&finished, &loop] {
            finished = true;
            loop.quit();
        });
        QTimer::singleShot(m_timeoutMs, &loop, &QEventLoop::quit);
        job->start();
        if (!finished)
            loop.exec();
    }
    if (!finished) {
        // The backend still holds the job; let it go away once it ends.
        job->setAutoDelete(true);
        if (error)
            *error = QStringLiteral("The keyring did not answer in time");
        return false;
    }
    const QKeychain::Error code = job->error();
    const QString text = job->errorString();
    const bool ok = code == QKeychain::NoError || (missingIsOk && code == QKeychain::EntryNotFound);
    if (!ok && error)
        *error = text.isEmpty() ? QStringLiteral("The keyring refused the request") : text;
    return ok;
}

bool KeychainSecretStore::isAvailable()
{
    return state() != State::NoService;
}

bool KeychainSecretStore::read(const QString &key, QString *value, QString *error)
{
    if (!ready(error))
        return false;
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    const bool ok = run(job, true, error);
    if (ok)
        *value = job->error() == QKeychain::NoError ? job->textData() : QString();
    if (!job->autoDelete())
        delete job;
    return ok;
}

bool KeychainSecretStore::write(const QString &key, const QString &value, QString *error)
{
    if (!ready(error))
        return false;
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    const bool ok = run(job, false, error);
    if (!job->autoDelete())
        delete job;
    return ok;
}

bool KeychainSecretStore::remove(const QString &key, QString *error)
{
    if (!ready(error))
        return false;
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    const bool ok = run(job, true, error);
    if (!job->autoDelete())
        delete job;
    return ok;
}

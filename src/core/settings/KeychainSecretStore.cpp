#include "core/settings/KeychainSecretStore.h"

#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <utility>

KeychainSecretStore::KeychainSecretStore(QString service, int timeoutMs)
    : m_service(std::move(service)), m_timeoutMs(timeoutMs)
{}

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
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(QStringLiteral("availability-check"));
    const bool ok = run(job, true, nullptr);
    if (!job->autoDelete())
        delete job;
    return ok;
}

bool KeychainSecretStore::read(const QString &key, QString *value, QString *error)
{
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
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    const bool ok = run(job, true, error);
    if (!job->autoDelete())
        delete job;
    return ok;
}

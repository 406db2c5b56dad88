#pragma once

#include "core/settings/SecretStore.h"

namespace QKeychain {
class Job;
}

// The desktop keyring (Secret Service, KWallet) through QtKeychain. Its jobs
// are asynchronous; each call waits for its job in a local event loop, up to
// the timeout, because the settings are read and written at fixed points where
// the caller needs the answer.
class KeychainSecretStore : public SecretStore
{
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("Vantrel"), int timeoutMs = 20000);

    bool isAvailable() override;
    bool read(const QString &key, QString *value, QString *error) override;
    bool write(const QString &key, const QString &value, QString *error) override;
    bool remove(const QString &key, QString *error) override;

    QString service() const { return m_service; }

private:
    // Runs the job to its end; false with *error when it failed, except that a
    // missing entry counts as success when `missingIsOk`.
    bool run(QKeychain::Job *job, bool missingIsOk, QString *error);

    QString m_service;
    int m_timeoutMs;
};

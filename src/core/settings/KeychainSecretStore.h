#pragma once

#include "core/settings/SecretStore.h"

namespace QKeychain {
class Job;
}

// The desktop keyring (Secret Service, KWallet) through QtKeychain. Its jobs
// are asynchronous; each call waits for its job in a local event loop, up to
// the timeout, because the settings are read and written at fixed points where
// the caller needs the answer.
//
// Before a job the session bus is asked whether a keyring service runs and
// whether its default collection is locked: a job on a locked collection waits
// for an unlock prompt that may never come, so it is not started, and the
// error says which of the two it was.
class KeychainSecretStore : public SecretStore
{
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("Vantrel"), int timeoutMs = 20000);

    enum class State { NoService, Locked, Open };
    static QString lockedText() { return QStringLiteral("The keyring is locked"); }
    static QString noServiceText() { return QStringLiteral("No keyring service is running"); }

    // Asks the bus only; starts no keyring job.
    State state() const;

    bool isAvailable() override;
    bool read(const QString &key, QString *value, QString *error) override;
    bool write(const QString &key, const QString &value, QString *error) override;
    bool remove(const QString &key, QString *error) override;

    QString service() const { return m_service; }

private:
    // Runs the job to its end; false with *error when it failed, except that a
    // missing entry counts as success when `missingIsOk`.
    bool run(QKeychain::Job *job, bool missingIsOk, QString *error);
    // False with *error when state() says a job would fail or stall.
    bool ready(QString *error) const;

    QString m_service;
    int m_timeoutMs;
};

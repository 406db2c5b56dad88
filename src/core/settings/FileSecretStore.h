#pragma once

#include "core/settings/SecretStore.h"

// The SMTP password in a file readable by the user alone (0600), the way
// mail tools keep theirs, for a computer whose session has no keyring
// service (a timer's usually has none). Holds the one key
// TIniParams::secretKey(); never part of medics.ini.
class FileSecretStore : public SecretStore
{
public:
    explicit FileSecretStore(QString path);

    bool isAvailable() override { return true; }
    bool read(const QString &key, QString *value, QString *error) override;
    bool write(const QString &key, const QString &value, QString *error) override;
    bool remove(const QString &key, QString *error) override;

    QString path() const { return m_path; }
    bool exists() const;

private:
    bool known(const QString &key, QString *error) const;

    QString m_path;
};

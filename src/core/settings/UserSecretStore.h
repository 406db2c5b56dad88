#pragma once

#include "core/settings/SecretStore.h"

#include <QString>

// The remembered SMTP password of this user: in the desktop keyring when a
// keyring service answers, otherwise in the 0600 file beside the settings
// (SettingsPlace::passwordFilePath()). A password kept in the file is read
// from there first, so a run without a keyring finds what was stored
// without one; storing it in the keyring later removes the file.
class UserSecretStore : public SecretStore
{
public:
    enum class Place { None, Keyring, File };

    UserSecretStore(SecretStore &keyring, SecretStore &file, QString filePath);

    bool isAvailable() override { return true; }
    bool read(const QString &key, QString *value, QString *error) override;
    bool write(const QString &key, const QString &value, QString *error) override;
    bool remove(const QString &key, QString *error) override;

    // Where the last read or write found or put the password.
    Place lastPlace() const { return m_lastPlace; }
    QString filePath() const { return m_filePath; }
    // Why the keyring was not used the last time it was passed over.
    QString keyringError() const { return m_keyringError; }

private:
    SecretStore &m_keyring;
    SecretStore &m_file;
    QString m_filePath;
    Place m_lastPlace = Place::None;
    QString m_keyringError;
};

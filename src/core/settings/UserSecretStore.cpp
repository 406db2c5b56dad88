#include "core/settings/UserSecretStore.h"

#include <QFileInfo>

#include <utility>

UserSecretStore::UserSecretStore(SecretStore &keyring, SecretStore &file, QString filePath)
    : m_keyring(keyring), m_file(file), m_filePath(std::move(filePath))
{}

bool UserSecretStore::read(const QString &key, QString *value, QString *error)
{
    if (QFileInfo::exists(m_filePath)) {
        m_lastPlace = Place::File;
        return m_file.read(key, value, error);
    }
    m_lastPlace = Place::Keyring;
    return m_keyring.read(key, value, error);
}

bool UserSecretStore::write(const QString &key, const QString &value, QString *error)
{
    QString why;
    if (m_keyring.write(key, value, &why)) {
        m_lastPlace = Place::Keyring;
        QString ignored;
        m_file.remove(key, &ignored);
        return true;
    }
    m_keyringError = why;
    m_lastPlace = Place::File;
    return m_file.write(key, value, error);
}

bool UserSecretStore::remove(const QString &key, QString *error)
{
    QString why;
    const bool file = m_file.remove(key, error);
    // No keyring service: nothing can be in it.
    m_keyring.remove(key, &why);
    return file;
}

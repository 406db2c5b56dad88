#include "core/settings/MemorySecretStore.h"

bool MemorySecretStore::fail(QString *error) const
{
    if (error)
        *error = QStringLiteral("No keyring service is available");
    return false;
}

bool MemorySecretStore::read(const QString &key, QString *value, QString *error)
{
    if (!m_available)
        return fail(error);
    *value = m_values.value(key);
    return true;
}

bool MemorySecretStore::write(const QString &key, const QString &value, QString *error)
{
    if (!m_available)
        return fail(error);
    m_values.insert(key, value);
    ++m_writes;
    return true;
}

bool MemorySecretStore::remove(const QString &key, QString *error)
{
    if (!m_available)
        return fail(error);
    m_values.remove(key);
    return true;
}

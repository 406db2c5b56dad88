#pragma once

#include "core/settings/SecretStore.h"

#include <QHash>

// A store kept in memory, for tests. Switched off, every call fails the way a
// missing keyring service does.
class MemorySecretStore : public SecretStore
{
public:
    bool isAvailable() override { return m_available; }
    bool read(const QString &key, QString *value, QString *error) override;
    bool write(const QString &key, const QString &value, QString *error) override;
    bool remove(const QString &key, QString *error) override;

    void setAvailable(bool available) { m_available = available; }
    bool contains(const QString &key) const { return m_values.contains(key); }
    QString value(const QString &key) const { return m_values.value(key); }
    int writeCount() const { return m_writes; }

private:
    bool fail(QString *error) const;

    QHash<QString, QString> m_values;
    bool m_available = true;
    int m_writes = 0;
};

#pragma once

#include <QString>

// Where a remembered password lives outside the settings file: the desktop's
// keyring in the program, memory in tests.
class SecretStore
{
public:
    virtual ~SecretStore() = default;

    // False when no keyring service can be reached at all.
    virtual bool isAvailable() = 0;
    // A key that was never written reads as success with an empty value;
    // false with *error only when the store itself failed.
    virtual bool read(const QString &key, QString *value, QString *error) = 0;
    virtual bool write(const QString &key, const QString &value, QString *error) = 0;
    // Removing a key that is not there succeeds.
    virtual bool remove(const QString &key, QString *error) = 0;
};

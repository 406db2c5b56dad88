#pragma once

#include <QString>

// The installer's rights test: the user must be able to write the install root.
class InstallRights
{
public:
    static const QString Refusal;

    // Creates and removes a uniquely named file in `root`, or, while `root` does
    // not exist yet, in the nearest folder above it (where it would be created).
    static bool canWrite(const QString &root);
};

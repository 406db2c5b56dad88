#pragma once

#include <QString>

// The installer's rights test: the user must be able to write the install root.
class InstallRights
{
public:
    static const QString Refusal;
    // The wizard installs for the user running it: a folder root owns would keep
    // the data from every other user, so system-wide installs are the package's.
    static const QString SystemWideRefusal;

    // Why the wizard may not install (empty: it may): `admin` stands for root.
    static QString refusal(bool admin, const QString &root);

    // Creates and removes a uniquely named file in `root`, or, while `root` does
    // not exist yet, in the nearest folder above it (where it would be created).
    static bool canWrite(const QString &root);
};

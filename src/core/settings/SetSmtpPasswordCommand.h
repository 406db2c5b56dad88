#pragma once

#include <QString>
#include <QStringList>

class QTextStream;
class SecretStore;

// `medic --set-smtp-password`: reads the SMTP password from standard input
// (without echo on a terminal) and remembers it as Utilities' "remember"
// does, for the unattended run: RememberPassword=1 in medics.ini and the
// password in the keyring, or in the 0600 file where no keyring service runs.
class SetSmtpPasswordCommand
{
public:
    enum Exit { Stored = 0, NotStored = 1, NoPassword = 2 };

    static bool wanted(const QStringList &arguments)
    {
        return arguments.contains(QStringLiteral("--set-smtp-password"));
    }

    // With the given settings file and store; the password is read from `in`.
    static int run(const QString &iniPath, SecretStore &store, QTextStream &in, QTextStream &out, QTextStream &err);
    // The program's own: the settings of SettingsPlace, the keyring or the file, standard input.
    static int run();
};

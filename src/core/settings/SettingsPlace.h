#pragma once

#include <QString>

// Where every mode of the program (the window, `--remind`, the command-line
// tools) finds its settings: one rule, whatever name the application object
// was given.
class SettingsPlace
{
public:
    // medics.ini in the program folder when it is there (a wizard
    // installation), otherwise in the user's folder (a package installation,
    // whose launcher puts it there).
    static QString iniPath();
    // The same rule for a given program folder.
    static QString iniPathFor(const QString &programFolder);
    // ~/.config/Vantrel (or $XDG_CONFIG_HOME/Vantrel).
    static QString userFolder();
    // The SMTP password of a computer without a keyring service, readable by
    // the user alone.
    static QString passwordFilePath();
};

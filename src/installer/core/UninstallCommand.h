#pragma once

#include "installer/core/InstallPlaces.h"

#include <QStringList>

class MessageBoxes;

// `install --uninstall [--remove-data] [folder]`: removes a wizard install,
// by default the one in the installer's own folder (where the "Remove Vantrel"
// menu entry starts it).
class UninstallCommand
{
public:
    static bool wanted(const QStringList &arguments);
    // The exit code: 0 when the install is gone (or the user said No), 1 otherwise.
    static int run(const QStringList &arguments, const InstallPlaces &places, const QString &ownFolder,
                   MessageBoxes &boxes);
};

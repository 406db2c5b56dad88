#include "installer/core/UninstallCommand.h"

#include "core/common/MessageBoxes.h"
#include "installer/core/Uninstall.h"

#include <QDir>

namespace {
const QString kUninstall = QStringLiteral("--uninstall");
const QString kRemoveData = QStringLiteral("--remove-data");
} // namespace

bool UninstallCommand::wanted(const QStringList &arguments)
{
    return arguments.mid(1).contains(kUninstall);
}

int UninstallCommand::run(const QStringList &arguments, const InstallPlaces &places, const QString &ownFolder,
                          MessageBoxes &boxes)
{
    QString folder = ownFolder;
    bool removeData = false;
    for (const QString &argument : arguments.mid(1)) {
        if (argument == kRemoveData)
            removeData = true;
        else if (argument != kUninstall)
            folder = argument;
    }
    folder = QDir::cleanPath(QDir(folder).absolutePath());
    Uninstall uninstall(places, folder);
    if (!uninstall.isInstalled()) {
        boxes.error(QStringLiteral("No installation of Vantrel was found in ") + folder + QStringLiteral("."));
        return 1;
    }
    const QString question
        = removeData ? QStringLiteral("Remove Vantrel from %1, with its database, workgroup file and settings?")
                     : QStringLiteral("Remove Vantrel from %1? The database, the workgroup file and the settings "
                                      "are kept.");
    if (!boxes.confirm(question.arg(folder)))
        return 0;
    if (!uninstall.run(removeData)) {
        boxes.error(QStringLiteral("These files could not be removed:\n") + uninstall.failed().join(u'\n'));
        return 1;
    }
    QString done = QStringLiteral("Vantrel has been removed.");
    if (!uninstall.kept().isEmpty())
        done += QStringLiteral("\nKept:\n") + uninstall.kept().join(u'\n');
    boxes.inform(done);
    return 0;
}

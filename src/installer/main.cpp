// install: the installation wizard, run from the install package folder.

#include "gui/common/QtDesktop.h"
#include "gui/common/QtFileDialogs.h"
#include "installer/core/InstallPlaces.h"
#include "installer/core/InstallRights.h"
#include "installer/core/UninstallCommand.h"
#include "installer/wizard/SetupFrm.h"
#include "installer/wizard/SetupMessageBoxes.h"

#include <QApplication>

#include <unistd.h>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(SetupMessageBoxes::Caption);

    SetupMessageBoxes boxes;
    const InstallPlaces places = InstallPlaces::current();
    if (UninstallCommand::wanted(app.arguments()))
        return UninstallCommand::run(app.arguments(), places, QCoreApplication::applicationDirPath(), boxes);
    if (const QString refusal = InstallRights::refusal(::geteuid() == 0, places.root); !refusal.isEmpty()) {
        boxes.inform(refusal);
        return 1;
    }

    QtFileDialogs files;
    QtDesktop desktop;
    SetupFrm window(boxes, files, desktop, QCoreApplication::applicationDirPath(), places);
    boxes.setParent(&window);
    files.setParent(&window);
    if (!window.loadLicense())
        return 1;
    window.exec();
    return 0;
}

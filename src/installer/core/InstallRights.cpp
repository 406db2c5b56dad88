#include "installer/core/InstallRights.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

const QString InstallRights::Refusal
    = QStringLiteral("You do not have sufficient rights to install the program. Ask your system admin for help.");

const QString InstallRights::SystemWideRefusal
    = QStringLiteral("The installation wizard installs Vantrel for the user who runs it, and must not be run as root. "
                     "To install Vantrel for every user of this computer, install its .deb package instead "
                     "(sudo apt install ./vantrel_*.deb).");

QString InstallRights::refusal(bool admin, const QString &root)
{
    if (admin)
        return SystemWideRefusal;
    return canWrite(root) ? QString() : Refusal;
}

bool InstallRights::canWrite(const QString &root)
{
    QString folder = QDir::cleanPath(QDir(root).absolutePath());
    while (!QFileInfo::exists(folder) && folder != QLatin1String("/"))
        folder = QFileInfo(folder).path();
    if (!QFileInfo(folder).isDir())
        return false;
    QString probe;
    {
        QTemporaryFile file(folder + QStringLiteral("/.vantrel-setup-XXXXXX"));
        file.setAutoRemove(false);
        if (!file.open())
            return false;
        probe = file.fileName();
        if (file.write("rights test\n") < 0 || !file.flush()) {
            file.close();
            QFile::remove(probe);
            return false;
        }
    }
    return QFile::remove(probe);
}

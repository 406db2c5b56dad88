#include "installer/core/InstallRights.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

const QString InstallRights::Refusal
    = QStringLiteral("You do not have sufficient rights to install the program. Ask your system admin for help.");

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

#include "core/settings/SettingsPlace.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
const QString kFileName = QStringLiteral("medics.ini");
}

QString SettingsPlace::iniPath()
{
    return iniPathFor(QCoreApplication::applicationDirPath());
}

QString SettingsPlace::iniPathFor(const QString &programFolder)
{
    const QString inProgramFolder = programFolder + u'/' + kFileName;
    if (QFileInfo::exists(inProgramFolder))
        return inProgramFolder;
    return userFolder() + u'/' + kFileName;
}

QString SettingsPlace::userFolder()
{
    // Not AppConfigLocation: that follows the application name, which the
    // window sets and a command-line mode does not.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Vantrel");
}

QString SettingsPlace::passwordFilePath()
{
    return userFolder() + QStringLiteral("/smtp-password");
}

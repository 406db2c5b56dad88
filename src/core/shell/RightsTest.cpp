#include "core/shell/RightsTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

bool RightsTest::passes(const QString &folder)
{
    const QFileInfo file(QDir(folder).filePath(DatabaseFile));
    if (!file.exists() || !file.isFile() || !file.isWritable())
        return false;
    // isWritable looks at permission bits; access() also sees read-only mounts.
    return ::access(QFile::encodeName(file.absoluteFilePath()).constData(), W_OK) == 0;
}

#include "core/common/SaveFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString SaveFolder::startPath(const QString &suggestedName) const
{
    QString folder = m_last;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(QFileInfo(suggestedName).fileName());
}

void SaveFolder::chosen(const QString &path)
{
    if (!path.isEmpty())
        m_last = QFileInfo(path).absolutePath();
}

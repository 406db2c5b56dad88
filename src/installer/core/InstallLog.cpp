#include "installer/core/InstallLog.h"

#include <QSaveFile>

QByteArray InstallLog::text() const
{
    QByteArray out;
    for (const QString &line : m_lines)
        out += line.toUtf8() + "\r\n";
    return out;
}

bool InstallLog::save(const QString &path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text());
    return file.commit();
}

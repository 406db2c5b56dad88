#include "installer/core/InstallLog.h"

#include "core/common/PrivateFile.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>

QByteArray InstallLog::text() const
{
    QByteArray out;
    for (const QString &line : m_lines)
        out += line.toUtf8() + "\r\n";
    return out;
}

bool InstallLog::save(const QString &path, QString *reason) const
{
    // A link another user planted in a shared folder is replaced itself;
    // writing through it would overwrite whatever file it names.
    if (PrivateFile::isForeignLink(path) && !QFile::remove(path)) {
        if (reason)
            *reason = PrivateFile::foreignLinkMessage(path);
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    const QByteArray bytes = text();
    errno = 0;
    if (file.write(bytes) != bytes.size()) {
        if (reason)
            *reason = PrivateFile::writeFailure(file);
        return false;
    }
    return PrivateFile::commit(file, reason);
}

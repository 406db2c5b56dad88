#include "core/common/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr QFile::Permissions kOther = QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

bool linkOwner(const QString &path, uid_t *owner)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return false;
    *owner = st.st_uid;
    return true;
}

} // namespace

bool PrivateFile::restrictNew(QFileDevice &file)
{
    return file.setPermissions(file.permissions() & ~kOther);
}

QString PrivateFile::writeFailure(const QFileDevice &file)
{
    const int code = errno;
    return code != 0 ? QString::fromLocal8Bit(std::strerror(code)) : file.errorString();
}

bool PrivateFile::commit(QSaveFile &file, QString *reason)
{
    // Written data may still sit in the buffer: a full disk shows only when
    // it goes out, and commit() alone would then rename an empty file into place.
    errno = 0;
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        if (reason)
            *reason = writeFailure(file);
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    return true;
}

bool PrivateFile::isForeignLink(const QString &path)
{
    uid_t owner = 0;
    if (!linkOwner(path, &owner))
        return false;
    return owner != ::geteuid() && owner != 0;
}

QString PrivateFile::foreignLinkMessage(const QString &path)
{
    return QStringLiteral("%1 is a link that belongs to another user; it was not written through.")
        .arg(QDir::toNativeSeparators(path));
}

bool PrivateFile::isOwnLinkOrFile(const QString &path, QString *why)
{
    uid_t owner = 0;
    if (!linkOwner(path, &owner))
        return true;
    struct stat target = {};
    const bool targetFound = ::stat(QFile::encodeName(path).constData(), &target) == 0;
    if (owner == ::geteuid() && targetFound && target.st_uid == ::geteuid())
        return true;
    if (why)
        *why = QStringLiteral("%1 is a link, and the link or the file it points to belongs to another user")
                   .arg(QDir::toNativeSeparators(path));
    return false;
}

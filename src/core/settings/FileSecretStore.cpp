#include "core/settings/FileSecretStore.h"

#include "core/settings/TIniParams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

FileSecretStore::FileSecretStore(QString path) : m_path(std::move(path)) {}

bool FileSecretStore::exists() const
{
    return QFileInfo::exists(m_path);
}

bool FileSecretStore::known(const QString &key, QString *error) const
{
    if (key == TIniParams::secretKey())
        return true;
    if (error)
        *error = QStringLiteral("Only the SMTP password is kept in %1").arg(m_path);
    return false;
}

bool FileSecretStore::read(const QString &key, QString *value, QString *error)
{
    if (!known(key, error))
        return false;
    QFile file(m_path);
    if (!file.exists()) {
        value->clear();
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Unable to read %1: %2").arg(m_path, file.errorString());
        return false;
    }
    QByteArray bytes = file.readAll();
    while (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    *value = QString::fromUtf8(bytes);
    return true;
}

bool FileSecretStore::write(const QString &key, const QString &value, QString *error)
{
    if (!known(key, error))
        return false;
    const QString folder = QFileInfo(m_path).absolutePath();
    QDir().mkpath(folder);
    // Made 0600 before a byte is written, then put in place whole.
    const QByteArray temp = QFile::encodeName(m_path + QStringLiteral(".new"));
    ::unlink(temp.constData());
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    const auto failed = [&](const char *what) {
        if (error)
            *error = QStringLiteral("Unable to write %1: %2 (%3)")
                         .arg(m_path, QString::fromLocal8Bit(std::strerror(errno)), QString::fromLatin1(what));
        if (fd >= 0)
            ::close(fd);
        ::unlink(temp.constData());
        return false;
    };
    if (fd < 0)
        return failed("open");
    const QByteArray bytes = value.toUtf8() + '\n';
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return failed("write");
        done += n;
    }
    if (::fsync(fd) != 0)
        return failed("fsync");
    ::close(fd);
    if (::rename(temp.constData(), QFile::encodeName(m_path).constData()) != 0) {
        ::unlink(temp.constData());
        if (error)
            *error = QStringLiteral("Unable to write %1: %2").arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

bool FileSecretStore::remove(const QString &key, QString *error)
{
    if (!known(key, error))
        return false;
    if (!QFile::exists(m_path) || QFile::remove(m_path))
        return true;
    if (error)
        *error = QStringLiteral("Unable to remove %1").arg(m_path);
    return false;
}

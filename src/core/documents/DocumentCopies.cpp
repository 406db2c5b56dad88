#include "core/documents/DocumentCopies.h"

#include "core/documents/CertFileStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

DocumentCopies::DocumentCopies() : m_dir(QDir(QDir::tempPath()).filePath(QStringLiteral("vantrel-documents-XXXXXX")))
{
    // QTemporaryDir makes the folder 0700; said here so it stays so.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString DocumentCopies::open(const CertFileStore &store, qint64 fileId, QString *error)
{
    if (!m_dir.isValid()) {
        *error = QStringLiteral("No private folder for the copy: %1").arg(m_dir.errorString());
        return {};
    }
    CertFileInfo info;
    if (!store.info(fileId, &info, error))
        return {};
    // A folder per opening keeps the stored name (the viewer shows it and
    // picks a program by its ending) without two copies meeting.
    const QString sub = QString::number(++m_opened);
    QDir dir(m_dir.path());
    if (!dir.mkdir(sub, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        *error = QStringLiteral("No private folder for the copy in %1.").arg(QDir::toNativeSeparators(m_dir.path()));
        return {};
    }
    // Only the last part of the stored name: it can never lead elsewhere.
    QString name = QFileInfo(info.fileName).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("document");
    const QString path = QDir(dir.filePath(sub)).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *error = QStringLiteral("%1 could not be written: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return {};
    }
    if (!store.read(fileId, file, error) || !file.flush()) {
        if (error->isEmpty())
            *error = file.errorString();
        file.remove();
        return {};
    }
    file.close();
    return path;
}

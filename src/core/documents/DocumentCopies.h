#pragma once

#include <QString>
#include <QTemporaryDir>

class CertFileStore;

// Private copies of stored documents for the desktop's viewer: in a folder
// only this user can enter, each file readable and writable by the owner
// alone (0600), all removed when the object goes, at the program's close.
class DocumentCopies
{
public:
    DocumentCopies();
    ~DocumentCopies() = default;
    DocumentCopies(const DocumentCopies &) = delete;
    DocumentCopies &operator=(const DocumentCopies &) = delete;

    // A fresh copy of the document, checked against its fingerprint; the
    // path, or empty with *error (a damaged document leaves no copy).
    QString open(const CertFileStore &store, qint64 fileId, QString *error);
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    int m_opened = 0;
};

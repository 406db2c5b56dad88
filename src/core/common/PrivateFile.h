#pragma once

#include <QFileDevice>
#include <QString>

class QSaveFile;

// Rules for the files that hold personal data (database, settings, exports,
// letters, logs): others get no rights, a rewrite keeps the file's own
// rights, a write the disk refused is never reported as done, and a link
// planted by another user is never written through.
namespace PrivateFile {

// For a file just created: others lose every right the umask left them;
// owner and group keep what it gives.
bool restrictNew(QFileDevice &file);

// Flushes and commits. On failure the old file stays as it was and *reason
// holds the system's reason ("No space left on device").
bool commit(QSaveFile &file, QString *reason);

// The system's reason for the write that just failed on file; Qt's own text
// is often "Unknown error" by then.
QString writeFailure(const QFileDevice &file);

// True when path is a symbolic link owned by neither this user nor root:
// writing through it would let its owner choose which file is replaced.
bool isForeignLink(const QString &path);

// The message naming a file refused for being such a link.
QString foreignLinkMessage(const QString &path);

// A link to a database file is used only when it and its target belong to
// this user; otherwise false with *why.
bool isOwnLinkOrFile(const QString &path, QString *why);

} // namespace PrivateFile

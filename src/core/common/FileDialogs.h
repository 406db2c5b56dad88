#pragma once

#include <QString>
#include <QStringList>

// File choosers; an empty result means the user cancelled.
class FileDialogs
{
public:
    virtual ~FileDialogs() = default;
    virtual QString openPicture(const QString &startPath) = 0;
    // `askReplace` false: the caller asks about an existing file itself, once it knows the final name.
    virtual QString saveFile(const QString &caption, const QString &startPath, const QString &filter,
                             bool askReplace = true)
        = 0;
    virtual QString chooseFolder(const QString &caption, const QString &startPath) = 0;
    // Several existing files at once; empty when cancelled.
    virtual QStringList openFiles(const QString &caption, const QString &startPath, const QString &filter) = 0;
};

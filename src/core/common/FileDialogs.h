#pragma once

#include <QString>

// File choosers; an empty result means the user cancelled.
class FileDialogs
{
public:
    virtual ~FileDialogs() = default;
    virtual QString openPicture(const QString &startPath) = 0;
    virtual QString saveFile(const QString &caption, const QString &startPath, const QString &filter) = 0;
    virtual QString chooseFolder(const QString &caption, const QString &startPath) = 0;
};

#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// The shell's "open" action: links, mailto: addresses, starting a program.
class Desktop
{
public:
    virtual ~Desktop() = default;
    virtual bool openUrl(const QUrl &url) = 0;
    // Arguments go to the program as a list, never through a shell.
    virtual bool startProgram(const QString &program, const QStringList &arguments, const QString &workingDirectory)
        = 0;
};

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
    // Runs a program that hands its work on to another and ends (xdg-email).
    // Done: it ended well, or is still running after `timeoutMs`; otherwise
    // *error says why (for Failed its own last line of complaint).
    enum class Run { Done, NotStarted, Failed };
    virtual Run runProgram(const QString &program, const QStringList &arguments, int timeoutMs, QString *error) = 0;
};

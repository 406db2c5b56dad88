#pragma once

#include <QString>

// The text of Vantrel.desktop, the XDG launcher that stands for a shell link:
// it starts the installed medic with the install folder as working folder.
class DesktopEntry
{
public:
    static const QString FileName;

    static QString text(const QString &installFolder, const QString &iconFile);
    // "Remove Vantrel": the copied installer with --uninstall and the folder.
    static QString removeText(const QString &installFolder, const QString &iconFile);

    // A value of the string type: backslash, newline, tab and CR escaped.
    static QString escapeString(const QString &value);
    // One argument of Exec: quoted when it holds a reserved character, with
    // % doubled, then escaped as a string (so a backslash becomes four).
    static QString execArgument(const QString &argument);
};

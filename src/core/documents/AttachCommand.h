#pragma once

#include <QString>
#include <QStringList>

class QTextStream;
class TIniParams;

// `medic --attach --medic NUM (--cert NAME | --ceu ID) FILE…`: stores scanned
// files with a medic's certification or CE record without a display, one
// line per file: FileID, name, size and fingerprint, or why it was refused.
class AttachCommand
{
public:
    enum Exit { AllStored = 0, SomeRefused = 1, NotStarted = 2 };

    static bool wanted(const QStringList &arguments) { return arguments.contains(QStringLiteral("--attach")); }

    // With the settings `ini` (the workgroup key), in the database of `workingFolder`.
    static int run(const QStringList &arguments, const TIniParams &ini, const QString &workingFolder, QTextStream &out,
                   QTextStream &err);
    // With the program's own settings file.
    static int run(const QStringList &arguments, const QString &workingFolder, QTextStream &out, QTextStream &err);

    static QString usage();
};

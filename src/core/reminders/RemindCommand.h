#pragma once

#include <QString>
#include <QStringList>

class AppContext;
class QTextStream;

// `medic --remind`: opens the database of the working folder as the program
// does, runs today's reminders unattended and reports one line per outcome.
class RemindCommand
{
public:
    enum Exit { AllWentOut = 0, NotAllWentOut = 1, NotStarted = 2 };

    static bool wanted(const QStringList &arguments) { return arguments.contains(QStringLiteral("--remind")); }

    // With the settings, clock and SMTP client of `context`; the summary goes
    // to `out`, what a screen would have shown to `err`.
    static int run(AppContext &context, const QString &workingFolder, QTextStream &out, QTextStream &err);
    // With the program's own settings file, keyring and clock.
    static int run(const QString &workingFolder, QTextStream &out, QTextStream &err);
};

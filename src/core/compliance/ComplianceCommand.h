#pragma once

#include <QString>
#include <QStringList>

class AppContext;
class QTextStream;

// `medic --report compliance --out FILE [--days N]`: writes the compliance
// report of the working folder's database without a display, as a PDF or a
// comma-separated file by the file name's ending.
class ComplianceCommand
{
public:
    // Both when rows were written and when every medic complies (a header only).
    enum Exit { Written = 0, NotRun = 2 };

    static bool wanted(const QStringList &arguments) { return arguments.contains(QStringLiteral("--report")); }

    // With the settings and clock of `context`; what went wrong goes to `err`.
    static int run(AppContext &context, const QString &workingFolder, const QStringList &arguments, QTextStream &out,
                   QTextStream &err);
    // With the program's own settings file, keyring and clock.
    static int run(const QString &workingFolder, const QStringList &arguments, QTextStream &out, QTextStream &err);
};

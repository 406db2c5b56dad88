#include "core/compliance/ComplianceCommand.h"
#include "core/documents/AttachCommand.h"
#include "core/reminders/RemindCommand.h"
#include "core/settings/SetSmtpPasswordCommand.h"
#include "gui/shell/Startup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (SetSmtpPasswordCommand::wanted(arguments)) {
        QCoreApplication app(argc, argv);
        return SetSmtpPasswordCommand::run();
    }
    if (ComplianceCommand::wanted(arguments)) {
        // As --remind: no display, fonts for the PDF.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return ComplianceCommand::run(QDir::currentPath(), arguments, out, err);
    }
    if (RemindCommand::wanted(arguments)) {
        // Run from a timer there is no display; the letters still need fonts.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return RemindCommand::run(QDir::currentPath(), out, err);
    }
    if (AttachCommand::wanted(arguments)) {
        QCoreApplication app(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return AttachCommand::run(arguments, QDir::currentPath(), out, err);
    }
    // Needed before the rights test can show its message; no window exists yet.
    QApplication app(argc, argv);
    Startup startup;
    return startup.run();
}

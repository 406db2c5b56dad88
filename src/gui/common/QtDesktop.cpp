#include "gui/common/QtDesktop.h"

#include <QDesktopServices>
#include <QList>
#include <QProcess>

bool QtDesktop::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

bool QtDesktop::startProgram(const QString &program, const QStringList &arguments, const QString &workingDirectory)
{
    return QProcess::startDetached(program, arguments, workingDirectory);
}

Desktop::Run QtDesktop::runProgram(const QString &program, const QStringList &arguments, int timeoutMs, QString *error)
{
    auto *process = new QProcess;
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    process->start(program, arguments);
    if (!process->waitForStarted()) {
        *error = QStringLiteral("%1 could not be started: %2").arg(program, process->errorString());
        delete process;
        return Run::NotStarted;
    }
    if (!process->waitForFinished(timeoutMs)) {
        // A composer that stays in the foreground is working, not failing.
        // Kept, never destroyed while it runs: that would end the user's mail
        // program with this one.
        static QList<QProcess *> running;
        running.append(process);
        QObject::connect(process, &QProcess::finished, process, [process] {
            running.removeOne(process);
            process->deleteLater();
        });
        return Run::Done;
    }
    const bool ok = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    if (!ok) {
        const QStringList said
            = QString::fromLocal8Bit(process->readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        *error = said.isEmpty() ? QStringLiteral("%1 ended with code %2").arg(program).arg(process->exitCode())
                                : said.last().trimmed();
    }
    delete process;
    return ok ? Run::Done : Run::Failed;
}

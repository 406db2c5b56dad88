#include "core/reminders/RemindCommand.h"

#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/common/StopRequest.h"
#include "core/data/TDM.h"
#include "core/mail/SmtpClient.h"
#include "core/reminders/UnattendedMessageBoxes.h"
#include "core/reminders/UnattendedRun.h"
#include "core/settings/FileSecretStore.h"
#include "core/settings/KeychainSecretStore.h"
#include "core/settings/SettingsPlace.h"
#include "core/settings/TIniParams.h"
#include "core/settings/UserSecretStore.h"

#include <QDir>
#include <QTextStream>

int RemindCommand::run(AppContext &context, const QString &workingFolder, QTextStream &out, QTextStream &err)
{
    UnattendedMessageBoxes boxes;
    context.setBoxes(boxes);
    const auto report = [&](int code) {
        for (const QString &text : boxes.texts())
            err << text << Qt::endl;
        return code;
    };
    TDM dm;
    const auto [user, password] = TDM::workgroupLogin(context.ini().workgroupKey());
    if (!dm.open(user, password, workingFolder)) {
        const QString why = dm.openError();
        out << QStringLiteral("Reminders: not started, the database could not be opened: %1")
                   .arg(why.isEmpty() ? QStringLiteral("no database in %1").arg(QDir::toNativeSeparators(workingFolder))
                                      : why)
            << Qt::endl;
        return report(NotStarted);
    }
    context.setDm(dm);
    const QString folder = context.ini().letterFolder().isEmpty()
                               ? workingFolder
                               : QDir(workingFolder).absoluteFilePath(context.ini().letterFolder());
    UnattendedRun run(context, dm.ADOConnection());
    const bool ok = run.run(folder);
    for (const QString &line : run.summary())
        out << line << Qt::endl;
    return report(ok ? AllWentOut : run.started() ? NotAllWentOut : NotStarted);
}

int RemindCommand::run(const QString &workingFolder, QTextStream &out, QTextStream &err)
{
    // A service manager's stop ends the run after the message in flight, logged.
    StopRequest::install();
    SystemClock clock;
    KeychainSecretStore keyring;
    FileSecretStore file(SettingsPlace::passwordFilePath());
    UserSecretStore secrets(keyring, file, file.path());
    SmtpClient smtp;
    TIniParams ini(secrets);
    ini.load();
    AppContext context;
    context.setClock(clock);
    context.setSecrets(secrets);
    context.setSmtp(smtp);
    context.setIni(ini);
    return run(context, workingFolder, out, err);
}

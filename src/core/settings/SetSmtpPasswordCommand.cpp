#include "core/settings/SetSmtpPasswordCommand.h"

#include "core/settings/FileSecretStore.h"
#include "core/settings/KeychainSecretStore.h"
#include "core/settings/SettingsPlace.h"
#include "core/settings/TIniParams.h"
#include "core/settings/UserSecretStore.h"

#include <QDir>
#include <QTextStream>

#include <termios.h>
#include <unistd.h>

namespace {

// Echo off while the password is typed on a terminal; back on however the read ends.
class NoEcho
{
public:
    NoEcho()
    {
        if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &m_saved) == 0) {
            termios quiet = m_saved;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            m_active = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        }
    }
    ~NoEcho()
    {
        if (m_active)
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
    }
    NoEcho(const NoEcho &) = delete;
    NoEcho &operator=(const NoEcho &) = delete;
    bool active() const { return m_active; }

private:
    termios m_saved{};
    bool m_active = false;
};

} // namespace

int SetSmtpPasswordCommand::run(const QString &iniPath, SecretStore &store, QTextStream &in, QTextStream &out,
                                QTextStream &err)
{
    QString password = in.readLine();
    // A line end typed or piped in is not part of the password.
    while (password.endsWith(QLatin1Char('\r')))
        password.chop(1);
    if (password.isEmpty()) {
        err << QStringLiteral("No password was given on standard input; nothing was changed.") << Qt::endl;
        return NoPassword;
    }
    TIniParams ini(store, iniPath);
    ini.load();
    // Whatever load() said about an unreadable old password is replaced now.
    ini.takeNotice();
    QString why;
    if (!ini.storePassword(password, &why)) {
        err << QStringLiteral("The SMTP password could not be stored: %1").arg(why) << Qt::endl;
        return NotStored;
    }
    if (!ini.save(&why)) {
        err << why << Qt::endl;
        return NotStored;
    }
    if (const auto *user = dynamic_cast<const UserSecretStore *>(&store)) {
        if (user->lastPlace() == UserSecretStore::Place::File)
            out << QStringLiteral("The SMTP password is kept in %1, readable by you alone (no keyring service "
                                  "answered: %2).")
                       .arg(QDir::toNativeSeparators(user->filePath()), user->keyringError())
                << Qt::endl;
        else
            out << QStringLiteral("The SMTP password is kept in the keyring.") << Qt::endl;
    } else {
        out << QStringLiteral("The SMTP password is remembered.") << Qt::endl;
    }
    return Stored;
}

int SetSmtpPasswordCommand::run()
{
    QTextStream in(stdin);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QString line;
    {
        const NoEcho quiet;
        if (quiet.active())
            err << QStringLiteral("SMTP password: ") << Qt::flush;
        line = in.readLine();
        if (quiet.active())
            err << Qt::endl;
    }
    KeychainSecretStore keyring;
    FileSecretStore file(SettingsPlace::passwordFilePath());
    UserSecretStore store(keyring, file, file.path());
    QTextStream given(&line);
    return run(SettingsPlace::iniPath(), store, given, out, err);
}

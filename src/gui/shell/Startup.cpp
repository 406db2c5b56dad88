#include "gui/shell/Startup.h"

#include "core/common/Clock.h"
#include "core/data/ChangeLog.h"
#include "core/data/TDM.h"
#include "core/documents/DocumentCopies.h"
#include "core/mail/SmtpClient.h"
#include "core/settings/FileSecretStore.h"
#include "core/settings/KeychainSecretStore.h"
#include "core/settings/SettingsPlace.h"
#include "core/settings/TIniParams.h"
#include "core/settings/UserSecretStore.h"
#include "core/shell/RightsTest.h"
#include "gui/common/DesktopMailClient.h"
#include "gui/common/QtDesktop.h"
#include "gui/common/QtFileDialogs.h"
#include "gui/common/QtMessageBoxes.h"
#include "gui/migrate/JetConversion.h"
#include "gui/reports/QtPrinting.h"
#include "gui/reports/ReportPreview.h"
#include "gui/shell/QtHelpViewer.h"
#include "gui/shell/TfrmSwitchboard.h"
#include "gui/shell/Windows.h"

#include <QApplication>
#include <QScreen>

// The program's own services, each made only when no stand-in was given.
// Declared in the order they may depend on each other: the members go in reverse.
struct Startup::Owned
{
    std::unique_ptr<QtMessageBoxes> boxes;
    std::unique_ptr<Clock> clock;
    std::unique_ptr<QtFileDialogs> files;
    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<SecretStore> keyring;
    std::unique_ptr<SecretStore> passwordFile;
    std::unique_ptr<SecretStore> secrets;
    std::unique_ptr<MailClient> mail;
    std::unique_ptr<SmtpClient> smtp;
    std::unique_ptr<TIniParams> ini;
    std::unique_ptr<HelpViewer> help;
    std::unique_ptr<TfrmSwitchboard> window;
    std::unique_ptr<Printing> printing;
    std::unique_ptr<TDM> dm;
    // The viewer's copies go when the program closes.
    std::unique_ptr<DocumentCopies> copies;
};

namespace {

// The stand-in when there is one, otherwise a new `Made` kept in `owned`.
template<class Made, class Service, class Kept, class... Args>
Service &standInOr(Service *standIn, std::unique_ptr<Kept> &owned, Args &&...args)
{
    if (standIn)
        return *standIn;
    owned = std::make_unique<Made>(std::forward<Args>(args)...);
    return *owned;
}

} // namespace

Startup::Startup(const QString &workingFolder) : Startup(workingFolder, StandIns()) {}

Startup::Startup(const QString &workingFolder, StandIns standIns)
    : m_folder(workingFolder), m_standIns(standIns), m_owned(std::make_unique<Owned>())
{
    // Needed at once: the rights test reports through it.
    m_context.setBoxes(standInOr<QtMessageBoxes>(m_standIns.boxes, m_owned->boxes));
}

Startup::~Startup()
{
    // The windows go first: they still use the data module and the services while closing.
    m_owned->window.reset();
    m_owned->printing.reset();
    m_owned->dm.reset();
    m_owned->help.reset();
}

TfrmSwitchboard *Startup::mainWindow() const
{
    return m_owned->window.get();
}

TDM *Startup::dataModule() const
{
    return m_owned->dm.get();
}

void Startup::makeServices()
{
    Owned &own = *m_owned;
    m_context.setClock(standInOr<SystemClock>(m_standIns.clock, own.clock));
    m_context.setDesktop(standInOr<QtDesktop>(m_standIns.desktop, own.desktop));
    own.copies = std::make_unique<DocumentCopies>();
    m_context.setCopies(*own.copies);
    if (m_standIns.secrets) {
        m_context.setSecrets(*m_standIns.secrets);
    } else {
        // The keyring, or the user's own file where no keyring service runs.
        own.keyring = std::make_unique<KeychainSecretStore>();
        own.passwordFile = std::make_unique<FileSecretStore>(SettingsPlace::passwordFilePath());
        own.secrets
            = std::make_unique<UserSecretStore>(*own.keyring, *own.passwordFile, SettingsPlace::passwordFilePath());
        m_context.setSecrets(*own.secrets);
    }
    m_context.setFiles(standInOr<QtFileDialogs>(m_standIns.files, own.files));
    m_context.setMail(standInOr<DesktopMailClient>(m_standIns.mail, own.mail, m_context.desktop()));
    m_context.setSmtp(standInOr<SmtpClient>(m_standIns.smtp, own.smtp));

    // Before the main window and the data module: the login is built from the settings.
    if (m_standIns.ini) {
        m_context.setIni(*m_standIns.ini);
    } else {
        own.ini = std::make_unique<TIniParams>(m_context.secrets());
        own.ini->load();
        m_context.setIni(*own.ini);
    }
    m_context.setHelp(standInOr<QtHelpViewer>(m_standIns.help, own.help, m_context.boxes(), m_context.desktop()));
}

Startup::Outcome Startup::prepare()
{
    if (!RightsTest::passes(m_folder)) {
        m_context.boxes().inform(RightsTest::Refusal);
        m_exitCode = 1;
        return Outcome::Refused;
    }

    // Only the name: a display name would be appended to every window's
    // caption ("Vantrel - version 3.0 — Vantrel").
    QApplication::setApplicationName(applicationTitle());

    makeServices();
    Owned &own = *m_owned;

    registerAllWindows();
    own.window = std::make_unique<TfrmSwitchboard>(m_context);
    // The program's own dialogs belong to the main window.
    if (own.boxes)
        own.boxes->setParent(own.window.get());
    if (own.files)
        own.files->setParent(own.window.get());
    m_context.setPrinting(standInOr<QtPrinting>(m_standIns.printing, own.printing, own.window.get(), m_context.files(),
                                                m_context.boxes()));

    own.dm = std::make_unique<TDM>();
    m_context.setDm(*own.dm);

    // The Windows version's files are converted first, when the user agrees.
    switch (JetConversion::offer(m_context, m_folder, own.window.get())) {
    case JetConversion::Outcome::Declined:
    case JetConversion::Outcome::Cancelled:
        m_exitCode = 0;
        return Outcome::NotOpen;
    case JetConversion::Outcome::Failed:
        m_exitCode = 1;
        return Outcome::OpenFailed;
    case JetConversion::Outcome::NothingToDo:
    case JetConversion::Outcome::Converted:
        break;
    }

    const auto [user, password] = TDM::workgroupLogin(m_context.ini().workgroupKey());
    if (!own.dm->open(user, password, m_folder)) {
        const QString why = own.dm->openError();
        if (why.isEmpty()) {
            m_exitCode = 0;
            return Outcome::NotOpen;
        }
        m_context.boxes().error(why);
        m_exitCode = 1;
        return Outcome::OpenFailed;
    }
    // Asked at each change: the Utilities window may change the name meanwhile.
    ChangeLog::setSource(
        own.dm->ADOConnection(), [this] { return m_context.ini().userFullName(); },
        [this] { return m_context.clock().now(); });
    m_exitCode = 0;
    return Outcome::Ready;
}

int Startup::run()
{
    if (prepare() != Outcome::Ready)
        return m_exitCode;
    TfrmSwitchboard *window = mainWindow();
    QObject::connect(window, &TfrmSwitchboard::terminateRequested, window, [] { QCoreApplication::exit(0); });
    // The run ends with the main window even while the help window is still open.
    QObject::connect(window, &TfrmSwitchboard::closed, window, [] { QCoreApplication::exit(0); });
    // Without a window manager "maximised" means nothing; the screen's size
    // as the starting geometry gives the same picture there.
    if (const QScreen *screen = window->screen())
        window->setGeometry(screen->availableGeometry());
    window->showMaximized();
    return QApplication::exec();
}

#include "gui/shell/Startup.h"

#include "core/common/Clock.h"
#include "core/data/TDM.h"
#include "core/settings/KeychainSecretStore.h"
#include "core/settings/TIniParams.h"
#include "core/shell/RightsTest.h"
#include "gui/common/QtDesktop.h"
#include "gui/common/QtFileDialogs.h"
#include "gui/common/QtMessageBoxes.h"
#include "gui/reports/QtPrinting.h"
#include "gui/reports/ReportPreview.h"
#include "gui/shell/TfrmSwitchboard.h"
#include "gui/shell/Windows.h"

#include <QApplication>
#include <QScreen>

Startup::Startup(const QString &workingFolder, AppContext services) : m_folder(workingFolder), m_context(services)
{
    if (!m_context.boxes) {
        m_boxes = std::make_unique<QtMessageBoxes>();
        m_context.boxes = m_boxes.get();
    }
}

Startup::~Startup()
{
    // The windows go first: they still use the data module while closing.
    m_window.reset();
    m_printing.reset();
    m_dm.reset();
}

Startup::Outcome Startup::prepare()
{
    if (!RightsTest::passes(m_folder)) {
        m_context.boxes->inform(RightsTest::Refusal);
        m_exitCode = 1;
        return Outcome::Refused;
    }

    // Only the name: a display name would be appended to every window's
    // caption ("Vantrel - version 3.0 — Vantrel").
    QApplication::setApplicationName(applicationTitle());

    if (!m_context.clock) {
        m_clock = std::make_unique<SystemClock>();
        m_context.clock = m_clock.get();
    }
    if (!m_context.desktop) {
        m_desktop = std::make_unique<QtDesktop>();
        m_context.desktop = m_desktop.get();
    }
    if (!m_context.secrets) {
        m_secrets = std::make_unique<KeychainSecretStore>();
        m_context.secrets = m_secrets.get();
    }
    auto files = std::make_unique<QtFileDialogs>();
    QtFileDialogs *ownFiles = files.get();
    if (!m_context.files) {
        m_files = std::move(files);
        m_context.files = m_files.get();
    }

    registerAllWindows();
    m_window = std::make_unique<TfrmSwitchboard>(m_context);
    if (m_boxes)
        m_boxes->setParent(m_window.get());
    if (m_files)
        ownFiles->setParent(m_window.get());
    if (!m_context.printing) {
        m_printing = std::make_unique<QtPrinting>(m_window.get(), m_context.files, m_context.boxes);
        m_context.printing = m_printing.get();
    }

    m_dm = std::make_unique<TDM>();
    m_context.dm = m_dm.get();

    const auto [user, password] = TDM::workgroupLogin(m_context.ini->workgroupKey());
    if (!m_dm->open(user, password, m_folder)) {
        const QString why = m_dm->openError();
        if (why.isEmpty()) {
            m_exitCode = 0;
            return Outcome::NotOpen;
        }
        m_context.boxes->error(why);
        m_exitCode = 1;
        return Outcome::OpenFailed;
    }
    m_exitCode = 0;
    return Outcome::Ready;
}

int Startup::run()
{
    if (prepare() != Outcome::Ready)
        return m_exitCode;
    QObject::connect(m_window.get(), &TfrmSwitchboard::terminateRequested, m_window.get(),
                     [] { QCoreApplication::exit(0); });
    // The run ends with the main window even while the help window is still open.
    QObject::connect(m_window.get(), &TfrmSwitchboard::closed, m_window.get(), [] { QCoreApplication::exit(0); });
    // Without a window manager "maximised" means nothing; the screen's size
    // as the starting geometry gives the same picture there.
    if (const QScreen *screen = m_window->screen())
        m_window->setGeometry(screen->availableGeometry());
    m_window->showMaximized();
    return QApplication::exec();
}

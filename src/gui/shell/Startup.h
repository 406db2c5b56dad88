#pragma once

#include "core/common/AppContext.h"
#include "core/reports/Printing.h"

#include <QDir>
#include <QString>

#include <memory>

class QtMessageBoxes;
class TfrmSwitchboard;

// The program entry, step by step: rights test, title, main window, data
// module, login. run() then shows the window and runs the event loop.
class Startup
{
public:
    enum class Outcome { Refused, NotOpen, OpenFailed, Ready };

    // Services already set in `services` are used as they are (tests); the
    // program's real ones stand in for the rest.
    explicit Startup(const QString &workingFolder = QDir::currentPath(), AppContext services = {});
    ~Startup();
    Startup(const Startup &) = delete;
    Startup &operator=(const Startup &) = delete;

    Outcome prepare();
    int exitCode() const { return m_exitCode; }
    // prepare(), then the event loop when the connection is open.
    int run();

    AppContext &context() { return m_context; }
    TfrmSwitchboard *mainWindow() const { return m_window.get(); }

    static QString applicationTitle() { return QStringLiteral("Vantrel"); }

private:
    QString m_folder;
    AppContext m_context;
    int m_exitCode = 0;

    std::unique_ptr<QtMessageBoxes> m_boxes;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<FileDialogs> m_files;
    std::unique_ptr<Desktop> m_desktop;
    std::unique_ptr<SecretStore> m_secrets;
    std::unique_ptr<TfrmSwitchboard> m_window;
    std::unique_ptr<Printing> m_printing;
    std::unique_ptr<TDM> m_dm;
};

#pragma once

#include "core/common/AppContext.h"

#include <QDir>
#include <QString>

#include <memory>

class TfrmSwitchboard;

// The program entry, step by step: rights test, title, the services and the
// settings, main window, data module, login. run() then shows the window and
// runs the event loop. Every service and shared object is made here and lives
// until the program ends.
class Startup
{
public:
    enum class Outcome { Refused, NotOpen, OpenFailed, Ready };

    // What a test puts in place of the program's own; each one left null is
    // made here. The settings given are used as they are, without loading.
    struct StandIns
    {
        MessageBoxes *boxes = nullptr;
        Clock *clock = nullptr;
        FileDialogs *files = nullptr;
        Desktop *desktop = nullptr;
        HelpViewer *help = nullptr;
        Printing *printing = nullptr;
        MailClient *mail = nullptr;
        SmtpClient *smtp = nullptr;
        SecretStore *secrets = nullptr;
        TIniParams *ini = nullptr;
    };

    explicit Startup(const QString &workingFolder = QDir::currentPath());
    Startup(const QString &workingFolder, StandIns standIns);
    ~Startup();
    Startup(const Startup &) = delete;
    Startup &operator=(const Startup &) = delete;

    Outcome prepare();
    int exitCode() const { return m_exitCode; }
    // prepare(), then the event loop when the connection is open.
    int run();

    AppContext &context() { return m_context; }
    TfrmSwitchboard *mainWindow() const;
    // Null until prepare() has come to the data module.
    TDM *dataModule() const;

    static QString applicationTitle() { return QStringLiteral("Vantrel"); }

private:
    struct Owned;

    void makeServices();

    QString m_folder;
    StandIns m_standIns;
    AppContext m_context;
    int m_exitCode = 0;
    std::unique_ptr<Owned> m_owned;
};

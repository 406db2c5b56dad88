#pragma once

#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/data/TDM.h"
#include "core/reports/CapturingPrinting.h"
#include "core/settings/MemorySecretStore.h"
#include "core/settings/TIniParams.h"
#include "gui/shell/Startup.h"

#include "EngineTest.h"
#include "Recorders.h"
#include "ScriptedMessageBoxes.h"
#include "WorkgroupDatabase.h"

#include <QApplication>
#include <QPointer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using Engine = TestDatabase::Engine;

// The recording services a shell test hands to the windows; the settings,
// the data module and the switchboard are the test's own.
struct ShellServices
{
    ScriptedMessageBoxes boxes;
    RecordingHelpViewer help;
    RecordingDesktop desktop;
    FixedClock clock;
    MemorySecretStore secrets;
    ScriptedFileDialogs files;
    RecordingMailClient mail;
    CapturingPrinting printing;

    AppContext context()
    {
        AppContext c;
        c.setBoxes(boxes);
        c.setHelp(help);
        c.setDesktop(desktop);
        c.setClock(clock);
        c.setSecrets(secrets);
        c.setFiles(files);
        c.setMail(mail);
        c.setPrinting(printing);
        return c;
    }
    Startup::StandIns standIns(TIniParams *ini)
    {
        Startup::StandIns s;
        s.boxes = &boxes;
        s.help = &help;
        s.desktop = &desktop;
        s.clock = &clock;
        s.secrets = &secrets;
        s.files = &files;
        s.mail = &mail;
        s.printing = &printing;
        s.ini = ini;
        return s;
    }
};

inline void fillEverySetting(TIniParams &ini)
{
    ini.setFirstName("Pat");
    ini.setLastName("Doe");
    ini.setEmail("pat@example.org");
    for (int i = 0; i < TIniParams::MessageCount; ++i)
        ini.setMessage(TIniParams::Message(i), QStringLiteral("Message %1").arg(i));
}

// A folder holding a real database of either engine whose login is built from
// the settings' workgroup key, as the program builds it.
class ShellDatabase
{
public:
    ShellDatabase(Engine engine, const QString &workgroupKey) : m_db(engine, workgroupKey)
    {
        m_ok = m_db.ok();
        if (engine == Engine::PostgreSQL) {
            // The rights test looks at medic.mdb even when the data is on the server.
            m_ok = m_ok && writeFile(m_db.path("medic.mdb"), {});
        }
    }

    bool ok() const { return m_ok; }
    QString folder() const { return m_db.folder(); }
    QString path(const QString &name) const { return m_db.path(name); }
    bool open(TDM &dm) const { return m_db.open(dm); }

private:
    WorkgroupDatabase m_db;
    bool m_ok = false;
};

// Works a modal window from the event loop: `step` is called with the active
// modal widget each few milliseconds until it returns false.
inline void driveModal(std::function<bool(QWidget *)> step)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(20);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step, ticks] {
        // Gives up after ten seconds so a test that went wrong still ends.
        if (++*ticks > 500) {
            timer->deleteLater();
            return;
        }
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (!step(modal)) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

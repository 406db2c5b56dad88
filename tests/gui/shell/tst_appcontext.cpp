#include "core/common/AppContext.h"
#include "core/common/Clock.h"
#include "core/common/Switchboard.h"
#include "core/data/TDM.h"
#include "core/mail/SmtpClient.h"
#include "core/reports/CapturingPrinting.h"
#include "core/settings/MemorySecretStore.h"
#include "core/settings/TIniParams.h"

#include "Recorders.h"
#include "ScriptedMessageBoxes.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

class NoSwitchboard final : public Switchboard
{
public:
    void press(Window) override {}
    QObject *instance(Window) const override { return nullptr; }
};

// One object of every kind the context holds, each installed under its own setter.
struct Everything
{
    QTemporaryDir dir;
    TDM dm;
    MemorySecretStore secrets;
    TIniParams ini{secrets, dir.filePath("medics.ini")};
    FixedClock clock;
    ScriptedMessageBoxes boxes;
    ScriptedFileDialogs files;
    RecordingDesktop desktop;
    RecordingHelpViewer help;
    CapturingPrinting printing;
    NoSwitchboard switchboard;
    RecordingMailClient mail;
    SmtpClient smtp;

    AppContext context()
    {
        AppContext c;
        c.setDm(dm);
        c.setIni(ini);
        c.setClock(clock);
        c.setBoxes(boxes);
        c.setFiles(files);
        c.setDesktop(desktop);
        c.setHelp(help);
        c.setPrinting(printing);
        c.setSwitchboard(switchboard);
        c.setMail(mail);
        c.setSmtp(smtp);
        c.setSecrets(secrets);
        return c;
    }
};

// The accessor of each service, and the object the fixture installed for it.
using Ask = std::function<const void *(const AppContext &)>;
using Installed = std::function<const void *(const Everything &)>;
struct Service
{
    const char *accessor;
    const char *name;
    Ask ask;
    Installed installed;
};

const QList<Service> &services()
{
    static const QList<Service> all{
        {"dm", "data module (TDM)", [](const AppContext &c) -> const void * { return &c.dm(); },
         [](const Everything &e) -> const void * {
             return &e.dm;
         }},
        {"ini", "settings (TIniParams)", [](const AppContext &c) -> const void * { return &c.ini(); },
         [](const Everything &e) -> const void * {
             return &e.ini;
         }},
        {"clock", "clock", [](const AppContext &c) -> const void * { return &c.clock(); },
         [](const Everything &e) -> const void * {
             return static_cast<const Clock *>(&e.clock);
         }},
        {"boxes", "message boxes", [](const AppContext &c) -> const void * { return &c.boxes(); },
         [](const Everything &e) -> const void * {
             return static_cast<const MessageBoxes *>(&e.boxes);
         }},
        {"files", "file dialogs", [](const AppContext &c) -> const void * { return &c.files(); },
         [](const Everything &e) -> const void * {
             return static_cast<const FileDialogs *>(&e.files);
         }},
        {"desktop", "desktop", [](const AppContext &c) -> const void * { return &c.desktop(); },
         [](const Everything &e) -> const void * {
             return static_cast<const Desktop *>(&e.desktop);
         }},
        {"help", "help viewer", [](const AppContext &c) -> const void * { return &c.help(); },
         [](const Everything &e) -> const void * {
             return static_cast<const HelpViewer *>(&e.help);
         }},
        {"printing", "printing", [](const AppContext &c) -> const void * { return &c.printing(); },
         [](const Everything &e) -> const void * {
             return static_cast<const Printing *>(&e.printing);
         }},
        {"switchboard", "switchboard", [](const AppContext &c) -> const void * { return &c.switchboard(); },
         [](const Everything &e) -> const void * {
             return static_cast<const Switchboard *>(&e.switchboard);
         }},
        {"mail", "mail client", [](const AppContext &c) -> const void * { return &c.mail(); },
         [](const Everything &e) -> const void * {
             return static_cast<const MailClient *>(&e.mail);
         }},
        {"smtp", "SMTP client", [](const AppContext &c) -> const void * { return &c.smtp(); },
         [](const Everything &e) -> const void * {
             return &e.smtp;
         }},
        {"secrets", "secret store", [](const AppContext &c) -> const void * { return &c.secrets(); },
         [](const Everything &e) -> const void * {
             return static_cast<const SecretStore *>(&e.secrets);
         }},
    };
    return all;
}

const char *const AskVariable = "VANTREL_TEST_ASK_MISSING";

} // namespace

// Each service comes back as installed, and one never installed ends the
// program with its name instead of handing out nothing.
class TestAppContext : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void returnsWhatWasInstalled_data();
    void returnsWhatWasInstalled();
    void missingServiceEndsTheProgramNamingIt_data();
    void missingServiceEndsTheProgramNamingIt();
};

void TestAppContext::initTestCase()
{
    // The child run of missingServiceEndsTheProgramNamingIt: ask, and never come back.
    const QByteArray accessor = qgetenv(AskVariable);
    if (accessor.isEmpty())
        return;
    const AppContext empty;
    for (const Service &service : services()) {
        if (accessor == service.accessor)
            service.ask(empty);
    }
    QFAIL("the missing service was handed out");
}

void TestAppContext::returnsWhatWasInstalled_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < services().size(); ++i)
        QTest::newRow(services().at(i).accessor) << i;
}

void TestAppContext::returnsWhatWasInstalled()
{
    QFETCH(int, index);
    Everything everything;
    const AppContext context = everything.context();
    const Service &service = services().at(index);
    QCOMPARE(service.ask(context), service.installed(everything));
}

void TestAppContext::missingServiceEndsTheProgramNamingIt_data()
{
    returnsWhatWasInstalled_data();
}

void TestAppContext::missingServiceEndsTheProgramNamingIt()
{
    QFETCH(int, index);
    const Service &service = services().at(index);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(AskVariable), QString::fromLatin1(service.accessor));
    child.setProcessEnvironment(environment);
    // initTestCase runs before the one function named.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("-nocrashhandler"), QStringLiteral("returnsWhatWasInstalled")});
    QVERIFY(child.waitForFinished(60000));
    // Aborted; under the sanitizers the abort may come back as an exit code.
    QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
    const QString output = QString::fromUtf8(child.readAllStandardError() + child.readAllStandardOutput());
    QVERIFY2(output.contains(
                 QStringLiteral("AppContext: %1 asked for but never installed").arg(QString::fromLatin1(service.name))),
             qPrintable(output));
}

QTEST_MAIN(TestAppContext)
#include "tst_appcontext.moc"

#include "gui/common/WindowHelp.h"
#include "gui/shell/HelpWindow.h"
#include "gui/shell/TAboutBox.h"
#include "gui/shell/TfrmSwitchboard.h"
#include "gui/shell/WindowRegistry.h"

#include "ShellFixture.h"

#include <QDialog>
#include <QFileInfo>
#include <QHelpEngineCore>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using Window = Switchboard::Window;

namespace {

// A child window that notes the keys it gets and may refuse to close.
class ProbeWindow : public QLabel
{
public:
    explicit ProbeWindow(const QString &text) : QLabel(text) { setFocusPolicy(Qt::StrongFocus); }
    QList<int> keys;
    bool refuseClose = false;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        keys << event->key();
        QLabel::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent *event) override
    {
        if (refuseClose)
            event->ignore();
    }
};

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

class TestSwitchboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void captionAndToolBar();
    void toolButtons_data();
    void toolButtons();

    void buttonOpensOneInstance();
    void closedWindowIsCreatedAfresh();
    void windowClosingItselfClearsItsReference();
    void unregisteredButtonOpensNothing();
    void modalWindowHoldsItsReferenceWhileShown();
    void mnemonicPressesTheButton();
    void sharedMnemonics_data();
    void sharedMnemonics();

    void f1RoutesToTheActiveChild_data();
    void f1RoutesToTheActiveChild();
    void f1FollowsTheModalDialog_data();
    void f1FollowsTheModalDialog();
    void f1IsNotConsumed();
    void f1InTheHelpWindowIsLeftToIt();
    void helpButtonShowsIntro();
    void aboutOpensANewBoxEachTime();

    void closeAnsweredNoKeepsEverything();
    void closeAnsweredYesSavesTheSettings();
    void closeWithUnwritableSettingsAsks_data();
    void closeWithUnwritableSettingsAsks();
    void closeStopsWhenAChildRefuses();
    void quitAsksTheCloseQuestion();

private:
    QToolButton *button(const char *name) const { return m_window->findChild<QToolButton *>(name); }
    void registerProbe(Window kind, int helpContext, bool modal = false);

    std::unique_ptr<ShellServices> m_services;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TIniParams> m_ini;
    std::unique_ptr<ShellDatabase> m_db;
    std::unique_ptr<TDM> m_dm;
    AppContext m_context;
    std::unique_ptr<TfrmSwitchboard> m_window;
    QMap<Window, int> m_created;
};

void TestSwitchboard::init()
{
    m_services = std::make_unique<ShellServices>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_ini = std::make_unique<TIniParams>(m_services->secrets, m_dir->filePath("medics.ini"));
    // The start-up sequence runs when the window is first shown: with every
    // setting filled in and no password it asks nothing.
    fillEverySetting(*m_ini);
    m_db = std::make_unique<ShellDatabase>(Engine::SQLite, m_ini->workgroupKey());
    QVERIFY(m_db->ok());
    m_dm = std::make_unique<TDM>();
    QVERIFY(m_db->open(*m_dm));
    m_context = m_services->context();
    m_context.setIni(*m_ini);
    m_context.setDm(*m_dm);
    m_created.clear();
    m_window = std::make_unique<TfrmSwitchboard>(m_context);
    // Wide enough that no tool button folds into the overflow menu.
    m_window->resize(1200, 700);
}

void TestSwitchboard::cleanup()
{
    m_window.reset();
    m_dm.reset();
    m_db.reset();
    for (Window kind :
         {Window::Medic, Window::Certs, Window::Sites, Window::Reports, Window::Reminders, Window::Utilities,
          Window::Export, Window::CEUClasses, Window::CEUCategories, Window::Compliance})
        WindowRegistry::unregisterWindow(kind);
    flushDeletes();
    QCOMPARE(m_services->boxes.pendingAnswers(), 0);
}

void TestSwitchboard::registerProbe(Window kind, int helpContext, bool modal)
{
    registerWindow(kind, {[this, kind, modal](AppContext &, QWidget *parent) -> QWidget * {
                              ++m_created[kind];
                              if (modal)
                                  return new QDialog(parent);
                              return new ProbeWindow(QStringLiteral("kind %1").arg(int(kind)));
                          },
                          helpContext, modal});
}

void TestSwitchboard::captionAndToolBar()
{
    QCOMPARE(m_window->windowTitle(), QString("Vantrel - version 3.0"));
    QCOMPARE(&m_context.switchboard(), static_cast<Switchboard *>(m_window.get()));
    auto *bar = m_window->findChild<QToolBar *>("ToolBar1");
    QVERIFY(bar);

    QStringList order;
    for (QAction *action : bar->actions())
        if (QWidget *w = bar->widgetForAction(action))
            order << w->objectName();
    QCOMPARE(order, QStringList({"ToolButton2", "ToolButton1", "ToolButton3", "ToolButton4", "tbtnCompliance",
                                 "tbtnReminders", "ToolButton6", "tbtnExport", "tbtnCEUClss", "tbtnCEUCats", "tbtnHelp",
                                 "ToolButton5", "ToolButton7", "ToolButQuit"}));
    QCOMPARE(m_window->findChild<QWidget *>("ToolButton7")->width(), 61);

    auto *start = m_window->findChild<QPushButton *>("Button1");
    QVERIFY(start);
    QCOMPARE(start->text(), QString("Start up"));
    QVERIFY(start->isHidden());
}

void TestSwitchboard::toolButtons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("shown");
    QTest::newRow("medics") << "ToolButton2"
                            << "&Medics" << true;
    QTest::newRow("certs") << "ToolButton1"
                           << "&Certs" << true;
    QTest::newRow("sites") << "ToolButton3"
                           << "&Sites" << true;
    QTest::newRow("reports") << "ToolButton4"
                             << "&Reports" << true;
    QTest::newRow("compliance") << "tbtnCompliance"
                                << "Compliance" << true;
    QTest::newRow("reminders") << "tbtnReminders"
                               << "Remin&ders" << true;
    QTest::newRow("utilities") << "ToolButton6"
                               << "Utilities" << true;
    QTest::newRow("export") << "tbtnExport"
                            << "Export" << true;
    QTest::newRow("ceus") << "tbtnCEUClss"
                          << "CEUs" << false;
    QTest::newRow("classes") << "tbtnCEUCats"
                             << "Class / Cat." << true;
    QTest::newRow("help") << "tbtnHelp"
                          << "Help" << true;
    QTest::newRow("about") << "ToolButton5"
                           << "About" << true;
    QTest::newRow("quit") << "ToolButQuit"
                          << "Quit" << true;
}

void TestSwitchboard::toolButtons()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(bool, shown);
    m_window->show();
    QToolButton *b = button(qPrintable(name));
    QVERIFY(b);
    QCOMPARE(b->text(), caption);
    QCOMPARE(b->height(), 36);
    QVERIFY(b->width() >= 63);
    // The whole caption fits: nothing is cut short.
    QVERIFY(b->width() >= b->fontMetrics().horizontalAdvance(QString(caption).remove('&')));
    QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QCOMPARE(b->isVisible(), shown);
    QCOMPARE(b->accessibleName(), QString(caption).remove('&'));
}

void TestSwitchboard::buttonOpensOneInstance()
{
    registerProbe(Window::Certs, 1200);
    registerProbe(Window::Sites, 1300);
    m_window->show();

    m_window->press(Window::Certs);
    QObject *certs = m_window->instance(Window::Certs);
    QVERIFY(certs);
    m_window->press(Window::Sites);
    QVERIFY(m_window->instance(Window::Sites));
    QCOMPARE(m_window->mdiArea()->currentSubWindow()->widget(),
             qobject_cast<QWidget *>(m_window->instance(Window::Sites)));

    QTest::mouseClick(button("ToolButton1"), Qt::LeftButton);
    QCOMPARE(m_created[Window::Certs], 1);
    QCOMPARE(m_window->instance(Window::Certs), certs);
    QCOMPARE(m_window->mdiArea()->subWindowList().size(), 2);
    QCOMPARE(m_window->mdiArea()->currentSubWindow()->widget(), qobject_cast<QWidget *>(certs));
}

void TestSwitchboard::closedWindowIsCreatedAfresh()
{
    registerProbe(Window::Reports, 1400);
    m_window->show();
    m_window->press(Window::Reports);
    QMdiSubWindow *sub = m_window->mdiArea()->currentSubWindow();
    QVERIFY(sub);
    QVERIFY(sub->testAttribute(Qt::WA_DeleteOnClose));
    sub->close();
    flushDeletes();
    QVERIFY(!m_window->instance(Window::Reports));
    QVERIFY(m_window->mdiArea()->subWindowList().isEmpty());

    m_window->press(Window::Reports);
    QCOMPARE(m_created[Window::Reports], 2);
    QVERIFY(m_window->instance(Window::Reports));
}

void TestSwitchboard::windowClosingItselfClearsItsReference()
{
    registerProbe(Window::Export, 1700);
    m_window->show();
    m_window->press(Window::Export);
    auto *probe = qobject_cast<QWidget *>(m_window->instance(Window::Export));
    QVERIFY(probe);
    probe->close();
    flushDeletes();
    QVERIFY(!m_window->instance(Window::Export));
    QVERIFY(m_window->mdiArea()->subWindowList().isEmpty());
}

void TestSwitchboard::unregisteredButtonOpensNothing()
{
    m_window->show();
    for (const char *name : {"ToolButton2", "ToolButton6", "tbtnCEUCats"})
        QTest::mouseClick(button(name), Qt::LeftButton);
    m_window->press(Window::CEUClasses);
    QVERIFY(m_window->mdiArea()->subWindowList().isEmpty());
    QVERIFY(m_services->boxes.shown().isEmpty());
    QVERIFY(!m_window->instance(Window::Medic));
}

void TestSwitchboard::modalWindowHoldsItsReferenceWhileShown()
{
    registerProbe(Window::CEUCategories, 0, true);
    m_window->show();
    QList<bool> heldWhileShown;
    for (int round = 0; round < 2; ++round) {
        driveModal([&](QWidget *modal) {
            heldWhileShown << (m_window->instance(Window::CEUCategories) == modal);
            // Pressing again while it is up must not make a second one.
            m_window->press(Window::CEUCategories);
            qobject_cast<QDialog *>(modal)->reject();
            return false;
        });
        QTest::mouseClick(button("tbtnCEUCats"), Qt::LeftButton);
        flushDeletes();
        QVERIFY(!m_window->instance(Window::CEUCategories));
    }
    QCOMPARE(heldWhileShown, QList<bool>({true, true}));
    QCOMPARE(m_created[Window::CEUCategories], 2);
    QVERIFY(m_window->mdiArea()->subWindowList().isEmpty());
}

void TestSwitchboard::mnemonicPressesTheButton()
{
    registerProbe(Window::Reminders, 1500);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTest::keyClick(m_window->windowHandle(), Qt::Key_D, Qt::AltModifier);
    // A mnemonic presses the button the way a click does, visibly, a moment later.
    QTRY_VERIFY(m_window->instance(Window::Reminders));
}

void TestSwitchboard::sharedMnemonics_data()
{
    QTest::addColumn<QString>("active");   // controls of the active child window
    QTest::addColumn<QString>("inactive"); // of another, inactive one ("": none)
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("expected"); // the control that answers, or a window kind
    QTest::newRow("child's button over the tool bar") << "&Close"
                                                      << "" << int(Qt::Key_C) << "&Close";
    QTest::newRow("child's label over the tool bar") << "label:&Sites"
                                                     << "" << int(Qt::Key_S) << "label:&Sites";
    QTest::newRow("tool bar over an inactive child") << "&Print"
                                                     << "&Close" << int(Qt::Key_C) << "certs";
    QTest::newRow("active child over an inactive one") << "&Close"
                                                       << "&Close" << int(Qt::Key_C) << "&Close";
}

void TestSwitchboard::sharedMnemonics()
{
    QFETCH(QString, active);
    QFETCH(QString, inactive);
    QFETCH(int, key);
    QFETCH(QString, expected);
    registerProbe(Window::Certs, 1200);
    registerProbe(Window::Sites, 1300);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));

    QMap<QString, int> clicks;
    QWidget *edit = nullptr;
    const auto child = [&](const QString &control) {
        auto *w = new QWidget;
        auto *layout = new QVBoxLayout(w);
        if (control.startsWith("label:")) {
            auto *label = new QLabel(control.mid(6), w);
            edit = new QLineEdit(w);
            label->setBuddy(edit);
            layout->addWidget(label);
            layout->addWidget(edit);
        } else {
            auto *button = new QPushButton(control, w);
            connect(button, &QPushButton::clicked, w, [&clicks, control] { clicks[control]++; });
            layout->addWidget(button);
        }
        return w;
    };
    if (!inactive.isEmpty())
        m_window->addChildWindow(child(inactive + " "), 0);
    QMdiSubWindow *activeSub = m_window->addChildWindow(child(active), 0);
    QCOMPARE(m_window->mdiArea()->activeSubWindow(), activeSub);

    // The same answer every time, not a focus moving between the two.
    for (int round = 0; round < 2; ++round) {
        QTest::keyClick(m_window->windowHandle(), Qt::Key(key), Qt::AltModifier);
        QTest::qWait(200);
        if (expected == "certs")
            QVERIFY(m_window->instance(Window::Certs));
        m_window->mdiArea()->setActiveSubWindow(activeSub);
    }
    if (expected == "certs") {
        QCOMPARE(clicks, (QMap<QString, int>{}));
    } else if (expected.startsWith("label:")) {
        QCOMPARE(QApplication::focusWidget(), edit);
        QVERIFY(!m_window->instance(Window::Sites));
    } else {
        QTRY_COMPARE(clicks, (QMap<QString, int>{{expected, 2}}));
        QVERIFY(!m_window->instance(Window::Certs));
    }
}

void TestSwitchboard::f1RoutesToTheActiveChild_data()
{
    QTest::addColumn<int>("childContext"); // -1: no child window
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QList<int>>("contexts");
    QTest::addColumn<QStringList>("topics");
    QTest::newRow("no child") << -1 << int(Qt::NoModifier) << QList<int>{} << QStringList{"intro.htm"};
    QTest::newRow("medic window") << 1000 << int(Qt::NoModifier) << QList<int>{1000} << QStringList{};
    QTest::newRow("with shift") << 1600 << int(Qt::ShiftModifier) << QList<int>{1600} << QStringList{};
    QTest::newRow("with ctrl, no child") << -1 << int(Qt::ControlModifier) << QList<int>{} << QStringList{"intro.htm"};
    QTest::newRow("context 0") << 0 << int(Qt::NoModifier) << QList<int>{} << QStringList{};
}

void TestSwitchboard::f1RoutesToTheActiveChild()
{
    QFETCH(int, childContext);
    QFETCH(int, modifiers);
    QFETCH(QList<int>, contexts);
    QFETCH(QStringList, topics);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    if (childContext >= 0)
        m_window->addChildWindow(new ProbeWindow("child"), childContext);

    QTest::keyClick(m_window->windowHandle(), Qt::Key_F1, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(m_services->help.contexts, contexts);
    QCOMPARE(m_services->help.topics, topics);

    QTest::keyClick(m_window->windowHandle(), Qt::Key_F2);
    QCOMPARE(m_services->help.contexts.size() + m_services->help.topics.size(), contexts.size() + topics.size());
}

void TestSwitchboard::f1FollowsTheModalDialog_data()
{
    QTest::addColumn<int>("dialogContext"); // -1: the dialog names none
    QTest::addColumn<QList<int>>("contexts");
    QTest::newRow("certification editor") << 1100 << QList<int>{1100};
    QTest::newRow("add-new types dialog") << 1200 << QList<int>{1200};
    QTest::newRow("dialog without a topic") << -1 << QList<int>{};
}

void TestSwitchboard::f1FollowsTheModalDialog()
{
    QFETCH(int, dialogContext);
    QFETCH(QList<int>, contexts);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // The medic window behind the dialog is not what F1 is about.
    m_window->addChildWindow(new ProbeWindow("medic"), 1000);
    QDialog dialog(m_window.get());
    if (dialogContext >= 0)
        WindowHelp::setContext(&dialog, dialogContext);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(dialog.windowHandle(), Qt::Key_F1);
    QCOMPARE(m_services->help.contexts, contexts);
    QVERIFY(m_services->help.topics.isEmpty());
}

void TestSwitchboard::f1IsNotConsumed()
{
    registerProbe(Window::Medic, 1000);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_window->press(Window::Medic);
    auto *probe = dynamic_cast<ProbeWindow *>(m_window->instance(Window::Medic));
    QVERIFY(probe);
    probe->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(probe));

    QTest::keyClick(m_window->windowHandle(), Qt::Key_F1);
    QCOMPARE(probe->keys, QList<int>{Qt::Key_F1});
    QCOMPARE(m_services->help.contexts, QList<int>{1000});
}

void TestSwitchboard::f1InTheHelpWindowIsLeftToIt()
{
    registerProbe(Window::Medic, 1000);
    m_window->show();
    m_window->press(Window::Medic);
    QHelpEngineCore engine(m_dir->filePath("help.qhc"));
    HelpWindow help(engine, m_services->desktop);
    help.show();
    help.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&help));
    QTest::keyClick(help.windowHandle(), Qt::Key_F1);
    QVERIFY(m_services->help.contexts.isEmpty());
    QVERIFY(m_services->help.topics.isEmpty());

    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTest::keyClick(m_window->windowHandle(), Qt::Key_F1);
    QCOMPARE(m_services->help.contexts, QList<int>{1000});
}

void TestSwitchboard::helpButtonShowsIntro()
{
    registerProbe(Window::Sites, 1300);
    m_window->show();
    m_window->press(Window::Sites);
    QTest::mouseClick(button("tbtnHelp"), Qt::LeftButton);
    QCOMPARE(m_services->help.topics, QStringList{"intro.htm"});
    QVERIFY(m_services->help.contexts.isEmpty());
}

void TestSwitchboard::aboutOpensANewBoxEachTime()
{
    m_window->show();
    QList<TAboutBox *> boxes;
    for (int round = 0; round < 2; ++round) {
        driveModal([&](QWidget *modal) {
            auto *box = qobject_cast<TAboutBox *>(modal);
            if (!box)
                return true;
            boxes << box;
            QTest::mouseClick(box->findChild<QPushButton *>("OKButton"), Qt::LeftButton);
            return false;
        });
        QTest::mouseClick(button("ToolButton5"), Qt::LeftButton);
        flushDeletes();
        QVERIFY(m_window->findChildren<TAboutBox *>().isEmpty());
    }
    QCOMPARE(boxes.size(), 2);
}

void TestSwitchboard::closeAnsweredNoKeepsEverything()
{
    registerProbe(Window::Certs, 1200);
    m_window->show();
    m_window->press(Window::Certs);
    m_ini->setFirstName("Changed");
    m_services->boxes.answerNo();
    QVERIFY(!m_window->close());
    QCOMPARE(m_services->boxes.texts(), QStringList{"Close application ?"});
    QVERIFY(m_window->isVisible());
    QVERIFY(m_window->instance(Window::Certs));
    QVERIFY(!QFileInfo::exists(m_ini->path()));
}

void TestSwitchboard::closeAnsweredYesSavesTheSettings()
{
    m_window->show();
    m_ini->setFirstName("Saved");
    m_services->boxes.answerYes();
    QVERIFY(m_window->close());
    QCOMPARE(m_services->boxes.texts(), QStringList{"Close application ?"});
    TIniParams reread(m_services->secrets, m_ini->path());
    reread.load();
    QCOMPARE(reread.firstName(), QString("Saved"));
}

void TestSwitchboard::closeWithUnwritableSettingsAsks_data()
{
    QTest::addColumn<bool>("readOnlyFile");
    QTest::addColumn<bool>("closeAnyway");
    QTest::newRow("read-only file, close") << true << true;
    QTest::newRow("read-only file, stay") << true << false;
    QTest::newRow("folder in the way, close") << false << true;
    QTest::newRow("folder in the way, stay") << false << false;
}

void TestSwitchboard::closeWithUnwritableSettingsAsks()
{
    QFETCH(bool, readOnlyFile);
    QFETCH(bool, closeAnyway);
    // Both refuse root as well: the settings refuse a file nobody may write,
    // and nobody writes a file where a folder is.
    const QString path = m_dir->filePath("unwritable.ini");
    const QByteArray before("[User]\r\nFirstName=Old\r\n");
    if (readOnlyFile) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(before) == before.size());
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    } else {
        QVERIFY(QDir(m_dir->path()).mkdir("unwritable.ini"));
    }
    TIniParams unwritable(m_services->secrets, path);
    unwritable.load();
    unwritable.setFirstName("New");
    m_context.setIni(unwritable);
    const auto restore = qScopeGuard([this] { m_context.setIni(*m_ini); });
    m_window->show();
    QSignalSpy closed(m_window.get(), &TfrmSwitchboard::closed);

    m_services->boxes.answerYes();
    closeAnyway ? m_services->boxes.answerYes() : m_services->boxes.answerNo();
    QCOMPARE(m_window->close(), closeAnyway);
    QCOMPARE(m_services->boxes.texts(),
             (QStringList{"Close application ?", "Unable to write to " + path, "Close without saving the settings?"}));
    QCOMPARE(m_services->boxes.shown().at(1).kind, ScriptedMessageBoxes::Kind::Error);
    QCOMPARE(m_services->boxes.shown().at(2).kind, ScriptedMessageBoxes::Kind::Confirm);
    QCOMPARE(m_window->isVisible(), !closeAnyway);
    QCOMPARE(closed.size(), closeAnyway ? 1 : 0);
    if (readOnlyFile) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }
}

void TestSwitchboard::closeStopsWhenAChildRefuses()
{
    registerProbe(Window::Medic, 1000);
    m_window->show();
    m_window->press(Window::Medic);
    auto *probe = dynamic_cast<ProbeWindow *>(m_window->instance(Window::Medic));
    probe->refuseClose = true;
    m_services->boxes.answerYes();
    QVERIFY(!m_window->close());
    QVERIFY(m_window->isVisible());
    QVERIFY(m_window->instance(Window::Medic));
    QVERIFY(!QFileInfo::exists(m_ini->path()));
    probe->refuseClose = false;
}

void TestSwitchboard::quitAsksTheCloseQuestion()
{
    m_window->show();
    m_services->boxes.answerNo();
    QTest::mouseClick(button("ToolButQuit"), Qt::LeftButton);
    QCOMPARE(m_services->boxes.texts(), QStringList{"Close application ?"});
    QVERIFY(m_window->isVisible());
}

QTEST_MAIN(TestSwitchboard)
#include "tst_switchboard.moc"

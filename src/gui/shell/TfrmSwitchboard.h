#pragma once

#include "core/common/Switchboard.h"
#include "core/shell/WVerInfo.h"

#include <QMainWindow>
#include <QPointer>

#include <map>

class ApplicationEvents;
class QFrame;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;
class QToolBar;
class QToolButton;
class AppContext;

// The main window: the work area that holds every ordinary window, and the
// tool bar that is the program's only menu.
class TfrmSwitchboard : public QMainWindow, public Switchboard
{
    Q_OBJECT
public:
    // The context's services and shared objects are all in place before the
    // window is shown; the window itself becomes the context's switchboard.
    explicit TfrmSwitchboard(AppContext &context, QWidget *parent = nullptr);
    ~TfrmSwitchboard() override;

    void press(Window kind) override;
    QObject *instance(Window kind) const override;

    // Puts a window that no tool button opens (the e-mail window) into the
    // work area; F1 there shows helpContext, nothing when it is 0.
    QMdiSubWindow *addChildWindow(QWidget *widget, int helpContext = 0);

    const WVerInfo &verInfo() const { return m_verInfo; }
    QMdiArea *mdiArea() const { return m_mdiArea; }
    // True once the start-up sequence has ended the program.
    bool isTerminated() const { return m_terminated; }

Q_SIGNALS:
    // The start-up sequence refused to go on (password not given).
    void terminateRequested();
    // The close question was answered Yes and the settings are saved.
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildUi();
    QToolButton *addButton(const QString &name, const QString &caption, const QString &icon);
    void Button1Click();
    void ApplicationEvents1ShortCut(int key);
    void ToolButton5Click();
    void tbtnHelpClick();
    void openWindow(Window kind);
    void terminate();

    AppContext &m_context;
    WVerInfo m_verInfo;
    std::map<Window, QPointer<QWidget>> m_instances;
    std::map<Window, QToolButton *> m_buttons;
    bool m_startPosted = false;
    bool m_startedUp = false;
    bool m_terminated = false;

    QMdiArea *m_mdiArea = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QToolButton *ToolButton2 = nullptr;
    QToolButton *ToolButton1 = nullptr;
    QToolButton *ToolButton3 = nullptr;
    QToolButton *ToolButton4 = nullptr;
    QToolButton *tbtnCompliance = nullptr;
    QToolButton *tbtnReminders = nullptr;
    QToolButton *ToolButton6 = nullptr;
    QToolButton *tbtnExport = nullptr;
    QToolButton *tbtnCEUClss = nullptr;
    QToolButton *tbtnCEUCats = nullptr;
    QToolButton *tbtnHelp = nullptr;
    QToolButton *ToolButton5 = nullptr;
    QFrame *ToolButton7 = nullptr;
    QToolButton *ToolButQuit = nullptr;
    QPushButton *Button1 = nullptr;
    ApplicationEvents *ApplicationEvents1 = nullptr;
};

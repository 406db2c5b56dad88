#include "gui/shell/TfrmSwitchboard.h"

#include "core/common/AppContext.h"
#include "core/common/HelpViewer.h"
#include "core/common/MessageBoxes.h"
#include "core/data/TDM.h"
#include "core/settings/TIniParams.h"
#include "gui/common/AccessibleRoles.h"
#include "gui/common/WindowHelp.h"
#include "gui/shell/ApplicationEvents.h"
#include "gui/shell/HelpWindow.h"
#include "gui/shell/MnemonicRouter.h"
#include "gui/shell/TAboutBox.h"
#include "gui/shell/TPasswordDlg.h"
#include "gui/shell/WindowRegistry.h"

#include <QApplication>
#include <QChildEvent>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFrame>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {
const char *const HelpContextProperty = "helpContext";

// A frame in the work area that goes when its window goes, also when the
// window closes or deletes itself rather than the frame.
class ChildFrame final : public QMdiSubWindow
{
public:
    explicit ChildFrame(QWidget *content)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setWidget(content);
        m_content = content;
    }

protected:
    void childEvent(QChildEvent *event) override
    {
        QMdiSubWindow::childEvent(event);
        if (event->removed() && event->child() == m_content && !isHidden())
            close();
    }

private:
    const QObject *m_content = nullptr;
};

QIcon toolIcon(const QString &name)
{
    QIcon icon;
    for (const char *size : {"16", "32"}) {
        const QString path = QStringLiteral(":/icons/%1%2.png").arg(name, QLatin1String(size));
        if (QFile::exists(path))
            icon.addFile(path);
    }
    return icon;
}
} // namespace

TfrmSwitchboard::TfrmSwitchboard(AppContext &context, QWidget *parent) : QMainWindow(parent), m_context(context)
{
    AccessibleRoles::install();
    setObjectName(QStringLiteral("frmSwitchboard"));
    m_context.setSwitchboard(*this);
    setWindowTitle(QStringLiteral("Vantrel") + QStringLiteral(" - version ") + m_verInfo.shortVersion());
    buildUi();
    move(0, 0);
}

TfrmSwitchboard::~TfrmSwitchboard()
{
    // Child windows may still reach the shared objects while they go.
    delete m_mdiArea;
    m_mdiArea = nullptr;
}

void TfrmSwitchboard::buildUi()
{
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    m_mdiArea->setAccessibleName(QStringLiteral("Work area"));
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdiArea);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setAccessibleName(QStringLiteral("Tool bar"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->toggleViewAction()->setVisible(false);
    ToolBar1->setIconSize(QSize(16, 16));
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    ToolButton2 = addButton(QStringLiteral("ToolButton2"), QStringLiteral("&Medics"), QStringLiteral("medics"));
    ToolButton1 = addButton(QStringLiteral("ToolButton1"), QStringLiteral("&Certs"), QStringLiteral("certs"));
    ToolButton3 = addButton(QStringLiteral("ToolButton3"), QStringLiteral("&Sites"), QStringLiteral("sites"));
    ToolButton4 = addButton(QStringLiteral("ToolButton4"), QStringLiteral("&Reports"), QStringLiteral("reports"));
    tbtnCompliance
        = addButton(QStringLiteral("tbtnCompliance"), QStringLiteral("Compliance"), QStringLiteral("reports"));
    tbtnReminders
        = addButton(QStringLiteral("tbtnReminders"), QStringLiteral("Remin&ders"), QStringLiteral("reminders"));
    ToolButton6 = addButton(QStringLiteral("ToolButton6"), QStringLiteral("Utilities"), QStringLiteral("utilities"));
    tbtnExport = addButton(QStringLiteral("tbtnExport"), QStringLiteral("Export"), QStringLiteral("export"));
    tbtnCEUClss = addButton(QStringLiteral("tbtnCEUClss"), QStringLiteral("CEUs"), QStringLiteral("ceus"));
    tbtnCEUCats = addButton(QStringLiteral("tbtnCEUCats"), QStringLiteral("Class / Cat."), QStringLiteral("classes"));
    tbtnHelp = addButton(QStringLiteral("tbtnHelp"), QStringLiteral("Help"), QStringLiteral("help"));
    ToolButton5 = addButton(QStringLiteral("ToolButton5"), QStringLiteral("About"), QStringLiteral("about"));

    ToolButton7 = new QFrame(ToolBar1);
    ToolButton7->setObjectName(QStringLiteral("ToolButton7"));
    // A screen reader hears a separator by its role (see AccessibleRoles), not a window named so.
    ToolButton7->setFrameShape(QFrame::VLine);
    ToolButton7->setFrameShadow(QFrame::Sunken);
    ToolButton7->setFixedSize(61, 36);
    ToolBar1->addWidget(ToolButton7);

    ToolButQuit = addButton(QStringLiteral("ToolButQuit"), QStringLiteral("Quit"), QStringLiteral("quit"));

    for (const auto *action : ToolBar1->actions()) {
        if (ToolBar1->widgetForAction(const_cast<QAction *>(action)) == tbtnCEUClss)
            const_cast<QAction *>(action)->setVisible(false);
    }

    m_buttons = {{Window::Medic, ToolButton2},         {Window::Certs, ToolButton1},
                 {Window::Sites, ToolButton3},         {Window::Reports, ToolButton4},
                 {Window::Reminders, tbtnReminders},   {Window::Utilities, ToolButton6},
                 {Window::Export, tbtnExport},         {Window::CEUClasses, tbtnCEUClss},
                 {Window::CEUCategories, tbtnCEUCats}, {Window::Compliance, tbtnCompliance}};
    for (const auto &[kind, button] : m_buttons) {
        const Window k = kind;
        connect(button, &QToolButton::clicked, this, [this, k] { openWindow(k); });
    }
    connect(tbtnHelp, &QToolButton::clicked, this, &TfrmSwitchboard::tbtnHelpClick);
    // The inner window goes through its own close rules, questions included.
    auto *closeInner = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4), this);
    connect(closeInner, &QShortcut::activated, this, [this] {
        if (QMdiSubWindow *active = m_mdiArea->activeSubWindow())
            active->close();
    });
    connect(ToolButton5, &QToolButton::clicked, this, &TfrmSwitchboard::ToolButton5Click);
    connect(ToolButQuit, &QToolButton::clicked, this, &QWidget::close);

    // Carries the start-up sequence; clicked from the event loop once shown.
    Button1 = new QPushButton(QStringLiteral("Start up"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAccessibleName(QStringLiteral("Start up"));
    Button1->hide();
    connect(Button1, &QPushButton::clicked, this, &TfrmSwitchboard::Button1Click);

    new MnemonicRouter(this, m_mdiArea, ToolBar1);

    ApplicationEvents1 = new ApplicationEvents(this);
    ApplicationEvents1->setObjectName(QStringLiteral("ApplicationEvents1"));
    connect(ApplicationEvents1, &ApplicationEvents::shortCut, this,
            [this](int key, Qt::KeyboardModifiers) { ApplicationEvents1ShortCut(key); });
}

QToolButton *TfrmSwitchboard::addButton(const QString &name, const QString &caption, const QString &icon)
{
    auto *button = new QToolButton(ToolBar1);
    button->setObjectName(name);
    button->setText(caption);
    button->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
    button->setIcon(toolIcon(icon));
    button->setIconSize(QSize(16, 16));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    // 63 pixels held the captions in the old 8-point font; today's fonts are
    // wider, so a caption that would be cut short widens its button instead.
    button->ensurePolished();
    const int captionWidth = button->fontMetrics().horizontalAdvance(QString(caption).remove(QLatin1Char('&')));
    button->setFixedSize(std::max({63, captionWidth + 16, button->sizeHint().width()}), 36);
    ToolBar1->addWidget(button);
    return button;
}

void TfrmSwitchboard::press(Window kind)
{
    const auto it = m_buttons.find(kind);
    if (it != m_buttons.end())
        it->second->click();
}

QObject *TfrmSwitchboard::instance(Window kind) const
{
    const auto it = m_instances.find(kind);
    return it == m_instances.end() ? nullptr : it->second.data();
}

void TfrmSwitchboard::openWindow(Window kind)
{
    if (QWidget *open = m_instances[kind]) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(open->parentWidget())) {
            if (sub->isMinimized())
                sub->showNormal();
            m_mdiArea->setActiveSubWindow(sub);
        } else {
            open->raise();
            open->activateWindow();
        }
        open->setFocus();
        return;
    }
    const WindowEntry *entry = WindowRegistry::find(kind);
    if (!entry)
        return;
    if (entry->modal) {
        QWidget *widget = entry->create(m_context, this);
        if (!widget)
            return;
        QPointer<QWidget> guard(widget);
        m_instances[kind] = widget;
        if (auto *dialog = qobject_cast<QDialog *>(widget)) {
            dialog->exec();
            delete guard.data();
        } else {
            widget->setAttribute(Qt::WA_DeleteOnClose);
            widget->setWindowFlag(Qt::Window);
            widget->setWindowModality(Qt::ApplicationModal);
            widget->show();
        }
        return;
    }
    QWidget *widget = entry->create(m_context, nullptr);
    if (!widget)
        return;
    m_instances[kind] = widget;
    addChildWindow(widget, entry->helpContext);
}

QMdiSubWindow *TfrmSwitchboard::addChildWindow(QWidget *widget, int helpContext)
{
    widget->setAttribute(Qt::WA_DeleteOnClose);
    auto *sub = new ChildFrame(widget);
    sub->setProperty(HelpContextProperty, helpContext);
    m_mdiArea->addSubWindow(sub);
    widget->show();
    sub->show();
    m_mdiArea->setActiveSubWindow(sub);
    widget->setFocus();
    return sub;
}

void TfrmSwitchboard::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_startPosted)
        return;
    m_startPosted = true;
    QMetaObject::invokeMethod(Button1, &QPushButton::click, Qt::QueuedConnection);
}

void TfrmSwitchboard::Button1Click()
{
    if (m_startedUp)
        return;
    m_startedUp = true;

    if (m_context.dm().isPasswordSet()) {
        TPasswordDlg dialog(m_context.dm().ADOConnection(), m_context.boxes(), this);
        if (dialog.exec() != QDialog::Accepted) {
            terminate();
            return;
        }
    }

    QStringList upgradeNotices;
    const QStringList failures = m_context.dm().upgrade(&upgradeNotices);
    if (!failures.isEmpty())
        m_context.boxes().error(failures.join(QStringLiteral("\r\n")));
    if (!upgradeNotices.isEmpty())
        m_context.boxes().inform(upgradeNotices.join(QStringLiteral("\r\n")));

    press(Window::Medic);

    const QString notice = m_context.ini().takeNotice();
    if (!notice.isEmpty())
        m_context.boxes().inform(notice);

    QString missing;
    if (!m_context.ini().checkParams(missing)) {
        const QString breakLfCr = QStringLiteral("\n\r");
        if (m_context.boxes().confirm(QStringLiteral("The following parameters have not been set yet.") + breakLfCr
                                      + missing + breakLfCr + QStringLiteral("Would you like to set them now?")))
            press(Window::Utilities);
    }
}

void TfrmSwitchboard::terminate()
{
    m_terminated = true;
    Q_EMIT terminateRequested();
}

void TfrmSwitchboard::closeEvent(QCloseEvent *event)
{
    if (!m_context.boxes().confirm(QStringLiteral("Close application ?"))) {
        event->ignore();
        return;
    }
    // The child windows get their own close handling (unsaved edits) first.
    m_mdiArea->closeAllSubWindows();
    if (!m_mdiArea->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    QString error;
    if (!m_context.ini().save(&error)) {
        m_context.boxes().error(error);
        // A settings file that can never be written must not keep the program open.
        if (!m_context.boxes().confirm(QStringLiteral("Close without saving the settings?"))) {
            event->ignore();
            return;
        }
    }
    event->accept();
    Q_EMIT closed();
}

void TfrmSwitchboard::ApplicationEvents1ShortCut(int key)
{
    if (key != Qt::Key_F1)
        return;
    // In the help window itself F1 would only throw the reader off the page.
    if (qobject_cast<HelpWindow *>(QApplication::activeWindow()))
        return;
    // A modal dialog is where the user is, whatever child window lies behind it.
    if (QWidget *modal = QApplication::activeModalWidget()) {
        if (const int context = WindowHelp::contextOf(modal))
            m_context.help().showContext(context);
        return;
    }
    if (QMdiSubWindow *child = m_mdiArea->currentSubWindow()) {
        const int context = child->property(HelpContextProperty).toInt();
        if (context != 0)
            m_context.help().showContext(context);
        return;
    }
    m_context.help().showTopic(QStringLiteral("intro.htm"));
}

void TfrmSwitchboard::tbtnHelpClick()
{
    m_context.help().showTopic(QStringLiteral("intro.htm"));
}

void TfrmSwitchboard::ToolButton5Click()
{
    TAboutBox box(m_context, m_verInfo, this);
    box.exec();
}

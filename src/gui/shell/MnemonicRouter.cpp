#include "gui/shell/MnemonicRouter.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QShortcutEvent>
#include <QToolBar>

namespace {

QList<QWidget *> contenders(QWidget *root, const QKeySequence &key)
{
    QList<QWidget *> found;
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>())
        if (button->isVisible() && button->isEnabled() && button->shortcut() == key)
            found << button;
    for (QLabel *label : root->findChildren<QLabel *>())
        if (label->buddy() && label->isVisible() && label->buddy()->isEnabled()
            && QKeySequence::mnemonic(label->text()) == key)
            found << label;
    return found;
}

} // namespace

MnemonicRouter::MnemonicRouter(QWidget *mainWindow, QMdiArea *mdiArea, QToolBar *toolBar)
    : QObject(mainWindow), m_mainWindow(mainWindow), m_mdiArea(mdiArea), m_toolBar(toolBar)
{
    QCoreApplication::instance()->installEventFilter(this);
}

MnemonicRouter::~MnemonicRouter()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

QWidget *MnemonicRouter::target(const QKeySequence &key) const
{
    if (QMdiSubWindow *active = m_mdiArea->activeSubWindow()) {
        const QList<QWidget *> own = contenders(active, key);
        if (own.size() > 1)
            return nullptr;
        if (own.size() == 1)
            return own.first();
    }
    const QList<QWidget *> tools = contenders(m_toolBar, key);
    return tools.size() == 1 ? tools.first() : nullptr;
}

bool MnemonicRouter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Shortcut || !watched->isWidgetType())
        return false;
    const auto *shortcut = static_cast<QShortcutEvent *>(event);
    if (!shortcut->isAmbiguous() || static_cast<QWidget *>(watched)->window() != m_mainWindow)
        return false;
    QWidget *chosen = target(shortcut->key());
    if (!chosen)
        return false;
    if (auto *label = qobject_cast<QLabel *>(chosen)) {
        label->buddy()->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    auto *button = static_cast<QAbstractButton *>(chosen);
    if (!m_toolBar->isAncestorOf(button) && button->focusPolicy() != Qt::NoFocus)
        button->setFocus(Qt::ShortcutFocusReason);
    button->animateClick();
    return true;
}

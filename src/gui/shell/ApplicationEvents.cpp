#include "gui/shell/ApplicationEvents.h"

#include <QCoreApplication>
#include <QKeyEvent>

ApplicationEvents::ApplicationEvents(QObject *parent) : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

ApplicationEvents::~ApplicationEvents()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool ApplicationEvents::eventFilter(QObject *watched, QEvent *event)
{
    // A key press reaches its window first and then propagates through the
    // widgets; looking at the window's copy sees each press exactly once.
    if (event->type() == QEvent::KeyPress && watched->isWindowType()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        Q_EMIT shortCut(key->key(), key->modifiers());
    }
    return false;
}

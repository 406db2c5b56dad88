#include "gui/common/AccessibleRoles.h"

#include <QAccessibleWidget>
#include <QFrame>

namespace AccessibleRoles {

namespace {

QAccessibleInterface *roleFor(const QString &className, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    // Only the widget's own class: a subclass that Qt knows keeps Qt's interface.
    if (className != QLatin1String(widget->metaObject()->className()))
        return nullptr;
    // A top level built on a plain QWidget (through classes of ours only, as a record window in its add-new dialog).
    const QMetaObject *qtClass = widget->metaObject();
    while (qtClass && !QByteArrayView(qtClass->className()).startsWith('Q'))
        qtClass = qtClass->superClass();
    if (widget->isWindow() && qtClass == &QWidget::staticMetaObject)
        return new QAccessibleWidget(widget, QAccessible::Window);
    if (auto *frame = qobject_cast<QFrame *>(widget);
        frame && frame->metaObject() == &QFrame::staticMetaObject
        && (frame->frameShape() == QFrame::VLine || frame->frameShape() == QFrame::HLine))
        return new QAccessibleWidget(widget, QAccessible::Separator);
    return nullptr;
}

} // namespace

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(roleFor);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace AccessibleRoles

#include "gui/common/WindowHelp.h"

#include <QVariant>
#include <QWidget>

namespace {
const char *const Property = "helpContext";
}

void WindowHelp::setContext(QWidget *window, int helpContext)
{
    window->setProperty(Property, helpContext);
}

int WindowHelp::contextOf(const QWidget *window)
{
    for (const QWidget *w = window; w; w = w->parentWidget()) {
        const QVariant context = w->property(Property);
        if (context.isValid())
            return context.toInt();
        if (w->isWindow())
            break;
    }
    return 0;
}

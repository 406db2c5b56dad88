#include "gui/common/MdiPlacement.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

namespace MdiPlacement {

void centreInClientArea(QMdiSubWindow &frame)
{
    const QMdiArea *area = frame.mdiArea();
    if (!area)
        return;
    const QSize client = area->viewport()->size();
    frame.move(std::max(0, (client.width() - frame.width()) / 2), std::max(0, (client.height() - frame.height()) / 2));
}

} // namespace MdiPlacement

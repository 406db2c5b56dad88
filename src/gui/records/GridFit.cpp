#include "gui/records/GridFit.h"

#include "gui/data/DBGrid.h"

#include <QHeaderView>
#include <QScrollBar>

namespace GridFit {

void useCompactFont(DBGrid *grid)
{
    QFont compact = grid->font();
    compact.setPointSizeF(compact.pointSizeF() * 0.85);
    grid->setFont(compact);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
}

void widenToColumns(DBGrid *grid)
{
    int width = 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width();
    if (!grid->verticalHeader()->isHidden())
        width += grid->verticalHeader()->sizeHint().width();
    const QHeaderView *header = grid->horizontalHeader();
    for (int c = 0; c < header->count(); ++c)
        if (!grid->isColumnHidden(c))
            width += grid->columnWidth(c);
    grid->setMinimumWidth(width);
}

} // namespace GridFit

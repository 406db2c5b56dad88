#include "gui/records/MedicLayout.h"

#include "gui/data/DBGrid.h"

#include <QHeaderView>
#include <QLabel>

namespace MedicLayout {

QLabel *labelFor(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    if (buddy->accessibleName().isEmpty())
        buddy->setAccessibleName(QString(text).remove(QLatin1Char('&')));
    return label;
}

void makeViewGrid(DBGrid *grid)
{
    grid->setReadOnly(true);
    grid->setFocusPolicy(Qt::ClickFocus);
    grid->setRecordIndicator(false);
}

namespace {

void fitColumnsToTitles(DBGrid *grid)
{
    QHeaderView *header = grid->horizontalHeader();
    int last = -1;
    for (int c = 0; c < header->count(); ++c) {
        if (grid->isColumnHidden(c))
            continue;
        grid->setColumnWidth(c, qMax(grid->columnWidth(c), header->sectionSizeHint(c)));
        last = c;
    }
    if (last >= 0)
        header->setSectionResizeMode(last, QHeaderView::Stretch);
}

} // namespace

void keepTitlesVisible(DBGrid *grid)
{
    fitColumnsToTitles(grid);
    if (QAbstractItemModel *model = grid->model())
        QObject::connect(model, &QAbstractItemModel::modelReset, grid, [grid] { fitColumnsToTitles(grid); });
}

} // namespace MedicLayout

#include "gui/records/RowEscape.h"

#include "core/data/DataSet.h"
#include "gui/data/DBGrid.h"
#include "gui/data/DataEntry.h"

#include <QKeyEvent>

void RowEscape::install(DBGrid &grid, MessageBoxes &boxes, const QString &question)
{
    grid.setKeyHook([&grid, &boxes, question](QKeyEvent &event) {
        if (event.type() != QEvent::KeyPress || event.key() != Qt::Key_Escape || event.modifiers() != Qt::NoModifier
            || grid.isEditorOpen())
            return false;
        DataSet *rows = grid.dataSet();
        if (!rows || !rows->isEditing() || !rows->isModified())
            return false;
        DataEntry::askSaveChanges(boxes, *rows, question);
        return true;
    });
}

#pragma once

#include <QString>

class DBGrid;
class MessageBoxes;

// Esc on a grid row with unsaved changes asks the window's save question
// (Yes saves, No discards, Cancel keeps editing) instead of dropping them.
// An open cell entry is still abandoned by Esc alone.
class RowEscape
{
public:
    static void install(DBGrid &grid, MessageBoxes &boxes, const QString &question);
};

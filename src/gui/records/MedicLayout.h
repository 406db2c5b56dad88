#pragma once

#include <QString>

class DBGrid;
class QLabel;
class QWidget;

// Layout helpers the medic window and its parts share.
namespace MedicLayout {

template<class T> T *named(T *widget, const char *name, const QString &accessibleName = QString())
{
    widget->setObjectName(QString::fromLatin1(name));
    if (!accessibleName.isEmpty())
        widget->setAccessibleName(accessibleName);
    return widget;
}

// A label whose text also names its buddy for screen readers, unless the buddy has a name already.
QLabel *labelFor(const QString &text, QWidget *buddy, QWidget *parent);

// A list that is only looked at: no editing, no record indicator, focus by click only.
void makeViewGrid(DBGrid *grid);

// Character widths leave some titles cut in this font: a column is never narrower than its
// title, and the last one takes what is left, so the fixed-size window needs no scrolling sideways.
void keepTitlesVisible(DBGrid *grid);

} // namespace MedicLayout

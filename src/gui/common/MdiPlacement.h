#pragma once

class QMdiSubWindow;

// Where the main window puts its child windows.
namespace MdiPlacement {

// Centres the frame in its area's client part (the viewport, without the scroll
// bars); a frame larger than the client keeps its left or top edge at 0.
void centreInClientArea(QMdiSubWindow &frame);

} // namespace MdiPlacement

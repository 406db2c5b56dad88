#pragma once

class QWidget;

// The help topic a window answers F1 with. Child windows of the main window
// get theirs from the registry; a modal dialog carries its own, so F1 follows
// the window the user is actually in.
class WindowHelp
{
public:
    static void setContext(QWidget *window, int helpContext);
    // 0 when the window (or the window it belongs to) names no topic.
    static int contextOf(const QWidget *window);
};

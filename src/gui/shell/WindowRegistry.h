#pragma once

#include "core/common/Switchboard.h"

#include <functional>

class QWidget;
class AppContext;

struct WindowEntry
{
    // Builds the window's widget; the switchboard puts it into a child window
    // of its work area, or shows it modally.
    std::function<QWidget *(AppContext &, QWidget *parent)> create;
    int helpContext = 0;
    bool modal = false;
};

// Which window each tool button opens. Each window's code registers itself in
// registerAllWindows(), so the switchboard never needs to know the windows.
class WindowRegistry
{
public:
    static void registerWindow(Switchboard::Window kind, WindowEntry entry);
    static void unregisterWindow(Switchboard::Window kind);
    // nullptr while no window of that kind is registered.
    static const WindowEntry *find(Switchboard::Window kind);
};

inline void registerWindow(Switchboard::Window kind, WindowEntry entry)
{
    WindowRegistry::registerWindow(kind, std::move(entry));
}

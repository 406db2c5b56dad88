#include "gui/shell/WindowRegistry.h"

#include <map>

namespace {
std::map<Switchboard::Window, WindowEntry> &table()
{
    static std::map<Switchboard::Window, WindowEntry> entries;
    return entries;
}
} // namespace

void WindowRegistry::registerWindow(Switchboard::Window kind, WindowEntry entry)
{
    table()[kind] = std::move(entry);
}

void WindowRegistry::unregisterWindow(Switchboard::Window kind)
{
    table().erase(kind);
}

const WindowEntry *WindowRegistry::find(Switchboard::Window kind)
{
    const auto it = table().find(kind);
    return it == table().end() || !it->second.create ? nullptr : &it->second;
}

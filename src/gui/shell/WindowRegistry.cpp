#include "gui/shell/WindowRegistry.h"

#include <map>

namespace {
std::map<Switchboard::Window, WindowSpec> &table()
{
    static std::map<Switchboard::Window, WindowSpec> specs;
    return specs;
}
} // namespace

void WindowRegistry::registerWindow(Switchboard::Window kind, WindowSpec spec)
{
    table()[kind] = std::move(spec);
}

void WindowRegistry::unregisterWindow(Switchboard::Window kind)
{
    table().erase(kind);
}

const WindowSpec *WindowRegistry::find(Switchboard::Window kind)
{
    const auto it = table().find(kind);
    return it == table().end() || !it->second.create ? nullptr : &it->second;
}

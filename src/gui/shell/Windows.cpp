#include "gui/shell/Windows.h"

#include "gui/shell/WindowRegistry.h"

void registerAllWindows() {}

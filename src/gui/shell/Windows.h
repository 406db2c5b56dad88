#pragma once

// Registers the window of every tool button with the WindowRegistry; called
// once before the main window is created.
void registerAllWindows();

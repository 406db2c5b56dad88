#pragma once

// Roles Qt gives no widget of its own: a top-level plain widget (the help and
// preview windows) is a window to a screen reader, not a filler, and a line
// drawn with a frame is a separator. Installing twice is harmless.
namespace AccessibleRoles {

void install();

} // namespace AccessibleRoles

// Registers the options of the save commands.
#pragma once

namespace lumivane {
class Controls;
}

namespace lumivane::files {
void RegisterFileControls(Controls& c);
}  // namespace lumivane::files

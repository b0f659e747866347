// Registers the controls of the stacking stage: stack size, local geometry, intensity
// handling and the registered sequence export.
#pragma once

namespace lumivane {
class Controls;
class Session;
}  // namespace lumivane

namespace lumivane::stack {
void RegisterStackControls(Controls& c);
// The change handlers of the stacking controls (the stack slider and the difference cut);
// call once, after the controls are registered.
void InstallStacking(Session& s);
}  // namespace lumivane::stack

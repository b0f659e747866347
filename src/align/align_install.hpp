// Connects the alignment stage to a session: the preview pre-filter hook and the change
// handlers of the alignment controls. Call once, after the controls are registered.
#pragma once

namespace lumivane {
class Session;
}

namespace lumivane::align {
void InstallAlignment(Session& s);
}

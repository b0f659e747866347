// What ticking "Debayer" changes (AVIDEBAYClick): the session's debayer state, the active
// options, the colour switches of stacking and sharpening, and the warning that deep SER
// frames are reduced to 8 bits first.
#pragma once

namespace lumivane {
class Session;
}

namespace lumivane::input {

void InstallDebayering(Session& s);

}  // namespace lumivane::input

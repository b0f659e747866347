// What ticking "Debayer" changes (AVIDEBAYClick): the session's debayer state, the active
// options, the colour switches of stacking and sharpening, and the warning that deep SER
// frames are reduced to 8 bits first.
#pragma once

namespace lumivane {
class Controls;
class Session;
struct RecordingState;
}

namespace lumivane::input {

void InstallDebayering(Session& s);

// Avidebay, debayergroup, DebayerFullDepth and PURE_RAWDSLR, read once where a read or a
// stage starts.
struct DebayerSettings {
  bool Active = false;
  int Pattern = 2;  // BG
  bool FullDepth = false;
  bool PureRaw = false;  // camera RAW: the sensor's mosaic debayered here
};
DebayerSettings ReadDebayerSettings(const Controls& c);

// Whether the recording's frames are also debayered at their own depth: a Bayer SER
// deeper than 8 bits, debayered, with the option ticked.
bool DebayersAtFullDepth(const RecordingState& r, bool debayer, bool fullDepth);

}  // namespace lumivane::input

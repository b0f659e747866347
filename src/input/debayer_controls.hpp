// What ticking "Debayer" changes (AVIDEBAYClick): the session's debayer state, the active
// options, the colour switches of stacking and sharpening, and the warning that deep SER
// frames are reduced to 8 bits first.
#pragma once
#include <optional>
#include <string>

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

// Debayering the user decides for a recording whatever its file says (the command line's
// --debayer): off, or on with a pattern (a `debayergroup` item, BayerPattern).
struct DebayerChoice {
  bool On = false;
  int Pattern = 2;  // BG
};
// "RGGB", "GRBG", "GBRG" or "BGGR" (the top-left 2 x 2 cell read row by row, as cameras and
// capture programs name it; any case) or "off". Nothing for any other text.
std::optional<DebayerChoice> ParseDebayerChoice(const std::string& text);
// The text ParseDebayerChoice reads for a pattern item ("RGGB" for RG, ...).
std::string DebayerCellName(int pattern);
// The choice made after opening, in place of what the file said: on ticks `Avidebay` with
// the pattern (its click handler runs, so the colour switches follow); off unticks it and,
// when it was ticked, the colour switches it had ticked.
void ApplyDebayerChoice(Session& s, const DebayerChoice& choice);

// Whether the recording's frames are also debayered at their own depth: a Bayer SER
// deeper than 8 bits, debayered, with the option ticked.
bool DebayersAtFullDepth(const RecordingState& r, bool debayer, bool fullDepth);

}  // namespace lumivane::input

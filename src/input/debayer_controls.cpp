#include "input/debayer_controls.hpp"

#include <array>
#include <memory>

#include "input/debayer.hpp"
#include "session/session.hpp"
#include "session/text_format.hpp"

namespace lumivane::input {

DebayerSettings ReadDebayerSettings(const Controls& c) {
  return {c.Checked("Avidebay"), c.Index("debayergroup"), c.Checked("DebayerFullDepth"), c.Checked("PURE_RAWDSLR")};
}

namespace {
// The cell of each pattern item read row by row: GR is G R / B G.
constexpr std::array<const char*, 4> kCellNames = {"GRBG", "RGGB", "BGGR", "GBRG"};
static_assert(kBayerGR == 0 && kBayerRG == 1 && kBayerBG == 2 && kBayerGB == 3);
}  // namespace

std::optional<DebayerChoice> ParseDebayerChoice(const std::string& text) {
  const std::string lower = ToLower(text);
  if (lower == "off") return DebayerChoice{false, kBayerBG};
  for (int p = 0; p < static_cast<int>(kCellNames.size()); ++p)
    if (lower == ToLower(kCellNames[static_cast<size_t>(p)])) return DebayerChoice{true, p};
  return std::nullopt;
}

std::string DebayerCellName(int pattern) {
  return pattern >= 0 && pattern < static_cast<int>(kCellNames.size()) ? kCellNames[static_cast<size_t>(pattern)] : "";
}

void ApplyDebayerChoice(Session& s, const DebayerChoice& choice) {
  Controls& c = s.Controls;
  if (!choice.On) {
    if (!c.Checked("Avidebay")) return;
    c.SetChecked("Avidebay", false, Origin::User);
    c.SetChecked("Colourstack", false);
    c.SetChecked("Colourprocess2", false);
    return;
  }
  c.SetIndex("debayergroup", choice.Pattern, Origin::User);
  // Ticked and its handler run, also when the file had ticked it already.
  c.SetChecked("Avidebay", false, Origin::Replay);
  c.SetChecked("Avidebay", true, Origin::User);
}

bool DebayersAtFullDepth(const RecordingState& r, bool debayer, bool fullDepth) {
  return debayer && fullDepth && r.Source == SourceKind::Ser && r.SourceBits > 8 && !r.SerColour;
}

void InstallDebayering(Session& s) {
  // Camera RAW stills debayered here at the sensor's depth: the picture is no grey mosaic
  // for the 8-bit debayering any more.
  s.Controls.OnChange("PURE_RAWDSLR", [&s](Origin) {
    const bool on = s.Controls.Checked("PURE_RAWDSLR");
    if (on) s.Controls.SetChecked("Avidebay", false);
    s.ActiveOptions[kOptionDebayer] = on || s.Controls.Checked("Avidebay");
  });
  auto warningOff = std::make_shared<bool>(false);  // "Do not repeat this message", for the session
  s.Controls.OnChange("Avidebay", [&s, warningOff](Origin origin) {
    Controls& c = s.Controls;
    const bool on = c.Checked("Avidebay");
    s.Recording.DebayerActive = on;
    s.ActiveOptions[kOptionDebayer] = on;
    const std::string hint = c.Info("Colourstack").Hint;
    if (!on) {
      c.Describe("Colourstack", "Colour", hint);
      return;
    }
    if (origin == Origin::User && s.Recording.Source == SourceKind::Ser && s.Recording.SourceBits > 8 && !*warningOff &&
        !c.Checked("DebayerFullDepth")) {
      CALLMessagedlg(s, "Debayer warning", "Debayering 16 bit can only be done using a reduction to 8 bits",
                     "Do not repeat this message", true);
      *warningOff = s.MessageCheckState;
    }
    c.Describe("Colourstack", "Colour(Debayered)", hint);
    c.SetChecked("Colourstack", true);
    c.SetChecked("Colourprocess2", true);
  });
}

}  // namespace lumivane::input

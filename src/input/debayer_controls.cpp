#include "input/debayer_controls.hpp"

#include <memory>

#include "session/session.hpp"

namespace lumivane::input {

DebayerSettings ReadDebayerSettings(const Controls& c) {
  return {c.Checked("Avidebay"), c.Index("debayergroup"), c.Checked("DebayerFullDepth"), c.Checked("PURE_RAWDSLR")};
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

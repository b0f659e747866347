// The colour tools' session side: the luminance mixing weights shown in the channel boxes'
// captions, colourising (which zeroes and locks hue, saturation and lightness), black and
// white, and the repaints their changes need.
#pragma once
#include <string>

namespace lumivane {
class Controls;
class Session;
}  // namespace lumivane

namespace lumivane::finish {

// The captions of Showred, Showgreen and Showblue from the mixing weights:
// "Red   30%", "Green 59%", "Blue  11%" for the defaults.
void WriteWeightCaptions(Controls& c);

// ColourizingClick: while colourising, hue, saturation and lightness are 0 (the window
// also locks their sliders); then the picture is shown again.
void ColourizingClick(Session& s);

// "Reset HSL": hue, saturation and lightness back to 0, the picture shown again.
void ResetHsl(Session& s);

// Which colour controls the window lets the user change, from the colour mode.
struct ColourEnabling {
  bool Lrgb = false;            // LRGB on the Stack page: colour stacks only
  bool RedBlueOffsets = false;  // RedSlider, blueslider: colour only
  bool Colourizing = false;     // a monochrome picture only
  bool Adjusters = true;        // hue, saturation, lightness: not while colourising
  bool Mixers = true;           // the mixing sliders: not while the file's luminance is used
  bool Mask = true;             // CreateMask: not in LRGB mode
};
ColourEnabling ColourEnablingOf(const Controls& c);

// Registers the handlers of the colour tools' controls, including the mirrored pairs
// (Colourstack / Colourprocess2, LRGB / LRGB2 / CreateLuminance, Redshow / Showred ...).
void InstallColourTools(Session& s);

}  // namespace lumivane::finish

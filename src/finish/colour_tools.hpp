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

// Registers the handlers of the colour tools' controls.
void InstallColourTools(Session& s);

}  // namespace lumivane::finish

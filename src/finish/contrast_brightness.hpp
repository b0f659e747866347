// Contrast and brightness of the display pass (before the gamma table) and their level boxes:
// Contrastlevel shows the contrast in percent (slider position / 250 x 100), Brightnesslevel
// the offset in display units (position / 4); editing a box moves its slider.
#pragma once

namespace lumivane {
class Session;
}

namespace lumivane::finish {

// Registers the handlers: every change shows the picture again, slider and box in step.
void InstallContrastBrightness(Session& s);

}  // namespace lumivane::finish

#include "files/file_controls.hpp"

#include <utility>

#include "session/controls.hpp"

namespace lumivane::files {

void RegisterFileControls(Controls& c) {
  const std::string s = "files";
  // The savers write only the crop rectangle while this is on.
  c.AddCheck(s, "ShowCropArea", false, "Crop");
  c.AddCheck(s, "StampImage", false, "Stamp below image");
  c.Describe("StampImage", "Stamp below image", "Adds a white band with the name, stack size and wavelet settings");
  c.AddCheck(s, "SaveSubcontrol", false, "Save to default Subdir");
  c.AddText(s, "SaveSubdirname", "Subdirname");
  c.AddCheck(s, "ActiveImageinfo", false, "Use Imageinfo");
  c.Describe("ActiveImageinfo", "Use Imageinfo", "When Active this will add all checked options to the filename");
  // What the settings summary (the file name with "Use Imageinfo") tells.
  for (auto [name, caption] : {std::pair{"Showstacksize", "Stack size"}, std::pair{"ShowWaveletscheme", "Wavelet scheme"},
                               std::pair{"Showwaveletvalues", "Wavelet values"},
                               std::pair{"Showcontrastbrightness", "Contrast/Brightness"}, std::pair{"Showgamma", "Gamma"},
                               std::pair{"ShowMaskInfo", "Mask"}})
    c.AddCheck(s, name, false, caption);
}

}  // namespace lumivane::files

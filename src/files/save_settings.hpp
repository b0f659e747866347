// What the savers take from the controls, read once when a save starts.
#pragma once
#include <array>
#include <string>

namespace lumivane {
class Controls;
}

namespace lumivane::files {

struct SaveSettings {
  bool GreyPng = false;      // Colourprocess2 unticked: PNGs are written grey (the green channel)
  bool ColourFits = false;   // Colourstack: FITS as one file per channel (_R, _G, _B)
  double Angle = 0;          // RxSpinEdit4: the processed 16-bit image turned by this many degrees
  bool Stamp = false;        // StampImage: a band with StampLines under the processed picture
  std::array<std::string, 4> StampLines;
  bool RegionStack = false;  // StackSizeOption 3: the stack is the region of interest already
  bool ScaledStack = false;  // Resampled or Drizzling: the stack is not at the frames' scale
  bool Crop = false;         // ShowCropArea: the processed image is cut to the crop rectangle
};

SaveSettings ReadSaveSettings(const Controls& c);

}  // namespace lumivane::files

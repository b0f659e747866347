// The stacking options as one typed struct, read from the controls once when a stack
// starts (ReadStackSettings); the driver, the jobs and their loops read this, never the
// controls.
#pragma once

namespace lumivane {
class Controls;
}

namespace lumivane::stack {

struct StackSettings {
  // Which frames: the stack slider and the limit method.
  int SliderPosition = 0;      // StackSlider
  int SliderTag = 0;           // StackSlider.Tag: the last rank of the limit
  int LimitMethod = 0;
  bool PerPointLimit = false;  // MultiAlign "Per alignment point"
  // Size and sampling.
  int SizeOption = 0;          // StackSizeOption: default, maximum, minimum, region of interest
  bool Resampled = false;
  double ResampleFactor = 1.5; // Resamplespin
  int ResampleMethod = 2;
  bool Drizzling = false;
  double PixFrac = 0.5;
  bool Subpixel = false;       // SubpixelStack
  bool Bicubic = false;        // SubpixelInterpolation item 1: bicubic sub-pixel samples
  bool Derotate = false;       // derotate1
  // Geometry and intensity.
  int Neighbours = 3;          // IDWPts
  bool CorrectGeometry = true; // CorrectGeometryCheckbox
  bool IntensityBalance = false;  // NewIntensBalance
  // Colour.
  bool ColourProcess = false;  // Colourprocess2
  bool ColourStack = false;    // Colourstack
  bool RedBlueSwap = false;
  bool Lrgb = false;           // LRGB2
  bool Debayer = false;        // Avidebay
  bool DebayerFullDepth = false;  // a deep Bayer SER debayered at its own depth
  // Range.
  bool Stretch = false;        // Histostretch
  bool KeepSerBits = false;
  // Calibration.
  bool UseFlat = false;        // UseFlatfield
  bool UseDark = false;        // UseDarkframe
  double DarkAdjust = 1.0;     // DarkframeAdjust
  int Cores = 1;
};

StackSettings ReadStackSettings(const Controls& c);

}  // namespace lumivane::stack

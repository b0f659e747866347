// The two measures alignment takes around a point: local contrast ("quality") and mean
// brightness, over a disc of radius 24 in a 49 x 49 window, on v = (R + G + B) div 3.
// Also the three intensity measures point placement accepts points by.
#pragma once
#include <cstdint>
#include <vector>

#include "session/image.hpp"
#include "session/plane.hpp"

namespace lumivane::align {

struct AreaMeasure {
  float Quality = 0.0f;     // mean over the disc of the summed |v(p) - v(p + r)| over a ring of 12
  float Brightness = 0.0f;  // mean of v over the disc
};

// Both measures at (px, py) (rounded) in a frame; the window is clipped to the image and
// the divisor is at least 1, so any position yields a value.
AreaMeasure MeasureArea(const Bitmap24& frame, double px, double py);

// Both measures for many points of one frame: the grey level and the ring contrast of every
// pixel worked out once per frame, so that a point only sums them over its disc. Gives
// exactly MeasureArea's values.
class AreaMaps {
 public:
  // Builds the maps of a frame; the buffers are kept for the next frame.
  void Build(const Bitmap24& frame);
  // The same of a grey frame given as its grey levels (a B G R frame of three equal channels).
  void Build(const Plane<std::uint8_t>& grey);
  AreaMeasure Measure(double px, double py) const;

 private:
  void BuildContrast();  // of the grey levels

  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> levels_;
  std::vector<std::uint16_t> contrast_;
};

// Brightness only (point placement).
float AreaBrightness(const Bitmap24& frame, double px, double py);

// Area intensity of a candidate point by the "Intensity_selection" method:
// 0 disc mean, 1 mean of the 3 x 3 area (0 on the outermost rows and columns),
// 2 smallest pixel value of the 49 x 49 window (255 when none counts).
double AreaIntensity(const Bitmap24& frame, int x, int y, int method);

}  // namespace lumivane::align

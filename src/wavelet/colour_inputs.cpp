#include "wavelet/colour_inputs.hpp"

#include <algorithm>
#include <cmath>

#include "session/controls.hpp"

namespace lumivane::wavelet {

ChannelSwitches ReadChannelSwitches(const Controls& c) {
  return {c.Checked("Showred"), c.Checked("Showgreen"), c.Checked("Showblue")};
}

LumWeights ReadLumWeights(const Controls& c) {
  const ChannelSwitches show = ReadChannelSwitches(c);
  const double r = c.Slider("RedLRGBSlider").Position, g = c.Slider("GreenLRGBSlider").Position,
               b = c.Slider("BLueLRGBSlider").Position;
  double sum = (show.Red ? r : 0) + (show.Green ? g : 0) + (show.Blue ? b : 0);
  if (sum == 0) sum = 1;
  return {static_cast<float>(r / sum), static_cast<float>(g / sum), static_cast<float>(b / sum)};
}

Hsv RgbToHsv(double r, double g, double b) {
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const double delta = mx - mn;
  if (delta < 1e-5) return {-1.0, 0.0, r};
  double h;
  if (mx == r) h = (g - b) / delta;
  else if (mx == g) h = (b - r) / delta + 2;
  else h = (r - g) / delta + 4;
  h /= 6;
  if (h < 0) h += 1;
  return {h, delta / mx, mx};
}

std::array<double, 3> HsvToRgb(double h, double s, double v) {
  if (h < 0) return {v, v, v};
  if (h >= 1) h -= std::floor(h);  // a full turn is red again
  const int i = static_cast<int>(std::floor(6 * h));
  const double f = 6 * h - i;
  const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (i) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
  }
}

}  // namespace lumivane::wavelet

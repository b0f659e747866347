// What the display pass reads from the finishing controls, with the neutral value of every
// control that is not there; and the HSV conversions of the colour tools.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>

namespace lumivane {
class Controls;
}

namespace lumivane::wavelet {

struct ChannelSwitches {
  bool Red = true, Green = true, Blue = true;  // Showred, Showgreen, Showblue
};
ChannelSwitches ReadChannelSwitches(const Controls& c);

// The luminance mixing weights: each mixing slider over the sum of the sliders of the
// channels shown (a sum of 0 counts as 1); 0.299, 0.587, 0.114 without the sliders.
struct LumWeights {
  float R = 0.299f, G = 0.587f, B = 0.114f;
};
LumWeights ReadLumWeights(const Controls& c);

struct Hsv {
  double H, S, V;
};
// H -1 for grey (max - min below 1e-5, V then R); otherwise H in [0, 1), ties of the
// maximum to red, then green. Inline: the display pass converts every pixel.
inline Hsv RgbToHsv(double r, double g, double b) {
  const double mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b));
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

// H below 0 gives grey V; H is used as given otherwise (1.0 is red, as 0.0).
inline std::array<double, 3> HsvToRgb(double h, double s, double v) {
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

// What the display pass reads from the finishing controls, with the neutral value of every
// control that is not there; and the HSV conversions of the colour tools.
#pragma once
#include <array>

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
// maximum to red, then green.
Hsv RgbToHsv(double r, double g, double b);
// H below 0 gives grey V; H is used as given otherwise (1.0 is red, as 0.0).
std::array<double, 3> HsvToRgb(double h, double s, double v);

}  // namespace lumivane::wavelet

#include "wavelet/wavelet_controls.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "session/controls.hpp"

namespace lumivane::wavelet {

std::string FilterName(int x, int y) { return "Filter" + std::to_string(x) + std::to_string(y); }

int DefaultFilterValue(int x, int y) {
  const int ring = std::max(std::abs(x - 2), std::abs(y - 2));
  return ring == 0 ? 50 : ring == 1 ? 6 : 0;
}

namespace {

// What the display pass reads besides the layers: tone, balance and the colour tools. Their
// panels come with the finishing tools; the values are registered here, with the pass.
void RegisterDisplayControls(Controls& c, const std::string& s) {
  // Contrast factor = position / 250, brightness offset = position / 4.
  c.AddSlider(s, "ContrastSlider", 1, 1000, 250);
  c.AddSlider(s, "Brightnessslider", -512, 512, 0);
  for (const char* name : {"Rbalance", "Gbalance", "Bbalance"}) c.AddDouble(s, name, 0.001, 3.0, 1.0, 0.05, 3);
  for (const char* name : {"RedSlider", "GreenSlider", "blueslider"}) c.AddSlider(s, name, -100, 100, 0);
  for (const char* name : {"HueSlider", "SaturationSlider", "Lightnessslider"}) c.AddSlider(s, name, -100, 100, 0);
  // Luminance mixing weights (position / sum of the shown channels) and the colourise colour.
  c.AddSlider(s, "RedLRGBSlider", 1, 1000, 299);
  c.AddSlider(s, "GreenLRGBSlider", 1, 1000, 587);
  c.AddSlider(s, "BLueLRGBSlider", 1, 1000, 114);
  c.AddCheck(s, "Colourizing", false, "Colourize B/W");
  c.AddCheck(s, "CreateBW", false, "Create B/W image");
  c.AddCheck(s, "LumiChannelUse", false, "Use Luminance (file)");
  c.AddCheck(s, "MaskUsed", false, "Use Mask");
  c.Describe("MaskUsed", "Use Mask", "This activates the mask using the current settings");
}

}  // namespace

void RegisterWaveletControls(Controls& c) {
  const std::string s = "wavelet";
  RegisterDisplayControls(c, s);

  // Step scheme of the six layers.
  c.AddChoice(s, "Waveletscheme", {"Dyadic (2^n)", "Linear"}, 1);
  c.AddInt(s, "LevelStep", 1, 32, 1);
  c.AddInt(s, "Multiplicant", 0, 32, 0);

  // Default filter method: the 5x5 kernel, integer entries without bounds.
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y < 5; ++y)
      c.AddInt(s, FilterName(x, y), std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
               DefaultFilterValue(x, y));

  // Gaussian method: width of each layer and of its pre-blur (0 = no pre-blur).
  for (const char* name : kGaussLayerNames) c.AddDouble(s, name, 0.0, 300.0, 0.1, 0.01, 3);
  for (const char* name : kBlurLayerNames) c.AddDouble(s, name, 0.0, 100.0, 0.0, 0.05, 2);
  c.AddCheck(s, "LinkLayers1", false, "Use Linked Wavelets");

  // Layer switches (caption: layer number and step) and weights (weight = position / 10).
  for (size_t i = 0; i < kShowLayerNames.size(); ++i)
    c.AddCheck(s, kShowLayerNames[i], true, std::to_string(i + 1) + " : 1");
  for (const char* name : kLayerSliderNames) c.AddSlider(s, name, -50, 1000, 0);
  // A session reset keeps the layer weights while this is checked.
  c.AddCheck(s, "HoldWavelets", false);

  c.AddCheck(s, "Showprocessingarea", false, "Show Processing Area");
  c.AddCheck(s, "MexHat", false);

  // "Set layers": Gausslayer L = Gauss * (Gaussstart + (L - 1) * Gaussstep).
  c.AddDouble(s, "Gauss", 0.05, 5.0, 0.1, 0.02, 2);
  c.AddDouble(s, "Gaussstart", 0.5, 10.0, 1.0, 0.1, 1);
  c.AddDouble(s, "Gaussstep", -1.0, 10.0, 0.0, 0.1, 1);

  // Layer-1 denoising (a percentage of the layer's values around its mode) and deringing.
  c.AddCheck(s, "Denoisethreshold", false, "De-noising");
  c.AddSlider(s, "NoiseTrackbar", 0, 1000, 0);
  c.AddDouble(s, "RxSpinEdit6", 0.0, 100.0, 0.0, 1.0, 1);
  c.AddCheck(s, "Softthresh", true, "Soft");
  c.AddCheck(s, "DeringingThreshold", false, "De-ringing");
  c.AddCheck(s, "Dark_side", true, "Dark side");
  c.AddCheck(s, "Bright_side", false, "Bright side");
  c.AddSlider(s, "Waveletthresh", 0, 300, 10);
  c.AddSlider(s, "WaveletthreshBright", 0, 300, 10);

  // What the processed picture shows: the three channels, and mirrored views.
  c.AddCheck(s, "Showred", true, "Red");
  c.AddCheck(s, "Showgreen", true, "Green");
  c.AddCheck(s, "Showblue", true, "Blue");
  // Rotation angle of the finished picture in degrees, without bounds; kept with the
  // savers' settings, which write the same turned picture.
  c.AddDouble("files", "RxSpinEdit4", -1.0e6, 1.0e6, 0.0, 0.5, 1);
  c.AddCheck(s, "FlipXWave", false, "Flip X");
  c.AddCheck(s, "FlipYWave", false, "Flip Y");
}

}  // namespace lumivane::wavelet

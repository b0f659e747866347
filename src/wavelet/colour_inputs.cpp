/*
 * Reads the channel switches and luminance mixing weights from the finishing controls, each weight
 * being its slider over the summed sliders of shown channels.
 */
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
  // With no channel shown, or every shown slider at 0, the weights are the raw slider positions.
  if (sum == 0) sum = 1;
  return {static_cast<float>(r / sum), static_cast<float>(g / sum), static_cast<float>(b / sum)};
}

}  // namespace lumivane::wavelet

/*
 * Keeps each display slider and its level box in step, converting by the pair's positions per
 * unit, and repaints after either one changes.
 */
#include "finish/contrast_brightness.hpp"

#include "session/rounding.hpp"
#include "session/session.hpp"
#include "wavelet/wavelet_stage.hpp"

namespace lumivane::finish {

namespace {

struct LevelPair {
  const char* Slider;
  const char* Level;
  double PerUnit;  // slider positions per unit of the box
};
// Contrast: slider position 250 shows 100 in the box. Brightness: slider position -200 shows -50.
constexpr LevelPair kPairs[] = {{"ContrastSlider", "Contrastlevel", 2.5}, {"Brightnessslider", "Brightnesslevel", 4.0}};

}  // namespace

void InstallContrastBrightness(Session& s) {
  Controls& c = s.Controls;
  for (const LevelPair& p : kPairs) {
    // The boxes are filled from the sliders when the handlers are installed.
    c.SetInt(p.Level, RoundInt(c.Slider(p.Slider).Position / p.PerUnit));
    c.OnChange(p.Slider, [&s, p](Origin) {
      s.Controls.SetInt(p.Level, RoundInt(s.Controls.Slider(p.Slider).Position / p.PerUnit));
      wavelet::Change_Layers(s);
    });
    c.OnChange(p.Level, [&s, p](Origin) {
      s.Controls.SetSliderPosition(p.Slider, RoundInt(s.Controls.Int(p.Level) * p.PerUnit));
      wavelet::Change_Layers(s);
    });
  }
}

}  // namespace lumivane::finish

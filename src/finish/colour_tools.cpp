#include "finish/colour_tools.hpp"

#include "session/rounding.hpp"
#include "session/session.hpp"
#include "wavelet/colour_inputs.hpp"
#include "wavelet/wavelet_stage.hpp"

namespace lumivane::finish {

namespace {

constexpr const char* kMixers[] = {"RedLRGBSlider", "GreenLRGBSlider", "BLueLRGBSlider"};
constexpr const char* kAdjusters[] = {"HueSlider", "SaturationSlider", "Lightnessslider"};

// Shows the picture again; the layers first when a luminance is synthesised from the mix.
void Redo(Session& s) {
  if (s.Controls.Checked("LRGB2")) {
    s.Wavelet.LayersDirty = true;
    wavelet::Calc_Waveletlayers(s);
  } else {
    wavelet::Change_Layers(s);
  }
}

}  // namespace

void WriteWeightCaptions(Controls& c) {
  const wavelet::LumWeights w = wavelet::ReadLumWeights(c);
  auto caption = [&](const char* name, const char* label, float weight) {
    c.Describe(name, label + std::to_string(RoundInt(weight * 100.0)) + "%", c.Info(name).Hint);
  };
  caption("Showred", "Red   ", w.R);
  caption("Showgreen", "Green ", w.G);
  caption("Showblue", "Blue  ", w.B);
}

void ColourizingClick(Session& s) {
  if (s.Controls.Checked("Colourizing"))
    for (const char* n : kAdjusters) s.Controls.SetSliderPosition(n, 0, Origin::Replay);
  wavelet::Change_Layers(s);
}

void InstallColourTools(Session& s) {
  Controls& c = s.Controls;
  WriteWeightCaptions(c);
  auto user = [&s](void (*fn)(Session&)) {
    return [&s, fn](Origin o) {
      if (o == Origin::User) fn(s);
    };
  };
  for (const char* n : kMixers)
    c.OnChange(n, [&s](Origin o) {
      WriteWeightCaptions(s.Controls);
      if (o == Origin::User) {
        s.Wavelet.LayersDirty = true;
        Redo(s);
      }
    });
  // The channel boxes change the weights too (their repaint is the wavelet stage's).
  for (const char* n : {"Showred", "Showgreen", "Showblue"}) c.OnChange(n, [&s](Origin) { WriteWeightCaptions(s.Controls); });
  c.OnChange("Colourizing", user(ColourizingClick));
  for (const char* n : kAdjusters) c.OnChange(n, user([](Session& ss) { wavelet::Change_Layers(ss); }));
  c.OnChange("CreateBW", user(Redo));
}

}  // namespace lumivane::finish

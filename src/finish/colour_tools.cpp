/*
 * Links the colour controls of the session. Mirrored check boxes are kept in step, and the
 * luminance weights are written into the channel boxes' captions. Each change is followed by the
 * repaint it needs. Handlers that repaint do so only for Origin::User changes, and the resets here
 * write with Origin::Replay, so a reset does not set off one repaint per control. Redo chooses
 * between rebuilding the wavelet layers and only redrawing.
 */
#include "finish/colour_tools.hpp"

#include <utility>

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
    // The layers are flagged dirty before Calc_Waveletlayers because the mixed luminance they are
    // built from has changed.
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
    // RoundInt(weight * 100) turns a weight of 0.587 into "59%"; the box's existing hint is passed
    // back unchanged.
    c.Describe(name, label + std::to_string(RoundInt(weight * 100.0)) + "%", c.Info(name).Hint);
  };
  caption("Showred", "Red   ", w.R);
  caption("Showgreen", "Green ", w.G);
  caption("Showblue", "Blue  ", w.B);
}

void ColourizingClick(Session& s) {
  // Only switching colourising on zeroes the adjusters; switching it off leaves them as they are
  // and just repaints.
  if (s.Controls.Checked("Colourizing"))
    for (const char* n : kAdjusters) s.Controls.SetSliderPosition(n, 0, Origin::Replay);
  wavelet::Change_Layers(s);
}

void ResetHsl(Session& s) {
  for (const char* n : kAdjusters) s.Controls.SetSliderPosition(n, 0, Origin::Replay);
  wavelet::Change_Layers(s);
}

ColourEnabling ColourEnablingOf(const Controls& c) {
  ColourEnabling e;
  const bool colour = c.Checked("Colourprocess2");
  e.Lrgb = c.Checked("Colourstack");
  e.RedBlueOffsets = colour;
  e.Colourizing = !colour;
  e.Adjusters = !c.Checked("Colourizing");
  e.Mixers = !c.Checked("LumiChannelUse");
  e.Mask = !c.Checked("LRGB2");
  return e;
}

namespace {

// The two colour boxes (Stack and Wavelet pages) show one state; LRGB needs colour.
void ColourModeMirror(Controls& c, const char* other, bool on) {
  c.SetChecked(other, on);
  // LRGB is forced off whenever Colourstack ends up unticked.
  if (!c.Checked("Colourstack")) c.SetChecked("LRGB", false);
}

void LrgbMirror(Session& s, bool on) {
  Controls& c = s.Controls;
  // LRGB on the Stack page turns on only with a colour stack, while LRGB2 and CreateLuminance
  // always follow the new state.
  c.SetChecked("LRGB", on && c.Checked("Colourstack"));
  c.SetChecked("LRGB2", on);
  c.SetChecked("CreateLuminance", on);
  s.Wavelet.LayersDirty = true;
}

void InstallColourMode(Session& s) {
  Controls& c = s.Controls;
  c.OnChange("Colourstack", [&s](Origin) { ColourModeMirror(s.Controls, "Colourprocess2", s.Controls.Checked("Colourstack")); });
  c.OnChange("Colourprocess2", [&s](Origin) { ColourModeMirror(s.Controls, "Colourstack", s.Controls.Checked("Colourprocess2")); });
  c.OnChange("LRGB", [&s](Origin) { LrgbMirror(s, s.Controls.Checked("LRGB")); });
  c.OnChange("LRGB2", [&s](Origin o) {
    LrgbMirror(s, s.Controls.Checked("LRGB2"));
    if (o == Origin::User) wavelet::Calc_Waveletlayers(s);
  });
  c.OnChange("CreateLuminance", [&s](Origin o) {
    LrgbMirror(s, s.Controls.Checked("CreateLuminance"));
    if (o == Origin::User) wavelet::Calc_Waveletlayers(s);
  });
  c.OnChange("LumiChannelUse", [&s](Origin o) {
    s.Wavelet.LayersDirty = true;
    // LRGB2 is set to match the new state of LumiChannelUse, whether it was switched on or off.
    s.Controls.SetChecked("LRGB2", s.Controls.Checked("LumiChannelUse"));
    if (o == Origin::User) wavelet::Calc_Waveletlayers(s);
  });
  // The second set of channel boxes stands for the first.
  for (auto [from, to] : {std::pair{"Redshow", "Showred"}, std::pair{"Greenshow", "Showgreen"}, std::pair{"Blueshow", "Showblue"}})
    c.OnChange(from, [&s, from = from, to = to](Origin o) { s.Controls.SetChecked(to, s.Controls.Checked(from), o); });
}

}  // namespace

void InstallColourTools(Session& s) {
  InstallColourMode(s);
  Controls& c = s.Controls;
  // The captions are written once here so they are right before any slider moves.
  WriteWeightCaptions(c);
  auto user = [&s](void (*fn)(Session&)) {
    return [&s, fn](Origin o) {
      if (o == Origin::User) fn(s);
    };
  };
  for (const char* n : kMixers)
    c.OnChange(n, [&s](Origin o) {
      // Captions follow every change, whatever its origin; the layers are rebuilt only for the
      // user's own moves.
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

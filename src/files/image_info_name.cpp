/*
 * Reads the controls into an ImageInfoSettings snapshot once, turns that snapshot into a file
 * name, and supplies the default name and folder that the save dialogs open with.
 * ReadImageInfoSettings treats a missing control as off or at position 0, and it reads an option's
 * detail controls only when that option is on. ImageInfoName then appends one "_"-prefixed part
 * per enabled option, in a fixed order.
 */
#include "files/image_info_name.hpp"

#include <cmath>
#include <filesystem>

#include "session/controls.hpp"
#include "session/rounding.hpp"
#include "session/session.hpp"
#include "wavelet/wavelet_controls.hpp"

namespace lumivane::files {

namespace {

// Rounds to the nearest whole number with RoundInt64 before formatting, so a gamma of 1.25 × 100
// shows as "125".
std::string Int(double v) { return std::to_string(RoundInt64(v)); }

}  // namespace

ImageInfoSettings ReadImageInfoSettings(const Controls& c) {
  // A missing control counts as unticked and a missing slider as position 0, which then makes
  // StackCount 1.
  auto on = [&](const char* name) { return c.Has(name) && c.Checked(name); };
  auto position = [&](const char* name) { return c.Has(name) ? c.Slider(name).Position : 0; };
  ImageInfoSettings st;
  st.ObjectName = c.Has("Objectnameedit") ? c.Text("Objectnameedit") : "";
  st.DateTime = c.Has("Datetimeedit") ? c.Text("Datetimeedit") : "";
  st.StackSize = on("Showstacksize");
  st.StackCount = position("StackSlider") + 1;
  st.Gaussian = c.Has("ConvolveMethod") && c.Index("ConvolveMethod") == 1;
  st.Scheme = on("ShowWaveletscheme");
  // The scheme's own controls are read only when the scheme is shown, and the layer loop below
  // stops at once when Values is off.
  if (st.Scheme) {
    st.LevelScheme = c.Index("Waveletscheme") == 1;
    st.LevelStep = c.Double("LevelStep");
    st.Multiplicant = c.Double("Multiplicant");
    st.Linked = on("LinkLayers1");
  }
  st.Values = on("Showwaveletvalues");
  for (size_t i = 0; st.Values && i < st.Layers.size(); ++i) {
    ImageInfoSettings::Layer& l = st.Layers[i];
    l.Shown = c.Checked(wavelet::kShowLayerNames[i]);
    l.Blur = c.Double(wavelet::kBlurLayerNames[i]);
    l.Gauss = c.Double(wavelet::kGaussLayerNames[i]);
    l.Slider = c.Slider(wavelet::kLayerSliderNames[i]).Position;
  }
  st.ContrastBrightness = on("Showcontrastbrightness");
  st.Contrast = position("ContrastSlider");
  st.Brightness = position("Brightnessslider");
  st.Gamma = on("Showgamma") && c.Has("Gamma1spin");
  if (st.Gamma) st.GammaValue = c.Double("Gamma1spin");
  st.Histogram = on("Histogramspeedbutton1") && c.Has("HistoChannel");
  if (st.Histogram) {
    st.HistoChannel = c.Text("HistoChannel");
    st.Low = c.Double("LovalSpin");
    st.High = c.Double("Hivalspin");
    st.HistoGamma = c.Double("GammaHisto");
  }
  st.Mixing = on("LRGBMixing");
  st.MixRed = position("RedLRGBSlider");
  st.MixGreen = position("GreenLRGBSlider");
  st.MixBlue = position("BLueLRGBSlider");
  // The mask part needs its show option ticked, a mask made and the clip controls present.
  st.Mask = on("ShowMaskInfo") && on("CreateMask") && c.Has("LoClip");
  if (st.Mask) {
    st.MaskGradient = c.Index("Mask_mode") == 1;
    st.MaskLow = c.Int("LoClip");
    st.MaskHigh = c.Int("HiClip");
    st.MaskFeather = c.Int("FeatherClip");
  }
  return st;
}

std::string ImageInfoName(const ImageInfoSettings& st) {
  // For example, with stack size 120 and a linked level scheme of step 2 and multiplier 3, the
  // name continues "_ST120_WSL2_3L".
  std::string t = st.ObjectName + "_" + st.DateTime;
  if (st.StackSize) t += "_ST" + std::to_string(st.StackCount);
  if (st.Scheme) {
    t += st.LevelScheme ? "_WSL" + Int(st.LevelStep) + "_" + Int(st.Multiplicant) : "_WSD";
    if (st.Gaussian) t += "G";
    if (st.Linked) t += "L";
  }
  if (st.Values) {
    t += "_WV";
    // Each of the six layers adds one part ending in "_": "X_" when hidden, "40_" for slider 40,
    // or "b200g1500v40_" with Gaussian convolution, blur 0.2 and gauss 1.5.
    for (const ImageInfoSettings::Layer& l : st.Layers) {
      if (!l.Shown) {
        t += "X_";
        continue;
      }
      if (st.Gaussian) t += "b" + Int(l.Blur * 1000) + "g" + Int(l.Gauss * 1000) + "v";
      t += std::to_string(l.Slider) + "_";
    }
  }
  // Contrast is shown as a percentage of 250 and brightness in quarters: positions 125 and 40 give
  // "_CB50_10".
  if (st.ContrastBrightness) t += "_CB" + Int(st.Contrast / 250.0 * 100) + "_" + Int(st.Brightness / 4.0);
  if (st.Gamma) t += "_GA" + Int(st.GammaValue * 100);
  if (st.Histogram)
    t += "_HI" + st.HistoChannel + "_" + Int(st.Low) + "_" + Int(st.High) + "_G" + Int(st.HistoGamma * 100);
  if (st.Mixing)
    t += "_LMIX_R" + std::to_string(st.MixRed) + "G" + std::to_string(st.MixGreen) + "B" + std::to_string(st.MixBlue);
  if (st.Mask)
    t += std::string(st.MaskGradient ? "_Mask_Gr-" : "_Mask_Cl-") + "L" + std::to_string(st.MaskLow) + "H" +
         std::to_string(st.MaskHigh) + "F" + std::to_string(st.MaskFeather);
  return t;
}

std::string ImageInfoName(const Session& s) { return ImageInfoName(ReadImageInfoSettings(s.Controls)); }

std::string DefaultSaveName(const Session& s) {
  const Controls& c = s.Controls;
  if (c.Has("ActiveImageinfo") && c.Checked("ActiveImageinfo")) return ImageInfoName(s);
  return c.Has("Objectnameedit") ? c.Text("Objectnameedit") : "";
}

std::string DefaultSaveFolder(Session& s) {
  const Controls& c = s.Controls;
  // The folder saved to last, which the save commands store; before any save it is the application
  // folder.
  const std::string last = s.KeyStore.Get("Files", "SaveDir", s.AppDir);
  if (!c.Has("SaveSubcontrol") || !c.Checked("SaveSubcontrol")) return last;
  const std::string name = c.Text("SaveSubdirname");
  const std::string recording = s.KeyStore.Get("Files", "Dir", "");
  // The subfolder must be a single plain name and the recording's folder must be known; otherwise
  // the last folder is used.
  if (recording.empty() || name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos)
    return last;
  const std::filesystem::path folder = std::filesystem::path(recording) / name;
  std::error_code ec;
  // Errors go to ec instead of throwing, and a folder that is still not a directory falls back to
  // the last folder.
  std::filesystem::create_directories(folder, ec);
  return std::filesystem::is_directory(folder, ec) ? folder.string() : last;
}

}  // namespace lumivane::files

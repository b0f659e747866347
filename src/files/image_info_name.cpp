#include "files/image_info_name.hpp"

#include <cmath>
#include <filesystem>

#include "session/controls.hpp"
#include "session/rounding.hpp"
#include "session/session.hpp"
#include "wavelet/wavelet_controls.hpp"

namespace lumivane::files {

namespace {

std::string Int(double v) { return std::to_string(RoundInt64(v)); }

}  // namespace

std::string ImageInfoName(const Session& s) {
  const Controls& c = s.Controls;
  auto on = [&](const char* name) { return c.Has(name) && c.Checked(name); };
  auto position = [&](const char* name) { return c.Has(name) ? c.Slider(name).Position : 0; };
  std::string t = (c.Has("Objectnameedit") ? c.Text("Objectnameedit") : "") + "_" +
                  (c.Has("Datetimeedit") ? c.Text("Datetimeedit") : "");
  if (on("Showstacksize")) t += "_ST" + std::to_string(position("StackSlider") + 1);
  const bool gaussian = c.Has("ConvolveMethod") && c.Index("ConvolveMethod") == 1;
  if (on("ShowWaveletscheme")) {
    if (c.Index("Waveletscheme") == 1) t += "_WSL" + Int(c.Double("LevelStep")) + "_" + Int(c.Double("Multiplicant"));
    else t += "_WSD";
    if (gaussian) t += "G";
    if (on("LinkLayers1")) t += "L";
  }
  if (on("Showwaveletvalues")) {
    t += "_WV";
    for (size_t i = 0; i < 6; ++i) {
      if (!c.Checked(wavelet::kShowLayerNames[i])) {
        t += "X_";
        continue;
      }
      if (gaussian)
        t += "b" + Int(c.Double(wavelet::kBlurLayerNames[i]) * 1000) + "g" + Int(c.Double(wavelet::kGaussLayerNames[i]) * 1000) + "v";
      t += std::to_string(c.Slider(wavelet::kLayerSliderNames[i]).Position) + "_";
    }
  }
  if (on("Showcontrastbrightness"))
    t += "_CB" + Int(position("ContrastSlider") / 250.0 * 100) + "_" + Int(position("Brightnessslider") / 4.0);
  if (on("Showgamma") && c.Has("Gamma1spin")) t += "_GA" + Int(c.Double("Gamma1spin") * 100);
  if (on("Histogramspeedbutton1") && c.Has("HistoChannel"))
    t += "_HI" + c.Text("HistoChannel") + "_" + Int(c.Double("LovalSpin")) + "_" + Int(c.Double("Hivalspin")) + "_G" +
         Int(c.Double("GammaHisto") * 100);
  if (on("LRGBMixing"))
    t += "_LMIX_R" + std::to_string(position("RedLRGBSlider")) + "G" + std::to_string(position("GreenLRGBSlider")) + "B" +
         std::to_string(position("BLueLRGBSlider"));
  if (on("ShowMaskInfo") && on("CreateMask") && c.Has("LoClip"))
    t += std::string(c.Index("Mask_mode") == 1 ? "_Mask_Gr-" : "_Mask_Cl-") + "L" + std::to_string(c.Int("LoClip")) + "H" +
         std::to_string(c.Int("HiClip")) + "F" + std::to_string(c.Int("FeatherClip"));
  return t;
}

std::string DefaultSaveName(const Session& s) {
  const Controls& c = s.Controls;
  if (c.Has("ActiveImageinfo") && c.Checked("ActiveImageinfo")) return ImageInfoName(s);
  return c.Has("Objectnameedit") ? c.Text("Objectnameedit") : "";
}

std::string DefaultSaveFolder(Session& s) {
  const Controls& c = s.Controls;
  const std::string last = s.KeyStore.Get("Files", "SaveDir", s.AppDir);
  if (!c.Has("SaveSubcontrol") || !c.Checked("SaveSubcontrol")) return last;
  const std::string name = c.Text("SaveSubdirname");
  const std::string recording = s.KeyStore.Get("Files", "Dir", "");
  if (recording.empty() || name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos)
    return last;
  const std::filesystem::path folder = std::filesystem::path(recording) / name;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return std::filesystem::is_directory(folder, ec) ? folder.string() : last;
}

}  // namespace lumivane::files

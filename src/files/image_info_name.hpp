// The settings summary that names saved pictures when "Use Imageinfo" is ticked: the object
// name and date, then, as the options ask, the stack size, the wavelet scheme and layer
// values, contrast and brightness, gamma, the histogram stretch, the colour mixing and the
// mask clips (SHow_waveletscheme).
#pragma once
#include <array>
#include <string>

namespace lumivane {
class Controls;
class Session;
}  // namespace lumivane

namespace lumivane::files {

// What the summary shows, read once from the controls (an option off leaves its part out).
struct ImageInfoSettings {
  std::string ObjectName, DateTime;
  bool StackSize = false;  // Showstacksize
  int StackCount = 0;      // StackSlider + 1
  bool Scheme = false;     // ShowWaveletscheme
  bool LevelScheme = false;  // Waveletscheme item 1, with its step and multiplier
  double LevelStep = 0, Multiplicant = 0;
  bool Gaussian = false;   // ConvolveMethod item 1
  bool Linked = false;     // LinkLayers1
  bool Values = false;     // Showwaveletvalues
  struct Layer {
    bool Shown = false;
    double Blur = 0, Gauss = 0;
    int Slider = 0;
  };
  std::array<Layer, 6> Layers{};
  bool ContrastBrightness = false;
  int Contrast = 0, Brightness = 0;  // slider positions
  bool Gamma = false;
  double GammaValue = 1;
  bool Histogram = false;  // the histogram tool is shown
  std::string HistoChannel;
  double Low = 0, High = 0, HistoGamma = 1;
  bool Mixing = false;     // LRGBMixing
  int MixRed = 0, MixGreen = 0, MixBlue = 0;
  bool Mask = false;       // ShowMaskInfo with a mask made
  bool MaskGradient = false;
  int MaskLow = 0, MaskHigh = 0, MaskFeather = 0;
};
ImageInfoSettings ReadImageInfoSettings(const Controls& c);

std::string ImageInfoName(const ImageInfoSettings& st);
std::string ImageInfoName(const Session& s);

// The default name of a saved picture: the summary with ActiveImageinfo, else the object name.
std::string DefaultSaveName(const Session& s);

// The folder the save dialogs open in: with "Save to default Subdir" the recording's folder
// + the subfolder's name (made when missing; a name that is no plain folder name is not
// used), else the folder saved to last (the working folder at first).
std::string DefaultSaveFolder(Session& s);

}  // namespace lumivane::files

/*
 * Copies the save-related control values into a SaveSettings, including the four stamp lines
 * composed as text.
 */
#include "files/save_settings.hpp"

#include "session/controls.hpp"
#include "wavelet/wavelet_controls.hpp"

namespace lumivane::files {

SaveSettings ReadSaveSettings(const Controls& c) {
  SaveSettings st;
  st.GreyPng = !c.Checked("Colourprocess2");
  st.ColourFits = c.Checked("Colourstack");
  st.Angle = c.Double("RxSpinEdit4");
  st.Stamp = c.Checked("StampImage");
  std::string values;
  // The layer slider positions are joined by "_", for example "10_0_5", and follow "Wvalues" with
  // no space.
  for (const char* n : wavelet::kLayerSliderNames) values += (values.empty() ? "" : "_") + std::to_string(c.Slider(n).Position);
  st.StampLines = {"Name  " + c.Text("Objectnameedit") + "_" + c.Text("Datetimeedit"),
                   "Stack " + std::to_string(c.Slider("StackSlider").Position + 1),
                   "WScheme " + std::to_string(c.Int("LevelStep")) + "_" + std::to_string(c.Int("Multiplicant")),
                   "Wvalues" + values};
  st.RegionStack = c.Index("StackSizeOption") == 3;
  st.ScaledStack = c.Checked("Resampled") || c.Checked("Drizzling");
  st.Crop = c.Checked("ShowCropArea");
  return st;
}

}  // namespace lumivane::files

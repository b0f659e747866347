#include "stack/stack_controls.hpp"

#include "session/controls.hpp"
#include "session/session.hpp"
#include "stack/stack_slider.hpp"

namespace lumivane::stack {

void RegisterStackControls(Controls& c) {
  const std::string s = "stack";

  // Size of the stacked image: 0 default, 1 all shifted frames, 2 common area, 3 region of
  // interest. Item 1 ticks the hidden Expandstack.
  c.AddChoice(s, "StackSizeOption", {"Default", "Maximum", "Minimum", "Region of interest"}, 0);
  c.AddCheck(s, "Expandstack", false);
  c.AddInt(s, "Edgewidth", 0, 100, 0);

  // Local geometry.
  c.AddInt(s, "IDWPts", 1, 4, 3);
  c.Describe("IDWPts", "",
             "This controls the number of nearby alignpoints used to calculate the position of a pixel in the stacked "
             "image");
  c.AddCheck(s, "CorrectGeometryCheckbox", true, "Correct geometry");
  c.Describe("CorrectGeometryCheckbox", "Correct geometry",
             "When Active this will move the initial alignpoints to the average geometry (default=ON)");

  // Intensity.
  c.AddCheck(s, "Histostretch", false);
  c.Describe("Histostretch", "", "When Active this will stretch the image-contrast to use the whole intensity-range (0-255)");
  c.AddCheck(s, "NewIntensBalance", false, "Normalization of frame intensity");
  c.AddCheck(s, "RedBlueSwap", false, "Swap Red/Blue Channel");
  c.AddCheck(s, "derotate1", false, "De-rotate images");
  // Beside the whole-pixel shifts of the design: bilinear samples at the fractional shift.
  c.AddCheck(s, "SubpixelStack", false, "Sub-pixel stacking");
  c.Describe("SubpixelStack", "Sub-pixel stacking",
             "When Active every pixel is sampled at its exact shift (bilinear) instead of the nearest whole pixel");
  // How sub-pixel samples are taken: bilinear (the first sub-pixel form), or bicubic, which
  // keeps more of the frame's detail.
  c.AddChoice(s, "SubpixelInterpolation", {"Bilinear", "Bicubic"}, 0);
  c.Describe("SubpixelInterpolation", "Sub-pixel sampling",
             "How sub-pixel stacking samples between pixels: bilinear, or bicubic (sharper)");
  c.AddCheck(s, "UseDarkframe", false, "Use Darkframe");
  // Shows how many frames covered each pixel of the stack, in red.
  c.AddCheck(s, "Showstackcount", false, "Show stack count");
  c.AddDouble(s, "DarkframeAdjust", 0.0, 10.0, 1.0, 0.5, 1);
  c.Describe("DarkframeAdjust", "Darkframe Factor", "This can be used to increase/decrease the effect of a darkframe");

  // One point's own limits on the stacking page: the point shown, its difference cutoff
  // (New_Multi_Difslider, 0 = no cutoff, mirrored per mille into the hidden Multi_DifSlider).
  c.AddInt(s, "Multi_Alignpt_graph", 1, 100, 1);
  c.AddSlider(s, "New_Multi_Difslider", 0, 1000, 0);
  c.AddSlider(s, "Multi_DifSlider", 0, 1000, 1000);

  // Resampling and drizzling (the switches and the factor are the session's).
  c.AddChoice(s, "ResampleMethod", {"Bell", "Bspline", "Lanczos", "Mitchell"}, 2);
  c.AddDouble(s, "PixFrac", 0.1, 2.0, 0.5, 0.1, 1);
  c.Describe("PixFrac", "", "The drizzlefactor controls the size of the \"droplets\" during drizzling");

  // Registered sequence export and what follows a stack.
  c.AddInt(s, "SaveAVIframerate", 1, 1000, 25, 5);
  c.AddChoice(s, "Registeravichoice", {"Original size", "Minimum area", "Maximum area", "Region of interest"}, 0);
  c.AddCheck(s, "SortOnQuality", false, "Sort on quality");
  c.AddCheck(s, "PrefilterSaveAVI", false, "Prefilter");
  c.Describe("PrefilterSaveAVI", "Prefilter", "When Active the frames are written with the pre-filter, dark and flat");
  // The encoders offered: uncompressed 24-bit, uncompressed grey, lossless FFV1, Motion JPEG.
  c.AddChoice(s, "FourCCCombo", {"DIB ", "Y800", "FFV1", "MJPG"}, 0);
  c.AddInt(s, "CompressQual", 0, 10000, 7500, 100);
  c.AddChoice(s, "MethodIntegratedAVI", {"Moving average", "Compressed"}, 0);
  c.AddInt(s, "Integratestep", 3, 50, 5, 2);
  c.AddCheck(s, "StacktoWavelet1", false);
}

void InstallStacking(Session& s) {
  for (const char* name : {"StackSlider", "differencecutslider"})
    s.Controls.OnChange(name, [&s](Origin) { Set_Stackslider(s); });
}

}  // namespace lumivane::stack

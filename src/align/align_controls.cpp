#include "align/align_controls.hpp"

#include "session/controls.hpp"

namespace lumivane::align {

namespace {

void RegisterPointControls(Controls& c, const std::string& s) {
  c.AddInt(s, "Dist", 10, 200, 30, 5);
  c.AddInt(s, "MatrixEdgesetting", 0, 128, 20);
  c.Describe("MatrixEdgesetting", "", "The space between alignpoints and the edge of the image ");
  // How the brightness of a point's area is measured: disc mean, 3x3 mean, darkest pixel.
  c.AddChoice(s, "Intensity_selection", {"Default", "3x3 mean", "Minimum"}, 0);
  c.AddInt(s, "LowIntensity", 0, 200, 30);
  c.Describe("LowIntensity", "", "Lowest average intensity for alignpoint-area");
  c.AddInt(s, "HighIntensity", 0, 255, 230);
  c.Describe("HighIntensity", "", "Highest average intensity for Alignpoint-area");
  c.AddDouble(s, "WeakestAlignPoint", 0.0005, 0.99, 0.0005, 0.001, 5);
  c.AddInt(s, "blocksize", 10, 100, 35);
  c.AddInt(s, "NoOfPoints", 0, 2000, 200, 10);
  // Max follows the number of points found; Tag keeps the share last chosen, in percent.
  c.AddSlider(s, "sensitivity", 0, 2000, 150);
  c.SetSliderTag("sensitivity", 50);
  // The number of points used; its maximum follows the number placed.
  c.AddInt(s, "NoAlignpoints", 0, 2000, 0, 10);
  c.AddCheck(s, "UseScanFrames", false, "Use Scanframes");
  c.Describe("UseScanFrames", "",
             "When active the alignpoints (when using estimate) will be kept inside the scanframe-area");
  c.AddCheck(s, "SetRegionofInterestbutton1", false, "Region of interest");
  c.AddCheck(s, "ShowROI", false, "Show ROI");
  c.AddCheck(s, "Alignsections", false, "Show triangles");
  // Point files found beside the recording.
  c.AddChoice(s, "LAPlist", {}, -1);
  c.Describe("LAPlist", "", "Previously saved sets of alignpoints");
}

void RegisterPrefilterControls(Controls& c, const std::string& s) {
  c.AddCheck(s, "Normalize", false, "Normalize");
  c.Describe("Normalize", "Normalize", "Normalizing minimizes fluctations in image-brightness during alignment");
  c.AddCheck(s, "PreBlur", false, "Blur(radius)");
  c.AddInt(s, "BlurSpin", 1, 255, 1);
  c.Describe("BlurSpin", "", "Gaussian Blur Radius");
  c.AddCheck(s, "PreGradient", false, "Gradient");
  c.AddInt(s, "Gradientmeth", 1, 3, 3);
  c.Describe("Gradientmeth", "", "Gradient Radius");
  c.AddInt(s, "GradientSpin", 1, 255, 3);
  c.Describe("GradientSpin", "", "Gradient Dividor");
  c.AddCheck(s, "Pregamma", false, "Gamma");
  c.Describe("Pregamma", "Gamma", "Use a gamma-value to change the image-contrast");
  c.AddDouble(s, "Previewgamma", 0.001, 3.0, 1.0, 0.1, 3);
  c.Describe("Previewgamma", "", "Gamma setting during alignment");
  c.AddCheck(s, "PreStretch", false, "Stretch");
  c.Describe("PreStretch", "Stretch", "Stretch the histogram of the image");
  c.AddInt(s, "StretchLo", 0, 255, 0, 10);
  c.AddInt(s, "Stretchhi", 0, 255, 255, 10);
  c.AddCheck(s, "negative", false, "Negative");
  c.Describe("negative", "Negative", "Use a negative image during alignment");
}

void RegisterTrackingControls(Controls& c, const std::string& s) {
  c.AddInt(s, "MultiScaleLevels", 0, 5, 2);
  c.AddInt(s, "MultiScaleSearcharea", 5, 200, 40, 5);
  c.AddInt(s, "MaxMultiScalePoints", 5, 250, 20, 5);
  c.Describe("MaxMultiScalePoints", "", "Set max. number of Alignpoints for MultiScale Alignment");
  c.AddInt(s, "BlockScan1", 5, 200, 30, 5);
  c.Describe("BlockScan1", "", "Size of the area used during alignment for each Alignpoint");
  c.AddInt(s, "MaxMove", 2, 30, 5, 5);
  c.Describe("MaxMove", "", "Maximum allowed movement in pixels between Alignpoints");
  c.AddCheck(s, "DisqualAp", false, "Disqualify");
  c.AddCheck(s, "GravityCentre", false, "Align by Centre of gravity");
  c.AddCheck(s, "Initial_guess", true, "Predict track");
  c.AddCheck(s, "UseSmoothing", false, "Smooth");
  c.AddInt(s, "Smoothfilter", 1, 50, 15);
  c.AddCheck(s, "DerotateAlign", false, "Derotate");
  c.AddInt(s, "GravityLo", 0, 256, 0, 2);
  // Run the following stages on their own once alignment is done.
  c.AddCheck(s, "AligntoWavelet1", false);
  c.Describe("AligntoWavelet1", "", "When active pressing ALIGN will Align, Limit and Stack the images automatically");
  c.AddCheck(s, "AligntoStack1", false);
}

void RegisterLimitControls(Controls& c, const std::string& s) {
  // 0 relative quality, 1 best frames in percent, 2 number of frames, 3 number of best
  // frames shared by every point.
  c.AddChoice(s, "LimitMethod", {"Quality (%)", "Best frames (%)", "Number of frames", "Limit ( X best Frames)"}, 1);
  c.Describe("LimitMethod", "", "Choose the method to select frames for stacking");
  c.AddInt(s, "OptimizeQualitySpin", 0, 100, 80, 5);
  c.AddInt(s, "LimitNoOfFrames", 0, 5000, 200, 5);
  // Ticked by the preselection of the best-frames methods: every point uses the same frames.
  c.AddCheck(s, "LimitToTotal1", false, "Limit ( X best Frames)");
  // 1: every point uses only the frames in which it is among its own best.
  c.AddChoice(s, "MultiAlign", {"Whole frames", "Per alignment point"}, 1);
  c.AddInt(s, "LimitStack", 1, 10000, 1);
  // Frame-level difference cut, per mille (1000: no cut); read by stacking.
  c.AddSlider(s, "differencecutslider", 0, 1000, 1000);
  // Each point's residual motion drawn over the preview after alignment.
  c.AddCheck(s, "ShowAlignData", false, "Show align data");
}

}  // namespace

void RegisterAlignControls(Controls& c) {
  const std::string s = "align";
  RegisterPointControls(c, s);
  RegisterPrefilterControls(c, s);
  RegisterTrackingControls(c, s);
  RegisterLimitControls(c, s);
}

}  // namespace lumivane::align

#include "finish/finish_controls.hpp"

#include <string>
#include <tuple>
#include <vector>

#include "session/controls.hpp"

namespace lumivane::finish {

namespace {

void RegisterToneControls(Controls& c, const std::string& s) {
  c.AddDouble(s, "Gamma1spin", 0.1, 10.0, 1.0, 0.1, 2);
  c.Describe("Gamma1spin", "", "Changing the gamma-value will erase user specified curves");
  // The curve is drawn with straight lines through its knots (the tables stay smooth).
  c.AddCheck(s, "Linearspline", false);
  c.Describe("Linearspline", "Linear", "");
  // Channel of the gamma and histogram tools; its item text is what the settings keep.
  c.AddChoice(s, "HistoChannel", {"RGB", "R", "G", "B"}, 0);
  c.AddDouble(s, "GammaHisto", 0.1, 4.0, 1.0, 0.1, 2);
  c.AddInt(s, "LovalSpin", 0, 256, 0);
  c.AddInt(s, "Hivalspin", 0, 255, 255);
  // Every marker change is applied at once while this is checked.
  c.AddCheck(s, "Directstretch", false, "Direct");
  c.AddCheck(s, "Log", false, "Log-based graph");
  // Half-width of the averaging of the drawn histograms.
  c.AddInt(s, "HistoSmoother", 1, 20, 7);

  // The two level boxes show contrast and brightness (the display pass's sliders, registered
  // with it) in percent and display units.
  c.AddInt(s, "Contrastlevel", 0, 400, 100);
  c.AddInt(s, "Brightnesslevel", -127, 128, 0);
  // A session reset keeps contrast, brightness and gamma while this is checked.
  c.AddCheck(s, "HoldContrastBrightness", false);
}

void RegisterColourControls(Controls& c, const std::string& s) {
  // Balance factors and offsets are the display pass's (registered with it).
  // Shift of the red and blue planes as seen on the screen: x to the right, y upwards.
  for (const char* name : {"RDXSpin", "RdySpin", "BDXspin", "BDYSpin"}) c.AddInt(s, name, -100, 100, 0);
  c.AddCheck(s, "SHOW_RGBALIGN_AREA", false, "Show Area");
  // The estimate finds the shifts to a fraction of a pixel and the planes are interpolated.
  c.AddCheck(s, "RGBSubpixelShift", false, "Sub-pixel shifts");
  c.Describe("RGBSubpixelShift", "Sub-pixel shifts",
             "The estimate finds the shifts to a tenth of a pixel; red and blue are interpolated");
  // A luminance synthesised from the mixed channels (mirrors LRGB2).
  c.AddCheck(s, "CreateLuminance", false, "Create Luminance from RGB");
  // The Finalize page's channel boxes, standing for Showred, Showgreen and Showblue.
  for (auto [name, caption, colour] : {std::tuple{"Redshow", "Red", "red"}, std::tuple{"Greenshow", "Green", "green"},
                                       std::tuple{"Blueshow", "Blue", "blue"}}) {
    c.AddCheck(s, name, true, caption);
    c.Describe(name, caption, std::string("When active, the ") + colour + " colour will be visible");
  }
}

void RegisterGeometryControls(Controls& c, const std::string& s) {
  c.AddInt(s, "ResizeRatio", 10, 200, 100, 10);
  c.Describe("ResizeRatio", "Resize Ratio (%)", "");
  // The resize tool's explicit size (Use settings), aspect, filter and mirroring.
  c.AddInt(s, "ImageSizeX", 1, 5000, 1, 10);
  c.AddInt(s, "ImageSizey", 1, 5000, 1, 10);
  c.AddCheck(s, "MaintainAspect", true, "Maintain Aspectratio");
  c.AddChoice(s, "ResizeFilters", {"Bell", "B-Spline", "Lanczos", "Mitchell"}, 2);
  c.Describe("ResizeFilters", "Resample function", "");
  c.AddCheck(s, "ResizeFlipx", false, "Flip X ");
  c.AddCheck(s, "ResizeFlipy", false, "Flip Y");
  // The rotation angle (RxSpinEdit4) and the crop switch (ShowCropArea) are the savers'
  // (registered with them); the combo writes 15 * item into the angle.
  std::vector<std::string> angles;
  for (int a = 0; a <= 360; a += 15) angles.push_back(std::to_string(a));
  c.AddChoice(s, "ComboBox2", std::move(angles), 0);
}

void RegisterMaskControls(Controls& c, const std::string& s) {
  c.AddChoice(s, "Mask_mode", {"Lo-Hi Intensity", "Lo Hi Gradient"}, 0);
  c.AddInt(s, "LoClip", 0, 255, 0);
  c.Describe("LoClip", "Low", "");
  c.AddInt(s, "HiClip", 0, 255, 255);
  c.Describe("HiClip", "High", "");
  c.AddInt(s, "FeatherClip", 1, 150, 5);
  c.Describe("FeatherClip", "Feather", "Create a smooth zone between mask and non-masked areas");
  c.AddInt(s, "MaskRadius", 1, 150, 2);
  c.Describe("MaskRadius", "Radius", "");
  // The overlay or the masked picture is shown; a loaded mask replaces the clip settings.
  c.AddChoice(s, "MaskMethod", {"Mask", "Wavelets (masked)"}, 0);
  c.AddCheck(s, "UseLoadedMask", false, "Use Loaded");
  c.AddCheck(s, "LogMaskGraph", false, "Log based graph");
}

void RegisterInspectionControls(Controls& c, const std::string& s) {
  // The line graph: pen width, what it reads, the point shown along the line.
  c.AddInt(s, "Linechartwidth", 1, 10, 1);
  c.Describe("Linechartwidth", "Linewidth", "");
  c.AddChoice(s, "Linegraphorigin", {"Stack", "Wavelet", "Screen", "Layer1"}, 0);
  c.AddSlider(s, "linegraphslider", 1, 1000, 1);
  // The zoom: enlargement and filter.
  c.AddDouble(s, "Zoomresample", 1.0, 4.0, 2.0, 0.5, 1);
  c.Describe("Zoomresample", "", "Set the enlargement to display in the zoomed area");
  const std::vector<std::string> filters{"Bell", "Bspline", "Lanczos", "Mitchell"};
  c.AddChoice(s, "ZoompanelMethod", filters, 2);
  // The comparison strip: the slot that receives, the enlargement and its filter.
  c.AddChoice(s, "CompareSelector", {"Top", "Bottom"}, 0);
  c.Describe("CompareSelector", "Active", "");
  c.AddChoice(s, "Comparemultiply", {"1x", "2x"}, 0);
  c.AddChoice(s, "Compareresample", filters, 0);
}

}  // namespace

void RegisterFinishControls(Controls& c) {
  const std::string s = "finish";
  RegisterToneControls(c, s);
  RegisterColourControls(c, s);
  RegisterGeometryControls(c, s);
  RegisterMaskControls(c, s);
  RegisterInspectionControls(c, s);
}

}  // namespace lumivane::finish

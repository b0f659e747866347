#include "finish/rgb_align_tool.hpp"

#include <algorithm>
#include <climits>

#include "finish/rgb_shift_estimate.hpp"
#include "session/rounding.hpp"
#include "session/session.hpp"
#include "wavelet/wavelet_stage.hpp"

namespace lumivane::finish {

namespace {

constexpr const char* kShiftSpins[] = {"RDXSpin", "RdySpin", "BDXspin", "BDYSpin"};

}  // namespace

void ShiftsFromSpins(Session& s) {
  const Controls& c = s.Controls;
  RgbAlignment& a = s.Finishing.RgbAlignment;
  a.RedShift = {-RoundInt(c.Double("RDXSpin")), RoundInt(c.Double("RdySpin"))};
  a.BlueShift = {-RoundInt(c.Double("BDXspin")), RoundInt(c.Double("BDYSpin"))};
  s.Wavelet.LayersDirty = true;
  wavelet::PrepareWorkPlanes(s);
  wavelet::Change_Layers(s);
}

void RectAroundPoints(Session& s) {
  const AlignPoints& p = s.AlignPoints;
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  for (int k = 1; k <= p.PlacedCount; ++k) {
    const int x = RoundInt(p[k].X), y = RoundInt(p[k].Y);
    left = std::min(left, x), right = std::max(right, x);
    top = std::min(top, y), bottom = std::max(bottom, y);
  }
  if (p.PlacedCount < 1) left = top = 0, right = s.Data.StackSizeW - 1, bottom = s.Data.StackSizeH - 1;
  // Output pixel x shows frame pixel x + offset - origin.
  const StackGeometry& g = s.Stack.StackImage.Geometry;
  const int dx = g.SampleOffsetX - g.StackOrigin.OriginX, dy = g.SampleOffsetY - g.StackOrigin.OriginY;
  s.Finishing.RgbAlignment.RGBAlignRect = {left - 10 - dx, top - 10 - dy, right + 10 - dx, bottom + 10 - dy};
}

bool RGBShifterClick(Session& s) {
  const ImageDataSection& d = s.Data;
  const int w = d.StackSizeW, h = d.StackSizeH;
  if (!s.Controls.Checked("Colourstack")) return false;  // a grey stack has one plane to speak of
  for (const FloatPlane& p : d.StackPlanes)
    if (w < 1 || h < 1 || p.Width() < w || p.Height() < h) return false;
  Host& host = s.host();
  const RgbSearchWindow win = SearchWindowOf(s.Finishing.RgbAlignment.RGBAlignRect, w, h);
  auto step = [&](int done) {
    host.SetProgress(done, 2 * kRgbSearchReach);
    return !s.CancelRequested.load();
  };
  s.CancelRequested = false;
  host.SetStatusText(kStatusActivity, "Search Red ");
  const ChannelShift red = EstimateChannelShift(d.StackPlanes[1], d.StackPlanes[0], w, h, win, step);
  host.SetStatusText(kStatusActivity, "Search Blue ");
  const ChannelShift blue = EstimateChannelShift(d.StackPlanes[1], d.StackPlanes[2], w, h, win, step);
  if (s.CancelRequested) return false;
  RgbAlignment& a = s.Finishing.RgbAlignment;
  a.ResetFine();
  if (s.Controls.Has("RGBSubpixelShift") && s.Controls.Checked("RGBSubpixelShift")) {
    const FineShift r = RefineChannelShift(d.StackPlanes[1], d.StackPlanes[0], w, h, win, red);
    const FineShift b = RefineChannelShift(d.StackPlanes[1], d.StackPlanes[2], w, h, win, blue);
    a.RedFineX = r.dx - red.dx, a.RedFineY = r.dy - red.dy;
    a.BlueFineX = b.dx - blue.dx, a.BlueFineY = b.dy - blue.dy;
  }
  host.SetProgress(100, 100);
  host.SetStatusText(kStatusActivity, "RGB ALIGNMENT done ");
  Controls& c = s.Controls;
  c.SetInt("BDXspin", -blue.dx, Origin::Replay);
  c.SetInt("BDYSpin", blue.dy, Origin::Replay);
  c.SetInt("RDXSpin", -red.dx, Origin::Replay);
  c.SetInt("RdySpin", red.dy, Origin::Replay);
  ShiftsFromSpins(s);
  if (c.Has("SHOW_RGBALIGN_AREA")) c.SetChecked("SHOW_RGBALIGN_AREA", false);
  return true;
}

void InstallRgbAlignTool(Session& s) {
  for (const char* name : kShiftSpins)
    s.Controls.OnChange(name, [&s](Origin o) {
      if (o == Origin::Replay) return;
      s.Finishing.RgbAlignment.ResetFine();  // edited by hand: whole pixels
      ShiftsFromSpins(s);
    });
  s.Controls.OnChange("RGBSubpixelShift", [&s](Origin) {
    s.Wavelet.LayersDirty = true;
    wavelet::PrepareWorkPlanes(s);
    wavelet::Change_Layers(s);
  });
}

}  // namespace lumivane::finish

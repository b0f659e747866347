/*
 * Turns the red and blue shift spin edits into the session's RgbAlignment and redraws, sets the
 * compared rectangle from the alignment points, and runs the automatic estimate. RGBShifterClick
 * estimates red, then blue, against plane 1, writes the results into the spins with
 * Origin::Replay, and then applies them once through ShiftsFromSpins. The spin handlers that
 * InstallRgbAlignTool registers ignore Replay changes, so the fine remainders the estimate stored
 * survive, while a hand edit drops them to whole pixels.
 */
#include "finish/rgb_align_tool.hpp"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <utility>

#include "finish/rgb_shift_estimate.hpp"
#include "session/rounding.hpp"
#include "session/session.hpp"
#include "wavelet/wavelet_stage.hpp"

namespace lumivane::finish {

namespace {

// The spins whose hand edits InstallRgbAlignTool turns into shifts.
constexpr const char* kShiftSpins[] = {"RDXSpin", "RdySpin", "BDXspin", "BDYSpin"};

}  // namespace

void ShiftsFromSpins(Session& s) {
  const Controls& c = s.Controls;
  RgbAlignment& a = s.Finishing.RgbAlignment;
  // Only x is negated; the spin values are rounded to whole pixels.
  a.RedShift = {-RoundInt(c.Double("RDXSpin")), RoundInt(c.Double("RdySpin"))};
  a.BlueShift = {-RoundInt(c.Double("BDXspin")), RoundInt(c.Double("BDYSpin"))};
  s.Wavelet.LayersDirty = true;
  wavelet::PrepareWorkPlanes(s);
  wavelet::Change_Layers(s);
}

void RectAroundPoints(Session& s) {
  const AlignPoints& p = s.AlignPoints;
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  // Points are numbered from 1 to PlacedCount.
  for (int k = 1; k <= p.PlacedCount; ++k) {
    const int x = RoundInt(p[k].X), y = RoundInt(p[k].Y);
    left = std::min(left, x), right = std::max(right, x);
    top = std::min(top, y), bottom = std::max(bottom, y);
  }
  // With no points placed, the whole stack is used; after the margin below, it reaches 10 pixels
  // outside the image, which SearchWindowOf then cuts.
  if (p.PlacedCount < 1) left = top = 0, right = s.Data.StackSizeW - 1, bottom = s.Data.StackSizeH - 1;
  // Output pixel x shows frame pixel x + offset - origin.
  const StackGeometry& g = s.Stack.StackImage.Geometry;
  const int dx = g.SampleOffsetX - g.StackOrigin.OriginX, dy = g.SampleOffsetY - g.StackOrigin.OriginY;
  // Example: a point at x 100 with SampleOffsetX 5 and OriginX 2 gives dx 3 and left = 100 - 10 -
  // 3 = 87.
  s.Finishing.RgbAlignment.RGBAlignRect = {left - 10 - dx, top - 10 - dy, right + 10 - dx, bottom + 10 - dy};
}

namespace {

// What the user is told when a plane found no clear match: which, and that it stays put.
std::string NoMatchText(const ChannelShiftEstimate& red, const ChannelShiftEstimate& blue) {
  std::string which, best;
  char number[32];
  for (const auto& [name, e] : {std::pair{"red", &red}, std::pair{"blue", &blue}}) {
    if (e->Matched) continue;
    std::snprintf(number, sizeof number, "%.2f", e->Match);
    // Names and values are joined with " and " in the same order, so "red and blue" pairs with
    // "0.31 and 0.12".
    which += which.empty() ? name : std::string(" and ") + name;
    best += best.empty() ? number : std::string(" and ") + number;
  }
  // Called only when at least one plane failed, so the singular text applies exactly when the
  // other one matched.
  return "No clear match of " + which + " with green in the area (best correlation " + best +
         ", 1 is a perfect match); " + (red.Matched || blue.Matched ? "that shift stays 0." : "the shifts stay 0.") +
         " Place the area on the planet's detail and try again.";
}

}  // namespace

bool RGBShifterClick(Session& s) {
  const ImageDataSection& d = s.Data;
  const int w = d.StackSizeW, h = d.StackSizeH;
  if (!s.Controls.Checked("Colourstack")) return false;  // a grey stack has one plane to speak of
  for (const FloatPlane& p : d.StackPlanes)
    if (w < 1 || h < 1 || p.Width() < w || p.Height() < h) return false;
  Host& host = s.host();
  const RgbSearchWindow win = SearchWindowOf(s.Finishing.RgbAlignment.RGBAlignRect, w, h);
  // Red reports steps 1..3 and blue, after base is raised to 3, reports 4..6 of the total of 6.
  int base = 0;
  auto step = [&](int done) {
    // Waits first, so cancelling during a pause is seen on the same step.
    s.Progress.WaitWhilePaused(s.CancelRequested);
    host.SetProgress(base + done, 2 * kRgbEstimateSteps);
    return !s.CancelRequested.load();
  };
  host.SetProgress(0, 2 * kRgbEstimateSteps);
  host.SetStatusText(kStatusActivity, "Search Red ");
  const ChannelShiftEstimate red = EstimateChannelShift(d.StackPlanes[1], d.StackPlanes[0], w, h, win, step);
  base = kRgbEstimateSteps;
  ChannelShiftEstimate blue;
  // Blue is skipped once red is cancelled; its default estimate is not marked Cancelled, and the
  // red test catches the case.
  if (!red.Cancelled) {
    host.SetStatusText(kStatusActivity, "Search Blue ");
    blue = EstimateChannelShift(d.StackPlanes[1], d.StackPlanes[2], w, h, win, step);
  }
  if (red.Cancelled || blue.Cancelled) {
    host.SetStatusText(kStatusActivity, "RGB alignment cancelled");
    return false;
  }
  // A plane without a clear match keeps no shift (its estimate is 0, 0).
  const ChannelShift r = red.Whole(), b = blue.Whole();
  RgbAlignment& a = s.Finishing.RgbAlignment;
  // The fine parts are cleared first, so without RGBSubpixelShift only whole pixels remain.
  // Example: Dx 2.3 rounds to 2 with a remainder of 0.3, and Dx 2.6 rounds to 3 with -0.4.
  a.ResetFine();
  if (s.Controls.Has("RGBSubpixelShift") && s.Controls.Checked("RGBSubpixelShift")) {
    a.RedFineX = red.Dx - r.dx, a.RedFineY = red.Dy - r.dy;
    a.BlueFineX = blue.Dx - b.dx, a.BlueFineY = blue.Dy - b.dy;
  }
  host.SetProgress(100, 100);
  host.SetStatusText(kStatusActivity, "RGB ALIGNMENT done ");
  Controls& c = s.Controls;
  // Replay keeps the spin handlers from resetting the fine parts; x is negated because
  // ShiftsFromSpins negates it back.
  c.SetInt("BDXspin", -b.dx, Origin::Replay);
  c.SetInt("BDYSpin", b.dy, Origin::Replay);
  c.SetInt("RDXSpin", -r.dx, Origin::Replay);
  c.SetInt("RdySpin", r.dy, Origin::Replay);
  ShiftsFromSpins(s);
  if (c.Has("SHOW_RGBALIGN_AREA")) c.SetChecked("SHOW_RGBALIGN_AREA", false);
  if (!red.Matched || !blue.Matched) CALLMessagedlg(s, "RGB Alignment", NoMatchText(red, blue));
  return true;
}

void InstallRgbAlignTool(Session& s) {
  for (const char* name : kShiftSpins)
    s.Controls.OnChange(name, [&s](Origin o) {
      // Changes made by RGBShifterClick arrive as Replay and are already applied by its own
      // ShiftsFromSpins call.
      if (o == Origin::Replay) return;
      s.Finishing.RgbAlignment.ResetFine();  // edited by hand: whole pixels
      ShiftsFromSpins(s);
    });
  s.Controls.OnChange("RGBSubpixelShift", [&s](Origin) {
    // The stored shifts and fine parts stay; the work planes are only refilled and the picture is
    // recombined.
    s.Wavelet.LayersDirty = true;
    wavelet::PrepareWorkPlanes(s);
    wavelet::Change_Layers(s);
  });
}

}  // namespace lumivane::finish

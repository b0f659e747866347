/*
 * Read-only sampling for the Wavelet page's inspection views. LineProfile walks a line in
 * ProfileSteps steps and averages the three colour values at each point, read from one of four
 * sources. ZoomPicture and UpdateCompareStrip cut a square or a strip from the shown picture with
 * Piece, black outside the image, and resample it through ResizePicture. The strip belongs to the
 * caller and its other slot survives between calls. The difference rows therefore compare the
 * latest picture against the slot filled earlier.
 */
#include "finish/inspection_views.hpp"

#include <algorithm>
#include <cmath>

#include "finish/image_resize.hpp"
#include "session/controls.hpp"
#include "session/rounding.hpp"
#include "session/session.hpp"

namespace lumivane::finish {

namespace {

// A w x h piece of `shown` from (x0, y0), black where it leaves the picture.
Bitmap24 Piece(const Bitmap24& shown, int x0, int y0, int w, int h) {
  Bitmap24 out(w, h);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* to = out.Row(y);
    // Each row is blacked first, so rows and columns outside the picture stay black.
    std::fill_n(to, 3 * w, std::uint8_t{0});
    const int sy = y0 + y;
    if (sy < 0 || sy >= shown.Height()) continue;
    // Columns are clipped to the picture. With x0 = -10, w = 50 and a width of 30, from = 10 and
    // until = 40, so source columns 0..29 fill 10..39.
    const int from = std::max(0, -x0), until = std::min(w, shown.Width() - x0);
    if (from < until) std::copy_n(shown.Row(sy) + 3 * (x0 + from), 3 * (until - from), to + 3 * from);
  }
  return out;
}

double PlaneSum(const std::array<FloatPlane, 3>& planes, int x, int y) {
  // Only upper bounds are checked, so callers pass non-negative coordinates. A plane too small for
  // the point gives 0.
  for (const FloatPlane& p : planes)
    if (x >= p.Width() || y >= p.Height()) return 0;
  // The first term is cast to double so the whole sum is done in double.
  return double(planes[0](x, y)) + planes[1](x, y) + planes[2](x, y);
}

}  // namespace

int ProfileSteps(const LineEnds& l) {
  const double dx = l.X1 - l.X2, dy = l.Y1 - l.Y2;
  // A line from (0, 0) to (3, 4) gives 5 steps and 6 points. A zero-length line still gives 1
  // step.
  return std::max(1, static_cast<int>(std::sqrt(dx * dx + dy * dy) + 0.5));
}

std::pair<int, int> PointOnLine(const LineEnds& l, double a) {
  // Adding 0.5 joins the pixel centres, and the cast then truncates.
  return {static_cast<int>((1 - a) * (l.X1 + 0.5) + a * (l.X2 + 0.5)),
          static_cast<int>((1 - a) * (l.Y1 + 0.5) + a * (l.Y2 + 0.5))};
}

std::vector<double> LineProfile(const Session& s, const LineEnds& line, ProfileOrigin origin) {
  const int n = ProfileSteps(line);
  const int w = s.Data.StackSizeW, h = s.Data.StackSizeH;
  const Bitmap24& shown = s.Finishing.ProcessedImage.DisplayBitmap;
  const ProcessingArea& area = s.Wavelet.Area;
  // There are n + 1 values, and 0 remains wherever a point leaves its source.
  std::vector<double> values(static_cast<size_t>(n) + 1, 0.0);
  for (int k = 0; k <= n; ++k) {
    const auto [x, y] = PointOnLine(line, static_cast<double>(k) / n);
    double& v = values[static_cast<size_t>(k)];
    // Negative points are skipped here because PlaneSum checks only upper bounds.
    if (x < 0 || y < 0) continue;
    switch (origin) {
      case ProfileOrigin::Stack:
        // Stack and Wavelet are bounded by the stack size. Each sample is the sum of three planes
        // times 0.333.
        if (x < w && y < h) v = PlaneSum(s.Data.StackPlanes, x, y) * 0.333;
        break;
      case ProfileOrigin::Wavelet:
        if (x < w && y < h) v = PlaneSum(s.Data.WaveletPlanes, x, y) * 0.333;
        break;
      case ProfileOrigin::Screen:
        if (x < shown.Width() && y < shown.Height()) {
          const std::uint8_t* p = shown.Pixel(x, y);
          v = (p[0] + p[1] + p[2]) * 0.333;
        }
        break;
      case ProfileOrigin::Layer1: {
        // Layer1 coordinates are relative to the processing area's origin.
        const int ax = x - area.OriginX, ay = y - area.OriginY;
        if (ax >= 0 && ay >= 0 && ax <= area.Width && ay <= area.Height)
          v = PlaneSum(s.Wavelet.LayerSet.ResultPlanes(), ax, ay) * 0.33;
        break;
      }
    }
  }
  return values;
}

void ZoomPicture(const Bitmap24& shown, int zx, int zy, double enlargement, int filter, Bitmap24& out) {
  // Enlargement below 1 counts as 1. Enlargement 5 gives a 50-pixel square, and the side is never
  // below 2.
  const int side = std::max(2, RoundInt(kZoomSize / std::max(enlargement, 1.0)));
  ResizeSettings st;
  st.Filter = filter;
  // The piece starts side / 2 left of and above (zx, zy), so it is centred there.
  ResizePicture(Piece(shown, zx - side / 2, zy - side / 2, side, side), {kZoomSize, kZoomSize}, st, out);
}

CompareSettings ReadCompareSettings(const Controls& c) {
  // The values fill Bottom, Twice and Filter in that order.
  return {c.Index("CompareSelector") == 1, c.Index("Comparemultiply") == 1, c.Index("Compareresample")};
}

void UpdateCompareStrip(Bitmap24& strip, const Bitmap24& shown, int zx, int zy, const CompareSettings& st) {
  // The strip is reallocated and blacked only when its size is wrong; otherwise the inactive slot
  // keeps its earlier picture.
  if (strip.Width() != kCompareWidth || strip.Height() != 3 * kCompareSlot) {
    strip.Allocate(kCompareWidth, 3 * kCompareSlot);
    for (int y = 0; y < strip.Height(); ++y) std::fill_n(strip.Row(y), 3 * kCompareWidth, std::uint8_t{0});
  }
  Bitmap24 slot;
  if (st.Twice) {
    ResizeSettings rs;
    rs.Filter = st.Filter;
    // 2x: a 125 x 64 piece is enlarged to 250 x 125.
    ResizePicture(Piece(shown, zx - 63, zy - 32, kCompareWidth / 2, 64), {kCompareWidth, kCompareSlot}, rs, slot);
  } else {
    // 1x: a 250 x 125 piece is cut directly, starting 125 left of and 63 above the centre.
    slot = Piece(shown, zx - kCompareWidth / 2, zy - 63, kCompareWidth, kCompareSlot);
  }
  // The bottom slot starts at row 125.
  const int first = st.Bottom ? kCompareSlot : 0;
  for (int y = 0; y < kCompareSlot; ++y) std::copy_n(slot.Row(y), 3 * kCompareWidth, strip.Row(first + y));
  for (int i = 0; i < kCompareSlot; ++i) {
    const std::uint8_t* top = strip.Row(i);
    const std::uint8_t* bottom = strip.Row(kCompareSlot + i);
    std::uint8_t* diff = strip.Row(2 * kCompareSlot + i);
    for (int x = 0; x < kCompareWidth; ++x) {
      // Only byte 1 (green) is compared. Top 120 and bottom 110 give 150 in byte 1; top 100 and
      // bottom 120 give -300, clamped to 255 in byte 2.
      const int d = std::clamp((top[3 * x + 1] - bottom[3 * x + 1]) * 15, -255, 255);
      diff[3 * x] = 0;
      diff[3 * x + 1] = static_cast<std::uint8_t>(d > 0 ? d : 0);
      diff[3 * x + 2] = static_cast<std::uint8_t>(d < 0 ? -d : 0);
    }
  }
}

}  // namespace lumivane::finish

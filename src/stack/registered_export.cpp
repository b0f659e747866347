/*
 * Prepares registered frames for export: which frames to write, what output size to use, and each
 * frame copied at its shift into a black canvas. RegisteredExportList picks the ticked frames up
 * to a rank. RegisteredFrameSize chooses the canvas size and its centre according to the export
 * choice. PlaceRegisteredFrame or PlaceRegisteredPlane then copy the overlap of a shifted frame
 * into the canvas, as 24-bit or 16-bit data. IsGreyPicture and GreyBytes serve grey output.
 */
#include "stack/registered_export.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "session/rounding.hpp"

namespace lumivane::stack {

namespace {

// Round(v / 4) x 4, halves to even.
int Quads(double v) { return RoundInt(v / 4.0) * 4; }

// The overlap of [start, start + length) with [0, limit): first index and count.
std::pair<int, int> Overlap(int start, int length, int limit) {
  // For start -10, length 100 and limit 80, first is 0, last is 80 and the count is 80. A window
  // lying wholly outside gives a count of 0.
  const int first = std::max(start, 0), last = std::min(start + length, limit);
  return {first, std::max(last - first, 0)};
}

}  // namespace

std::vector<int> RegisteredExportList(const FrameList& frames, int lastRank, bool qualityOrder) {
  std::vector<int> list;
  const int count = frames.FrameCount;
  for (int r = 0; r <= std::min(lastRank, count - 1); ++r) {
    // Ranks beyond the quality order use the rank itself as the frame number.
    const int f = r < static_cast<int>(frames.QualityOrder.size()) ? frames.QualityOrder[static_cast<size_t>(r)].Frame : r;
    if (frames.Ticked(f)) list.push_back(f);
  }
  // Without quality order, the frames come out by frame number.
  if (!qualityOrder) std::sort(list.begin(), list.end());
  return list;
}

ExportFrame RegisteredFrameSize(int choice, int frameW, int frameH, const ScanArea& scan, const RegionOfInterest& roi,
                                const FramePointResults& results, const std::vector<int>& list) {
  const int w = frameW, h = frameH;
  ExportFrame e;
  switch (choice) {
    case 1: {
      const int minX = scan.MinShiftX, maxX = scan.MaxShiftX, minY = scan.MinShiftY, maxY = scan.MaxShiftY;
      // Choice 1 takes the scan area's shift extents and rounds the size to a multiple of 4 with
      // Quads.
      e.CentreX = std::abs(minX + maxX - w) / 2;
      e.CentreY = std::abs(minY + maxY - h) / 2;
      e.Width = Quads(std::abs(maxX - minX - w));
      e.Height = Quads(std::abs(maxY - minY - h));
      break;
    }
    case 2: {
      // Every listed frame whole: the output reaches from the frame that lies furthest left
      // (largest shift) to the one furthest right.
      int minX = 0, maxX = 0, minY = 0, maxY = 0;
      bool any = false;
      for (int f : list) {
        // Only alignment point 1's shift is used. Frames without a result for it are skipped, and
        // if none has one, all shifts stay 0.
        if (!results.Contains(f, 1)) continue;
        const PointShift& p = results(f, 1);
        minX = any ? std::min(minX, p.ShiftX) : p.ShiftX;
        maxX = any ? std::max(maxX, p.ShiftX) : p.ShiftX;
        minY = any ? std::min(minY, p.ShiftY) : p.ShiftY;
        maxY = any ? std::max(maxY, p.ShiftY) : p.ShiftY;
        any = true;
      }
      // Rounded up, the spare pixels shared between the two sides.
      const int needW = w + maxX - minX, needH = h + maxY - minY;
      e.Width = (needW + 3) / 4 * 4;
      e.Height = (needH + 3) / 4 * 4;
      // For w = 640, maxX 3 and minX -7, needW is 650 and Width is 652. The 2 spare pixels put
      // CentreX at 326 - 3 - 1 = 322.
      e.CentreX = e.Width / 2 - maxX - (e.Width - needW) / 2;
      e.CentreY = e.Height / 2 - maxY - (e.Height - needH) / 2;
      break;
    }
    case 3: {
      const int rw = roi.Right - roi.Left, rh = roi.Bottom - roi.Top;
      // A region narrower or shorter than 5 pixels falls back to the whole frame, which is not
      // rounded to a multiple of 4.
      if (rw < 5 || rh < 5) {
        e.Width = w;
        e.Height = h;
        e.CentreX = w / 2;
        e.CentreY = h / 2;
      } else {
        e.Width = Quads(rw);
        e.Height = Quads(rh);
        e.CentreX = (roi.Left + roi.Right) / 2;
        e.CentreY = (roi.Top + roi.Bottom) / 2;
      }
      break;
    }
    default:
      e.Width = Quads(w);
      e.Height = Quads(h);
      e.CentreX = e.Width / 2;
      e.CentreY = e.Height / 2;
      break;
  }
  // A size that rounds to nothing still writes a frame.
  e.Width = std::max(e.Width, 4);
  e.Height = std::max(e.Height, 4);
  return e;
}

void PlaceRegisteredFrame(const Bitmap24& frame, int shiftX, int shiftY, const ExportFrame& e, Bitmap24& out) {
  if (out.Width() != e.Width || out.Height() != e.Height) out.Allocate(e.Width, e.Height);
  // This is the window's top-left corner in frame coordinates. With the example above and shiftX
  // 3, left = 322 + 3 - 326 = -1, so one black column comes before the 640 copied pixels and 11
  // follow them.
  const int left = e.CentreX + shiftX - e.Width / 2, top = e.CentreY + shiftY - e.Height / 2;
  const auto [x0, nx] = Overlap(left, e.Width, frame.Width());
  const auto [y0, ny] = Overlap(top, e.Height, frame.Height());
  for (int y = 0; y < e.Height; ++y) {
    std::uint8_t* d = out.Row(y);
    const int sy = top + y;
    // Rows the frame does not reach are cleared whole, and so is every row of a window with no
    // column overlap.
    if (nx == 0 || sy < y0 || sy >= y0 + ny) {
      std::memset(d, 0, out.Stride());
      continue;
    }
    const int before = x0 - left, after = e.Width - before - nx;
    std::memset(d, 0, static_cast<size_t>(before) * 3);
    std::memcpy(d + static_cast<size_t>(before) * 3, frame.Pixel(x0, sy), static_cast<size_t>(nx) * 3);
    std::memset(d + static_cast<size_t>(before + nx) * 3, 0, static_cast<size_t>(after) * 3);
  }
}

void PlaceRegisteredPlane(const FloatPlane& frame, int shiftX, int shiftY, const ExportFrame& e, int shift,
                          std::vector<std::uint16_t>& out) {
  // The canvas starts at zero and only the overlap is written. Each value is rounded, shifted left
  // by `shift` bits and clamped to 0..65535, so 1000.4 with a shift of 4 becomes 16000.
  out.assign(static_cast<size_t>(e.Width) * e.Height, 0);
  const int left = e.CentreX + shiftX - e.Width / 2, top = e.CentreY + shiftY - e.Height / 2;
  const auto [x0, nx] = Overlap(left, e.Width, frame.Width());
  const auto [y0, ny] = Overlap(top, e.Height, frame.Height());
  for (int sy = y0; sy < y0 + ny; ++sy) {
    const float* s = frame.Row(sy) + x0;
    std::uint16_t* d = out.data() + static_cast<size_t>(sy - top) * e.Width + (x0 - left);
    for (int x = 0; x < nx; ++x) d[x] = static_cast<std::uint16_t>(std::clamp(RoundInt(s[x]) << shift, 0, 65535));
  }
}

bool IsGreyPicture(const Bitmap24& picture) {
  const std::uint8_t* p = picture.Data();
  const size_t n = picture.Bytes();
  // An empty picture counts as grey.
  for (size_t i = 0; i + 2 < n; i += 3)
    if (p[i] != p[i + 1] || p[i + 1] != p[i + 2]) return false;
  return true;
}

void GreyBytes(const Bitmap24& picture, std::vector<std::uint8_t>& out) {
  const size_t pixels = static_cast<size_t>(picture.Width()) * picture.Height();
  out.resize(pixels);
  const std::uint8_t* p = picture.Data();
  // Keeps the second byte of each three-byte pixel, which in a grey picture equals the other two.
  for (size_t i = 0; i < pixels; ++i) out[i] = p[3 * i + 1];
}

}  // namespace lumivane::stack

/*
 * Turns the finished 16-bit picture by the angle in RxSpinEdit4 and turns it into the 24-bit
 * display bitmap. Update_FinalBitmap converts Processed16 directly when the angle is 0. Otherwise
 * it first rotates Processed16 into a local Image16 about the centre from RotationCentreOf, then
 * converts that, so Processed16 is never altered and rotations never pile up. The rotation and the
 * byte conversion both hand their rows to RunRows. RotateAfterDisplayPass has to run after a
 * display pass has rewritten Processed16 and the unrotated bitmap.
 */
#include "wavelet/final_rotation.hpp"

#include <algorithm>
#include <cmath>

#include "session/session.hpp"
#include "wavelet/row_runner.hpp"

namespace lumivane::wavelet {

// Each output pixel maps back to a source position: its offset from the image middle is rotated by
// phi = -degrees in radians, then added to (cx, cy). For 90 degrees, cs is about 0 and sn is -1,
// so sx = dy + cx and sy = -dx + cy. The pixel one step right of the middle therefore reads the
// source at (cx, cy - 1).
void RotateImage16(const Image16& src, double degrees, double cx, double cy, Image16& out, int threads) {
  const int w = src.Width(), h = src.Height();
  // The output is reallocated only when its size differs, otherwise it is overwritten in place.
  if (out.Width() != w || out.Height() != h) out.Allocate(w, h);
  const double phi = -degrees * 3.14159265358979323846 / 180.0;
  const double cs = std::cos(phi), sn = std::sin(phi);
  RunRows(std::max(threads, 1), 0, h - 1, [&](int y0, int y1, int) {
    for (int y = y0; y <= y1; ++y) {
      std::uint16_t* dst = out.Row(y);
      const double dy = y - (h - 1) / 2.0;
      for (int x = 0; x < w; ++x) {
        const double dx = x - (w - 1) / 2.0;
        const double sx = dx * cs - dy * sn + cx, sy = dx * sn + dy * cs + cy;
        // Truncation toward zero lets a position such as sx = -0.4 become x0 = 0 and pass the
        // bounds test. Its fx would be -0.4, which the max below turns into 0, so that pixel
        // copies column 0.
        const int x0 = static_cast<int>(sx), yy0 = static_cast<int>(sy);  // toward zero
        std::uint16_t* px = dst + 3 * x;
        if (x0 < 0 || x0 > w - 1 || yy0 < 0 || yy0 > h - 1) {
          px[0] = px[1] = px[2] = 0;
          continue;
        }
        const double fx = std::max(sx - x0, 0.0), fy = std::max(sy - yy0, 0.0);
        // On the last column or row the neighbour is the same pixel, so the edge repeats instead
        // of reading past the image.
        const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(yy0 + 1, h - 1);
        const std::uint16_t *a = src.Pixel(x0, yy0), *b = src.Pixel(x1, yy0), *c = src.Pixel(x0, y1), *d = src.Pixel(x1, y1);
        for (int k = 0; k < 3; ++k) {
          const double v = (1 - fx) * (1 - fy) * a[k] + fx * (1 - fy) * b[k] + (1 - fx) * fy * c[k] + fx * fy * d[k];
          // The blend is rounded and capped at 65535 before narrowing to 16 bits.
          px[k] = static_cast<std::uint16_t>(std::min(std::lround(v), 65535L));
        }
      }
    }
  });
}

// A centre with either coordinate below 0 or past the last pixel makes both coordinates fall back
// to the middle.
std::pair<double, double> RotationCentreOf(const Session& s, int w, int h) {
  const double cx = s.Finishing.RotationCentreX, cy = s.Finishing.RotationCentreY;
  if (cx < 0 || cy < 0 || cx > w - 1 || cy > h - 1) return {(w - 1) / 2.0, (h - 1) / 2.0};
  return {cx, cy};
}

namespace {

// The 16-bit picture as the screen shows it: bytes of value / 255 (at most 255), blue green
// red; a grey picture's green in all three.
void ToDisplay(const Image16& deep, bool colour, Bitmap24& out, int threads) {
  const int w = deep.Width(), h = deep.Height();
  if (out.Width() != w || out.Height() != h) out.Allocate(w, h);
  RunRows(std::max(threads, 1), 0, h - 1, [&](int y0, int y1, int) {
    for (int y = y0; y <= y1; ++y) {
      const std::uint16_t* src = deep.Row(y);
      std::uint8_t* dst = out.Row(y);
      for (int x = 0; x < w; ++x) {
        // Example: 1000 / 255 = 3.92 gives 4, and 65535 / 255 = 257 is capped to 255.
        auto byte = [](std::uint16_t v) { return static_cast<std::uint8_t>(std::min<long>(std::lround(v / 255.0), 255)); };
        const std::uint16_t* p = src + 3 * x;
        std::uint8_t* q = dst + 3 * x;
        if (colour) {
          // Image16 stores R G B and the bitmap B G R, so red and blue swap places.
          q[0] = byte(p[2]);
          q[1] = byte(p[1]);
          q[2] = byte(p[0]);
        } else {
          q[0] = q[1] = q[2] = byte(p[1]);
        }
      }
    }
  });
}

// The worker count comes from the Cores control when it exists, else 1.
int Threads(const Session& s) { return s.Controls.Has("Cores") ? s.Controls.Int("Cores") : 1; }

}  // namespace

void Update_FinalBitmap(Session& s) {
  const Image16& deep = s.Data.Processed16;
  if (deep.Empty()) return;
  const double angle = s.Controls.Double("RxSpinEdit4");
  // Colour as the display pass shows it: a colour stack in colour, a grey one in green.
  const bool colour = s.Controls.Checked("Colourstack");
  // An angle of 0 skips the temporary image and the rotation.
  if (angle == 0) {
    ToDisplay(deep, colour, s.Finishing.ProcessedImage.DisplayBitmap, Threads(s));
    return;
  }
  const auto [cx, cy] = RotationCentreOf(s, deep.Width(), deep.Height());
  Image16 turned;
  RotateImage16(deep, angle, cx, cy, turned, Threads(s));
  ToDisplay(turned, colour, s.Finishing.ProcessedImage.DisplayBitmap, Threads(s));
}

void RotateAfterDisplayPass(Session& s) {
  // With an angle of 0 the bitmap the display pass drew stays as it is.
  if (s.Controls.Double("RxSpinEdit4") != 0) Update_FinalBitmap(s);
}

}  // namespace lumivane::wavelet

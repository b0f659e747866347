/*
 * Picks the flat field and raw dark that the session's switches enable, and multiplies a 24-bit
 * picture by the flat's per-channel factors.
 */
#include "input/frame_calibration.hpp"

#include <algorithm>
#include <cmath>

#include "session/session.hpp"

namespace lumivane::input {

FrameCalibration ReadFrameCalibration(const Session& s) {
  FrameCalibration c;
  // A loaded green plane stands for the whole set, for the flat and the dark alike.
  if (s.Controls.Checked("UseFlatfield") && !s.FlatPlanes[1].Empty()) c.Flat = &s.FlatPlanes;
  if (s.Controls.Checked("Rawdark") && !s.DarkPlanes[1].Empty())
    c.Dark = RawDark{&s.DarkPlanes[0], &s.DarkPlanes[1], &s.DarkPlanes[2]};
  return c;
}

void ApplyFlat(Bitmap24& image, const std::array<FloatPlane, 3>& flat) {
  // Only the area that the picture and all three planes share is scaled.
  const int w = std::min({image.Width(), flat[0].Width(), flat[1].Width(), flat[2].Width()});
  const int h = std::min({image.Height(), flat[0].Height(), flat[1].Height(), flat[2].Height()});
  for (int y = 0; y < h; ++y) {
    std::uint8_t* px = image.Row(y);
    const float *r = flat[0].Row(y), *g = flat[1].Row(y), *b = flat[2].Row(y);
    // Example: a byte of 200 with factor 1.3 gives 260, which is held at 255.
    for (int x = 0; x < w; ++x, px += 3) {
      // The picture's bytes are blue, green, red.
      px[0] = static_cast<std::uint8_t>(std::clamp(std::nearbyint(px[0] * b[x]), 0.0f, 255.0f));
      px[1] = static_cast<std::uint8_t>(std::clamp(std::nearbyint(px[1] * g[x]), 0.0f, 255.0f));
      px[2] = static_cast<std::uint8_t>(std::clamp(std::nearbyint(px[2] * r[x]), 0.0f, 255.0f));
    }
  }
}

}  // namespace lumivane::input

/*
 * Turns the stack jobs' sums into the final planes and images. MergeStackSums adds the jobs
 * together, NormaliseByCoverage divides by coverage, StackValues finds the value span the caller
 * passes through StackingRange, and RenderStackImages scales that span to bytes and words. The
 * calls must run in this order on planes allocated to the output size and zeroed before the merge.
 */
#include "stack/stack_result.hpp"

#include <algorithm>

#include "session/rounding.hpp"

namespace lumivane::stack {

// All four channels are added for every job, even for a grey stack; per-channel coverage is added
// only when tagged.
void MergeStackSums(const std::vector<StackSums>& sums, bool perChannel, int w, int h, StackPlanes& out) {
  for (const StackSums& sm : sums)
    for (int y = 0; y < h; ++y) {
      for (int ch = 0; ch < 4; ++ch) {
        float* dst = out.Channels[static_cast<size_t>(ch)]->Row(y);
        const float* src = sm.Channels[static_cast<size_t>(ch)].Row(y);
        for (int x = 0; x < w; ++x) dst[x] += src[x];
        if (perChannel) {
          float* cd = out.ChannelCoverage[static_cast<size_t>(ch)].Row(y);
          const float* cs = sm.ChannelCoverage[static_cast<size_t>(ch)].Row(y);
          for (int x = 0; x < w; ++x) cd[x] += cs[x];
        }
      }
      float* cov = out.Coverage->Row(y);
      const float* cs = sm.Coverage.Row(y);
      for (int x = 0; x < w; ++x) cov[x] += cs[x];
    }
}

void NormaliseByCoverage(StackPlanes& p, bool perChannel, bool colour, bool swapRedBlue, int count, int w, int h) {
  auto& planes = p.Channels;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float cov = (*p.Coverage)(x, y);
      // A pixel no frame covered is divided by count - 1. With one frame or none that is still not
      // positive, so 1 is used instead.
      if (cov <= 1e-10f) cov = static_cast<float>(count - 1);
      if (cov <= 1e-10f) cov = 1.0f;
      const float inv = 1.0f / cov;
      // With per-channel coverage, each channel is divided by its own coverage and becomes 0 where
      // none carried it; the shared `inv` is unused in this branch.
      if (perChannel) {
        for (int ch = 0; ch < 4; ++ch) {
          const float cc = p.ChannelCoverage[static_cast<size_t>(ch)](x, y);
          (*planes[static_cast<size_t>(ch)])(x, y) = cc > 1e-10f ? (*planes[static_cast<size_t>(ch)])(x, y) / cc : 0.0f;
        }
      } else if (colour) {
        for (int ch = 0; ch < 4; ++ch) (*planes[static_cast<size_t>(ch)])(x, y) *= inv;
      } else {
        (*planes[1])(x, y) *= inv;
      }
      // The swap comes after the division, so each channel has already been normalised in its own
      // place.
      if (swapRedBlue) std::swap((*planes[0])(x, y), (*planes[2])(x, y));
    }
}

std::pair<double, double> StackValues(const StackPlanes& p, bool colour, bool lrgb, int w, int h) {
  // The starting values are crossed, so lo stays above hi when w or h is 0.
  double hi = -2147483647.0, lo = 2147483648.0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (colour) {
        for (int ch = 0; ch < (lrgb ? 4 : 3); ++ch) {
          const double v = (*p.Channels[static_cast<size_t>(ch)])(x, y);
          hi = std::max(hi, v), lo = std::min(lo, v);
        }
      } else {
        const double v = (*p.Channels[1])(x, y);
        hi = std::max(hi, v), lo = std::min(lo, v);
      }
    }
  return {lo, hi};
}

void RenderStackImages(const StackPlanes& p, bool colour, double lo, double hi, int w, int h, Bitmap24& display,
                       Image16& stack16, Image16& processed16) {
  // A grey stack reads green for all three outputs.
  const FloatPlane& red = *p.Channels[colour ? 0 : 1];
  const FloatPlane& green = *p.Channels[1];
  const FloatPlane& blue = *p.Channels[colour ? 2 : 1];
  // The 1e-6 keeps the scale finite when hi equals lo. For example, lo 0 and hi 255 give a scale
  // of about 1, so a value of 128 becomes byte 128 and word ClampWord(128 × 255) = 32640.
  const double sc = 255.0 / (hi - lo + 1e-6);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* out = display.Row(y);
    std::uint16_t* s16 = stack16.Row(y);
    std::uint16_t* p16 = processed16.Row(y);
    for (int x = 0; x < w; ++x) {
      const double rgb[3] = {red(x, y), green(x, y), blue(x, y)};
      for (int ch = 0; ch < 3; ++ch) {
        const double v = (rgb[ch] - lo) * sc;
        const int byte = RoundInt(v);
        // The display is stored as B G R, so channel ch goes to byte 2 - ch; rounded values are
        // held to 0..255.
        out[3 * x + 2 - ch] = static_cast<std::uint8_t>(byte > 254 ? 255 : (byte <= 0 ? 0 : byte));
        const std::uint16_t word = ClampWord(v * 255.0);
        // The 16-bit images keep R G B order and receive the same word, scaled by 255 so the full
        // span reaches about 65025.
        s16[3 * x + ch] = p16[3 * x + ch] = word;
      }
    }
  }
}

}  // namespace lumivane::stack

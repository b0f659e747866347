/*
 * Pre-filters 24-bit BGR images in place for alignment. ApplyPrefilter runs the steps in a fixed
 * order on one image, with normalisation levels measured on the untouched input but applied only
 * after gamma and stretch. Blur and Gradient share the caller's scratch bitmap.
 * ReadPrefilterSettings turns the controls into a PrefilterSettings value each time it is called.
 * PrefilterPreview uses it to filter the session's working bitmap with the session's gamma tables,
 * after ReadPreviewFrame has read a frame.
 */
#include "align/prefilter.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "session/controls.hpp"
#include "session/rounding.hpp"
#include "input/frame_reader.hpp"
#include "session/session.hpp"

namespace lumivane::align {

PrefilterSettings ReadPrefilterSettings(const Controls& c) {
  PrefilterSettings p;
  p.Normalize = c.Checked("Normalize");
  p.Blur = c.Checked("PreBlur");
  p.BlurRadius = c.Int("BlurSpin");
  p.Gradient = c.Checked("PreGradient");
  p.GradientRing = c.Int("Gradientmeth");
  p.GradientDivider = c.Int("GradientSpin");
  p.GradientOnLuminance = c.Checked("Colourstack");
  p.Gamma = c.Checked("Pregamma");
  p.Stretch = c.Checked("PreStretch");
  p.StretchLo = c.Int("StretchLo");
  p.StretchHi = c.Int("Stretchhi");
  p.Negative = c.Checked("negative");
  return p;
}

bool PrefilterActive(const Controls& c) {
  const PrefilterSettings p = ReadPrefilterSettings(c);
  // A ticked Avidebay also counts, though AnyFilter leaves it out.
  return p.AnyFilter() || c.Checked("Avidebay");
}

NormalizeLevels MeasureNormalize(const Bitmap24& image) {
  // The histogram counts every byte, so the three channels are pooled.
  std::array<std::uint64_t, 256> hist{};
  const std::uint8_t* p = image.Data();
  for (size_t i = 0, n = image.Bytes(); i < n; ++i) ++hist[p[i]];
  std::array<double, 256> cum{};
  double run = 0;
  for (int i = 0; i < 256; ++i) cum[static_cast<size_t>(i)] = run += static_cast<double>(hist[static_cast<size_t>(i)]);
  const double total = static_cast<double>(image.Bytes());
  NormalizeLevels lv{0, -1};
  // High is the last level whose cumulative count is still at most 99% of all bytes, and Low is
  // the first level reaching 9%. A flat grey of 100 gives High 99 and Low 100, which Usable
  // rejects.
  for (int i = 255; i >= 0; --i)
    if (cum[static_cast<size_t>(i)] <= 0.99 * total) { lv.High = i; break; }
  for (int j = 0; j < 256; ++j)
    if (cum[static_cast<size_t>(j)] >= 0.09 * total) { lv.Low = j; break; }
  return lv;
}

void ApplyNormalize(Bitmap24& image, NormalizeLevels lv) {
  // A peaked histogram (upper level at or below the lower one) gives no usable scale:
  // dividing would fail or invert the picture, so the frame stays as it is.
  if (!lv.Usable()) return;
  // Low maps to 0 and High to 150, with the gain capped at 2: Low 40 and High 100 would give 2.5,
  // so 2 is used and 100 becomes 120.
  const double f = std::min(150.0 / (lv.High - lv.Low), 2.0);
  std::array<std::uint8_t, 256> lut{};
  for (int c = 0; c < 256; ++c) lut[static_cast<size_t>(c)] = ClampByte(RoundInt((c - lv.Low) * f));
  std::uint8_t* p = image.Data();
  for (size_t i = 0, n = image.Bytes(); i < n; ++i) p[i] = lut[p[i]];
}

namespace {

// Normalised Gaussian taps -h..h for sigma = radius / 4, cut where the two tails hold less
// than half a grey level (1/510) of the weight.
std::vector<double> BlurKernel(int radius) {
  // A radius of 0 or less would give a zero sigma, so sigma is raised to 0.01; that yields the
  // three taps 0, 1, 0 and leaves the image unchanged.
  double sigma = radius / 4.0;
  if (!(sigma > 0)) sigma = 0.01;
  // Taps are computed out to 400 either side, so the kernel never exceeds 801 taps however large
  // the radius.
  constexpr int kReach = 400;
  std::vector<double> w(2 * kReach + 1);
  double sum = 0;
  for (int k = -kReach; k <= kReach; ++k) {
    const double t = k / sigma;
    sum += w[static_cast<size_t>(k + kReach)] = std::exp(-t * t / 2);
  }
  for (double& v : w) v /= sum;
  int h = kReach;
  double tails = 0;
  // The tails are summed from the outside in, and the first h at which they reach 1/510 is kept:
  // radius 4 (sigma 1) keeps -3..3, seven taps. The loop never goes below h = 1, so at least three
  // taps remain.
  while (h > 1) {
    tails += w[static_cast<size_t>(kReach + h)] + w[static_cast<size_t>(kReach - h)];
    if (tails >= 1.0 / 510.0) break;
    --h;
  }
  std::vector<double> k(w.begin() + (kReach - h), w.begin() + (kReach + h + 1));
  double ks = 0;
  for (double v : k) ks += v;
  // After the cut the kept taps are normalised again so they sum to 1.
  for (double& v : k) v /= ks;
  return k;
}

// Truncates toward zero rather than rounding, then clamps to 0..255.
inline std::uint8_t TruncByte(double v) {
  const int t = static_cast<int>(v);
  return static_cast<std::uint8_t>(std::clamp(t, 0, 255));
}

}  // namespace

void GaussianBlur(Bitmap24& image, int radius, Bitmap24& scratch) {
  const int w = image.Width(), hgt = image.Height();
  if (w == 0 || hgt == 0) return;
  const std::vector<double> k = BlurKernel(radius);
  const int h = static_cast<int>(k.size() / 2);
  if (scratch.Width() != w || scratch.Height() != hgt) scratch.Allocate(w, hgt);
  // One accumulation buffer per thread, reused across calls, so concurrent jobs do not share it.
  thread_local std::vector<double> acc;
  // Rows: image -> scratch.
  for (int y = 0; y < hgt; ++y) {
    const std::uint8_t* src = image.Row(y);
    std::uint8_t* dst = scratch.Row(y);
    for (int x = 0; x < w; ++x) {
      double a0 = 0, a1 = 0, a2 = 0;
      for (int t = -h; t <= h; ++t) {
        // Taps beyond the left or right edge repeat the edge pixel; the column pass does the same
        // with the top and bottom rows.
        const int xx = std::clamp(x + t, 0, w - 1);
        const double kw = k[static_cast<size_t>(t + h)];
        const std::uint8_t* q = src + 3 * xx;
        a0 += kw * q[0];
        a1 += kw * q[1];
        a2 += kw * q[2];
      }
      dst[3 * x] = TruncByte(a0);
      dst[3 * x + 1] = TruncByte(a1);
      dst[3 * x + 2] = TruncByte(a2);
    }
  }
  // Columns: scratch -> image, whole rows at a time so memory is read in order.
  const size_t stride = image.Stride();
  acc.assign(stride, 0.0);
  for (int y = 0; y < hgt; ++y) {
    std::fill(acc.begin(), acc.end(), 0.0);
    for (int t = -h; t <= h; ++t) {
      const std::uint8_t* src = scratch.Row(std::clamp(y + t, 0, hgt - 1));
      const double kw = k[static_cast<size_t>(t + h)];
      // Accumulates over the whole stride, padding bytes included, so one flat loop covers all
      // three channels.
      for (size_t i = 0; i < stride; ++i) acc[i] += kw * src[i];
    }
    std::uint8_t* dst = image.Row(y);
    for (size_t i = 0; i < stride; ++i) dst[i] = TruncByte(acc[i]);
  }
}

namespace {

struct Offset {
  int dx, dy;
};
// Eight neighbours at distance 1. kRing2 holds the 12 pixels at distance 2 without the corners,
// and kRing3 holds 16 pixels on a circle of radius 3.
constexpr Offset kRing1[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
constexpr Offset kRing2[] = {{-1, -2}, {0, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 0},
                             {2, 0},   {-2, 1}, {2, 1},  {-1, 2},  {0, 2},  {1, 2}};
constexpr Offset kRing3[] = {{0, -3}, {1, -3}, {2, -2},  {3, -1},  {3, 0},  {3, 1},   {2, 2},   {1, 3},
                             {0, 3},  {-1, 3}, {-2, 2}, {-3, 1}, {-3, 0}, {-3, -1}, {-2, -2}, {-1, -3}};

}  // namespace

void GradientFilter(Bitmap24& image, int ring, int divider, bool luminance, Bitmap24& scratch) {
  const int w = image.Width(), h = image.Height();
  if (w < 8 || h < 8) return;
  // The gradient reads from the copy, so pixels already written do not feed their neighbours.
  scratch = image;
  if (luminance) {
    for (int y = 0; y < h; ++y) {
      std::uint8_t* p = scratch.Row(y);
      // The luminance weights 77, 151 and 28 for red, green and blue sum to 256; the result is
      // stored in green, the only channel read below.
      for (int x = 0; x < w; ++x, p += 3) p[1] = static_cast<std::uint8_t>((151 * p[1] + 77 * p[2] + 28 * p[0]) / 256);
    }
  }
  const Offset* offs = kRing3;
  int n = 16;
  // Any ring other than 1 or 2 uses the 16-pixel ring.
  if (ring == 1) offs = kRing1, n = 8;
  else if (ring == 2) offs = kRing2, n = 12;
  // scale is 40 / divider: divider 3 gives 13.3, so a sum of absolute differences of 16 becomes 4
  // × 13.3 = 53.
  const double scale = 10.0 / (divider * 0.25);
  const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(scratch.Stride());
  std::ptrdiff_t rel[16];
  // Offsets are turned into byte distances once, so the inner loop only adds them to the centre
  // pointer.
  for (int i = 0; i < n; ++i) rel[i] = offs[i].dy * stride + offs[i].dx * 3;
  // Rows and columns 3 .. size - 5 keep every ring read inside the image; pixels outside this band
  // keep their input colours.
  for (int y = 3; y <= h - 5; ++y) {
    const std::uint8_t* g = scratch.Row(y) + 1;
    std::uint8_t* out = image.Row(y);
    for (int x = 3; x <= w - 5; ++x) {
      const std::uint8_t* c = g + 3 * x;
      int sum = 0;
      for (int i = 0; i < n; ++i) sum += std::abs(int{c[0]} - int{c[rel[i]]});
      const double v = std::sqrt(static_cast<double>(sum)) * scale;
      std::uint8_t* o = out + 3 * x;
      // A gradient beyond 255 stays at 255, so the strongest edges stay the brightest; red
      // marks the pixels that were cut.
      o[1] = ClampByte(v);
      o[2] = v > 255 ? 255 : 0;
      o[0] = 0;
    }
  }
}

void GammaFilter(Bitmap24& image, const GammaLUT& gamma) {
  // Byte order B, G, R; the tables are red, green, blue.
  std::array<std::array<std::uint8_t, 256>, 3> lut{};
  for (int ch = 0; ch < 3; ++ch) {
    // gamma[2] (blue) goes to byte 0 and gamma[0] (red) to byte 2.
    const std::vector<double>& t = gamma[2 - ch];
    for (int c = 0; c < 256; ++c) {
      // Each byte value picks the nearest table entry: 0 reads entry 0 and 255 reads entry
      // kGammaTableMax.
      const int i = std::clamp(RoundInt(c * (1.0 / 255.0) * kGammaTableMax), 0, kGammaTableMax);
      lut[static_cast<size_t>(ch)][static_cast<size_t>(c)] = ClampByte(RoundInt(255.0 * t[static_cast<size_t>(i)]));
    }
  }
  std::uint8_t* p = image.Data();
  for (size_t i = 0, n = image.Bytes(); i < n; i += 3) {
    p[i] = lut[0][p[i]];
    p[i + 1] = lut[1][p[i + 1]];
    p[i + 2] = lut[2][p[i + 2]];
  }
}

void StretchFilter(Bitmap24& image, int lo, int hi) {
  // Swapped limits are put in order, and equal limits get a range of 1, so the division below is
  // never by zero.
  if (lo > hi) std::swap(lo, hi);
  if (lo == hi) hi = lo + 1;
  std::array<std::uint8_t, 256> lut{};
  // Values at or below lo become 0 and values at or above hi become 255; values between scale
  // linearly, so lo 50 and hi 150 map 75 to 63.75, rounded to 64.
  for (int c = 0; c < 256; ++c) {
    const double v = std::min(std::max(c - lo, 0), hi - lo);
    lut[static_cast<size_t>(c)] = ClampByte(RoundInt(v / (hi - lo) * 255.0));
  }
  std::uint8_t* p = image.Data();
  for (size_t i = 0, n = image.Bytes(); i < n; ++i) p[i] = lut[p[i]];
}

void NegativeFilter(Bitmap24& image) {
  std::uint8_t* p = image.Data();
  for (size_t i = 0, n = image.Bytes(); i < n; ++i) p[i] = static_cast<std::uint8_t>(255 - p[i]);
}

void ApplyPrefilter(Bitmap24& image, const PrefilterSettings& p, const GammaLUT& gamma, Bitmap24& scratch) {
  if (image.Empty()) return;
  NormalizeLevels levels;
  // Levels are measured before anything changes the picture and applied after Stretch, so blur and
  // gradient do not move the percentiles.
  if (p.Normalize) levels = MeasureNormalize(image);
  if (p.Blur) GaussianBlur(image, p.BlurRadius, scratch);
  if (p.Gradient) GradientFilter(image, p.GradientRing, p.GradientDivider, p.GradientOnLuminance, scratch);
  if (p.Gamma) GammaFilter(image, gamma);
  if (p.Stretch) StretchFilter(image, p.StretchLo, p.StretchHi);
  if (p.Normalize) ApplyNormalize(image, levels);
  if (p.Negative) NegativeFilter(image);
}

void BuildPreviewGamma(GammaLUT& gamma, double g) {
  // Gamma is held at 0.001 or more, keeping 1 / g finite and positive.
  g = std::max(g, 0.001);
  // Every table gets the same curve: with g 2 the middle entry becomes about 0.707.
  for (int k = 0; k < kGammaTables; ++k) {
    std::vector<double>& t = gamma[k];
    t.resize(kGammaTableSize);
    for (int i = 0; i < kGammaTableSize; ++i)
      t[static_cast<size_t>(i)] = std::pow(static_cast<double>(i) / kGammaTableMax + 1e-6, 1.0 / g);
    gamma.GammaValue[static_cast<size_t>(k)] = static_cast<float>(g);
  }
}

void ReadPreviewFrame(Session& s, int n) {
  input::ReadFrame(s, n);
  // SuppressPreprocessing leaves the frame as the reader produced it.
  if (!s.SuppressPreprocessing) PrefilterPreview(s);
}

void PrefilterPreview(Session& s) {
  // Debayering and the flat field join here with their stages; while stacking runs
  // nothing after them applies.
  if (s.StackingActive) return;
  // Settings are read from the controls on each call, so a change shows on the next preview.
  const PrefilterSettings p = ReadPrefilterSettings(s.Controls);
  if (!p.AnyFilter()) return;
  // TempImage serves as the blur and gradient scratch for the main thread.
  ApplyPrefilter(s.Work.Bitmap, p, s.Finishing.GammaLUT, s.TempImage);
}

}  // namespace lumivane::align

#include "input/debayer.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lumivane::input {

namespace {

// n / 2 and n / 4 rounded half to even, exactly as the floating-point form would (the
// shifts floor, also below zero).
inline int RoundHalf(int n) {
  const int q = n >> 1;
  return q + ((n & 1) & q);  // .5 goes to the even neighbour
}
inline int RoundQuarter(int n) {
  const int q = n >> 2, rem = n & 3;
  return rem < 2 ? q : rem > 2 ? q + 1 : q + (q & 1);
}

inline std::uint8_t Clamp8(int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// The grid offset of a pattern: GR (0, 0), RG (1, 0), BG (0, 1), GB (1, 1).
inline int GridDx(int pattern) { return pattern == kBayerRG || pattern == kBayerGB ? 1 : 0; }
inline int GridDy(int pattern) { return pattern == kBayerBG || pattern == kBayerGB ? 1 : 0; }

// The mosaic's samples (the green channel of a grey bitmap), after the raw dark.
void LoadMosaic(const Bitmap24& image, const RawDark* dark, DebayerScratch& sc) {
  const int w = image.Width(), h = image.Height(), stride = w + 2;
  const size_t n = static_cast<size_t>(stride) * static_cast<size_t>(h);
  sc.S.resize(n);
  for (auto* plane : {&sc.R, &sc.G, &sc.B}) plane->assign(n, 0);
  sc.Width = w;
  sc.Height = h;
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* in = image.Row(y);
    std::int16_t* s = sc.S.data() + static_cast<size_t>(y) * stride;
    if (dark && dark->Green) {
      const float* d = dark->Green->Row(y);
      for (int x = 0; x < w; ++x) s[x] = Clamp8(static_cast<int>(std::nearbyint(in[3 * x + 1] - d[x] / 128.0f)));
    } else {
      for (int x = 0; x < w; ++x) s[x] = in[3 * x + 1];
    }
    // A pattern whose grid starts one column in reads two columns past the last pair's
    // red site on frames of even width: those reads see the last column again.
    s[w] = s[w + 1] = w > 0 ? s[w - 1] : 0;
  }
}

// Stage 1 on one row: green at the red (even r) or blue (odd r) sites along the smoother
// direction; the green sites keep their sample.
template <bool Even>
void GreenRow(const std::int16_t* s0, std::uint8_t* g0, int stride, int pairs, int dx) {
  for (int f = 1; f <= pairs; ++f) {
    const int X = 2 * f + dx;
    const int k = Even ? X + 1 : X;  // the red or blue site
    const int green = Even ? X : X + 1;
    const int lapH = 2 * s0[k] - s0[k - 2] - s0[k + 2];
    const int lapV = 2 * s0[k] - s0[k - 2 * stride] - s0[k + 2 * stride];
    const int gradH = std::abs(s0[k - 1] - s0[k + 1]) + std::abs(lapH);
    const int gradV = std::abs(s0[k - stride] - s0[k + stride]) + std::abs(lapV);
    // All three candidates, then a select: no branch to mispredict on noisy frames.
    const int sumV = s0[k - stride] + s0[k + stride] + lapV, sumH = s0[k - 1] + s0[k + 1] + lapH;
    const int one = gradH > gradV ? sumV : sumH;
    // Even rows truncate toward zero, odd rows round half to even.
    const int v = gradH == gradV ? (Even ? (sumH + sumV) / 4 : RoundQuarter(sumH + sumV)) : (Even ? one / 2 : RoundHalf(one));
    g0[k] = Clamp8(v);
    g0[green] = Clamp8(s0[green]);
  }
}

void InterpolateGreen(DebayerScratch& sc, int dx, int dy) {
  const int w = sc.Width, h = sc.Height, stride = w + 2, pairs = (w - 4) / 2;
  for (int r = 2; r <= h - 4; ++r) {
    const size_t row = static_cast<size_t>(r + dy) * stride;
    if ((r & 1) == 0) GreenRow<true>(sc.S.data() + row, sc.G.data() + row, stride, pairs, dx);
    else GreenRow<false>(sc.S.data() + row, sc.G.data() + row, stride, pairs, dx);
  }
}

// A colour at a site of the other colour, from its four diagonal neighbours along the
// smoother diagonal.
inline std::uint8_t Diagonal(const std::int16_t* s, const std::uint8_t* g, int stride) {
  const int sa = s[-stride - 1], sb = s[stride + 1], sc = s[-stride + 1], sd = s[stride - 1];
  const int ga = g[-stride - 1], gb = g[stride + 1], gc = g[-stride + 1], gd = g[stride - 1];
  const int d1 = std::abs(sa - sb) + std::abs(2 * g[0] - ga - gb);
  const int d2 = std::abs(sc - sd) + std::abs(2 * g[0] - gc - gd);
  const int c1 = sa + sb + 2 * g[0] - ga - gb, c2 = sc + sd + 2 * g[0] - gc - gd;
  const int v = d1 < d2 ? RoundHalf(c1) : d2 < d1 ? RoundHalf(c2) : RoundQuarter(c1 + c2);
  return Clamp8(v);
}

// (a + b) / 2 + (2 g - g1 - g2) / 4, rounded.
inline std::uint8_t Between(int a, int b, int g, int g1, int g2) { return Clamp8(RoundQuarter(2 * (a + b) + 2 * g - g1 - g2)); }

// Stage 2 on one row: red and blue from their own samples and the green's curvature.
template <bool Even>
void RedBlueRow(const std::int16_t* s, const std::uint8_t* g, std::uint8_t* R, std::uint8_t* B, int stride, int pairs,
                int dx) {
  for (int f = 1; f <= pairs; ++f) {
    const int X = 2 * f + dx;
    if (Even) {  // green site X, red site k
      const int k = X + 1;
      R[X] = Between(s[X - 1], s[X + 1], g[X], g[X - 1], g[X + 1]);
      B[X] = Between(s[X - stride], s[X + stride], g[X], g[X - stride], g[X + stride]);
      R[k] = Clamp8(s[k]);
      B[k] = Diagonal(s + k, g + k, stride);
    } else {  // blue site X, green site gs
      const int gs = X + 1;
      B[X] = Clamp8(s[X]);
      R[X] = Diagonal(s + X, g + X, stride);
      B[gs] = Between(s[X], s[X + 2], g[gs], g[X], g[X + 2]);
      R[gs] = Between(s[gs - stride], s[gs + stride], g[gs], g[gs - stride], g[gs + stride]);
    }
  }
}

void InterpolateRedBlue(DebayerScratch& sc, int dx, int dy) {
  const int w = sc.Width, h = sc.Height, stride = w + 2, pairs = (w - 4) / 2;
  for (int r = 2; r <= h - 4; ++r) {
    const size_t row = static_cast<size_t>(r + dy) * stride;
    if ((r & 1) == 0) RedBlueRow<true>(sc.S.data() + row, sc.G.data() + row, sc.R.data() + row, sc.B.data() + row, stride, pairs, dx);
    else RedBlueRow<false>(sc.S.data() + row, sc.G.data() + row, sc.R.data() + row, sc.B.data() + row, stride, pairs, dx);
  }
}

void Interpolate(const Bitmap24& image, int pattern, const RawDark* dark, DebayerScratch& sc) {
  LoadMosaic(image, dark, sc);
  if (image.Width() < 5 || image.Height() < 5) return;  // nothing is processed: all black
  const int dx = GridDx(pattern), dy = GridDy(pattern);
  InterpolateGreen(sc, dx, dy);
  InterpolateRedBlue(sc, dx, dy);
}

// Result columns x0.. and rows y0.. of the planes into `image` at (0, 0), w x h of them.
void Place(const DebayerScratch& sc, int x0, int y0, int w, int h, Bitmap24& image) {
  const int stride = sc.Width + 2;
  for (int y = 0; y < h; ++y) {
    const size_t row = static_cast<size_t>(y + y0) * stride + static_cast<size_t>(x0);
    const std::uint8_t *r = sc.R.data() + row, *g = sc.G.data() + row, *b = sc.B.data() + row;
    std::uint8_t* out = image.Row(y);
    for (int x = 0; x < w; ++x) {
      out[3 * x] = b[x];
      out[3 * x + 1] = g[x];
      out[3 * x + 2] = r[x];
    }
  }
}

}  // namespace

void DebayerCore(Bitmap24& image, int pattern, const RawDark* dark, DebayerScratch& scratch) {
  Interpolate(image, pattern, dark, scratch);
  Place(scratch, 0, 0, image.Width(), image.Height(), image);
}

void Debayer(Bitmap24& image, int pattern, const RawDark* dark, DebayerScratch& scratch) {
  Interpolate(image, pattern, dark, scratch);
  const int w = 2 * std::max(0, (image.Width() - 4) / 2), h = std::max(0, image.Height() - 4);
  Place(scratch, 2, 2, w, h, image);
}

DebayerScratch& ThreadDebayerScratch() {
  thread_local DebayerScratch scratch;
  return scratch;
}

}  // namespace lumivane::input

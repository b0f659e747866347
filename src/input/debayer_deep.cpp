/*
 * Debayers a whole-number mosaic at its own depth. The samples, less an optional dark, go into
 * padded integer rows. Green is then estimated at the red and blue sites along the smoother
 * direction, and red and blue are filled from their own samples corrected by the green's
 * curvature. The integer planes are copied out as floats. The scratch buffers are reused while
 * width, height and pattern stay the same, so the border that is never written stays zero.
 */
#include "input/debayer_deep.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "input/debayer.hpp"

namespace lumivane::input {

namespace {

// Each row holds w + 2 samples. The green step's k + 2 can reach column w when dx is 1, so the
// extras repeat the last column.
constexpr int kPad = 2;  // the reads two columns past the last pair see the last column

// n / 2 and n / 4 rounded half to even (the shifts floor, also below zero).
inline int RoundHalf(int n) {
  // Example: 3 gives q 1, which is odd, so 2; 5 gives q 2, which is even, so 2; -3 gives q -2 and
  // stays -2.
  const int q = n >> 1;
  return q + ((n & 1) & q);
}
inline int RoundQuarter(int n) {
  // A remainder of 0 or 1 rounds down and 3 rounds up; 2 is the half and goes to the even
  // neighbour. So 6 gives 2, 10 gives 2 and 7 gives 2.
  const int q = n >> 2, rem = n & 3;
  return rem < 2 ? q : rem > 2 ? q + 1 : q + (q & 1);
}

struct Rules {
  int Top, Stride;
  int Clamp(int v) const { return v < 0 ? 0 : v > Top ? Top : v; }
  // The mean of the same-colour neighbours a and b plus a quarter of the green's curvature across
  // them. For a = b = 100 with a flat green, the result is 100.
  int Between(int a, int b, int g, int g1, int g2) const { return Clamp(RoundQuarter(2 * (a + b) + 2 * g - g1 - g2)); }
  // The colour at a site of the other colour from its four diagonal neighbours.
  int Diagonal(const std::int32_t* s, const std::int32_t* g) const {
    const int st = Stride;
    const int sa = s[-st - 1], sb = s[st + 1], sc = s[-st + 1], sd = s[st - 1];
    const int ga = g[-st - 1], gb = g[st + 1], gc = g[-st + 1], gd = g[st - 1];
    // Each candidate is twice the estimate along one diagonal. The smaller difference, d1 or d2,
    // picks the diagonal, which is halved; a tie averages both over four.
    const int c1 = sa + sb + 2 * g[0] - ga - gb, c2 = sc + sd + 2 * g[0] - gc - gd;
    const int d1 = std::abs(sa - sb) + std::abs(2 * g[0] - ga - gb), d2 = std::abs(sc - sd) + std::abs(2 * g[0] - gc - gd);
    return Clamp(d1 < d2 ? RoundHalf(c1) : d2 < d1 ? RoundHalf(c2) : RoundQuarter(c1 + c2));
  }
};

void Prepare(DeepDebayerScratch& sc, int w, int h, int pattern) {
  // A new pattern moves the written area by dx and dy, so the buffers are zeroed again; otherwise
  // stale values would stay in the border.
  if (sc.Width == w && sc.Height == h && sc.Pattern == pattern) return;
  const size_t n = static_cast<size_t>(w + kPad) * static_cast<size_t>(h);
  for (auto* p : {&sc.S, &sc.R, &sc.G, &sc.B}) p->assign(n, 0);
  sc.Width = w, sc.Height = h, sc.Pattern = pattern;
}

}  // namespace

void DebayerDeep(const FloatPlane& mosaic, int pattern, int top, std::array<FloatPlane, 3>& rgb, DeepDebayerScratch& sc,
                 const FloatPlane* rawDark) {
  const int w = mosaic.Width(), h = mosaic.Height(), stride = w + kPad;
  Prepare(sc, w, h, pattern);
  // The dark is kept in 1/128 of an 8-bit step: top / 255 of the mosaic's steps make one.
  const float darkScale = static_cast<float>(top) / (255.0f * 128.0f);
  for (int y = 0; y < h; ++y) {
    const float* in = mosaic.Row(y);
    std::int32_t* s = sc.S.data() + static_cast<size_t>(y) * stride;
    int x = 0;
    // Only the rows and columns the dark covers are corrected, rounded and clamped; the rest is
    // copied unchanged. Example: with top 4095, a dark value of 128 removes about 16 steps.
    if (rawDark && y < rawDark->Height()) {
      const float* d = rawDark->Row(y);
      for (const int covered = std::min(w, rawDark->Width()); x < covered; ++x)
        s[x] = std::clamp(static_cast<std::int32_t>(std::nearbyint(in[x] - d[x] * darkScale)), 0, top);
    }
    for (; x < w; ++x) s[x] = static_cast<std::int32_t>(in[x]);
    s[w] = s[w + 1] = w > 0 ? s[w - 1] : 0;
  }
  const Rules rules{top, stride};
  // dx and dy shift the grid so that even processing rows are green-red rows with green at X and
  // red at X + 1. On odd rows, blue is at X and green at X + 1.
  const int dx = pattern == kBayerRG || pattern == kBayerGB ? 1 : 0, dy = pattern == kBayerBG || pattern == kBayerGB ? 1 : 0;
  // Two columns on the left and at least two on the right stay unwritten; widths below 6 write
  // nothing.
  const int pairs = (w - 4) / 2;
  // Green: along the smoother direction at the red and blue sites; even processing rows
  // truncate toward zero, odd ones round half to even.
  for (int r = 2; r <= h - 4 && pairs > 0; ++r) {
    const bool even = (r & 1) == 0;
    const size_t row = static_cast<size_t>(r + dy) * stride;
    const std::int32_t* c = sc.S.data() + row;
    std::int32_t* g = sc.G.data() + row;
    for (int f = 1; f <= pairs; ++f) {
      const int X = 2 * f + dx, k = even ? X + 1 : X, green = even ? X : X + 1;
      const int lapH = 2 * c[k] - c[k - 2] - c[k + 2], lapV = 2 * c[k] - c[k - 2 * stride] - c[k + 2 * stride];
      const int gradH = std::abs(c[k - 1] - c[k + 1]) + std::abs(lapH);
      const int gradV = std::abs(c[k - stride] - c[k + stride]) + std::abs(lapV);
      const int sumV = c[k - stride] + c[k + stride] + lapV, sumH = c[k - 1] + c[k + 1] + lapH;
      const int one = gradH > gradV ? sumV : sumH;
      // The larger gradient loses. Example: horizontal neighbours 100 and 104 give gradH 4,
      // vertical 100 and 100 give gradV 0, so sumV 200 is taken and halved to 100.
      g[k] = rules.Clamp(gradH == gradV ? (even ? (sumH + sumV) / 4 : RoundQuarter(sumH + sumV)) : (even ? one / 2 : RoundHalf(one)));
      g[green] = rules.Clamp(c[green]);
    }
  }
  // Red and blue from their own samples and the green's curvature.
  for (int r = 2; r <= h - 4 && pairs > 0; ++r) {
    const size_t row = static_cast<size_t>(r + dy) * stride;
    const std::int32_t *s = sc.S.data() + row, *g = sc.G.data() + row;
    std::int32_t *R = sc.R.data() + row, *B = sc.B.data() + row;
    for (int f = 1; f <= pairs; ++f) {
      const int X = 2 * f + dx;
      // Even rows: red at the green site X comes from the horizontal neighbours and blue from the
      // vertical ones, while the red site X + 1 gets blue from its diagonals.
      if ((r & 1) == 0) {
        const int k = X + 1;
        R[X] = rules.Between(s[X - 1], s[X + 1], g[X], g[X - 1], g[X + 1]);
        B[X] = rules.Between(s[X - stride], s[X + stride], g[X], g[X - stride], g[X + stride]);
        R[k] = rules.Clamp(s[k]);
        B[k] = rules.Diagonal(s + k, g + k);
      } else {
        const int gs = X + 1;
        B[X] = rules.Clamp(s[X]);
        R[X] = rules.Diagonal(s + X, g + X);
        B[gs] = rules.Between(s[X], s[X + 2], g[gs], g[X], g[X + 2]);
        R[gs] = rules.Between(s[gs - stride], s[gs + stride], g[gs], g[gs - stride], g[gs + stride]);
      }
    }
  }
  const std::vector<std::int32_t>* planes[3] = {&sc.R, &sc.G, &sc.B};
  for (int k = 0; k < 3; ++k) {
    FloatPlane& out = rgb[static_cast<size_t>(k)];
    if (out.Width() != w || out.Height() != h) out.Allocate(w, h);
    for (int y = 0; y < h; ++y) {
      const std::int32_t* src = planes[k]->data() + static_cast<size_t>(y) * stride;
      float* dst = out.Row(y);
      for (int x = 0; x < w; ++x) dst[x] = static_cast<float>(src[x]);
    }
  }
}

DeepDebayerScratch& ThreadDeepDebayerScratch() {
  // Each thread gets its own scratch, kept between calls.
  thread_local DeepDebayerScratch scratch;
  return scratch;
}

}  // namespace lumivane::input

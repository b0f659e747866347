// The debayering's row kernels, written once for the vector width of the file that
// includes this one: debayer_lanes.cpp (the width every x86-64 and ARM64 has) and
// debayer_avx2.cpp (sixteen lanes, chosen at run time where the processor has AVX2). Both
// give the same bytes. LUMIVANE_DEBAYER_NS names the including file's namespace.
// Deliberately no include guard: each including file gets its own copy.
#include <cmath>
#include <cstring>
#include <opencv2/core/hal/intrin.hpp>

#include "input/debayer.hpp"

namespace lumivane::input::LUMIVANE_DEBAYER_NS {

namespace {

using V = cv::v_int16;   // as wide as this file is compiled for: 8 lanes, or 16 with AVX2
using V8 = cv::v_uint8;
using V16u = cv::v_uint16;
constexpr int kLanes = V::nlanes;
constexpr int kPad = kDebayerPad;
static_assert(kPad >= kLanes + 3, "the vector loops read a vector and two columns past the last pair");

// Own small helpers: this file may be compiled for wider vectors than the rest, so it
// leaves the standard library's templates to the others (their copies would be shared).
inline int Min(int a, int b) { return a < b ? a : b; }
inline int Max(int a, int b) { return a > b ? a : b; }

inline std::uint8_t Clamp8(int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// The grid offset of a pattern: GR (0, 0), RG (1, 0), BG (0, 1), GB (1, 1).
inline int GridDx(int pattern) { return pattern == kBayerRG || pattern == kBayerGB ? 1 : 0; }
inline int GridDy(int pattern) { return pattern == kBayerBG || pattern == kBayerGB ? 1 : 0; }

// Lanes of n / 2 and n / 4: rounded half to even (as the floating-point form would),
// or truncated toward zero. The arithmetic shift floors, also below zero.
inline V RoundHalf(const V& n) {
  const V one = cv::vx_setall_s16(1), q = cv::v_shr<1>(n);
  return q + (n & q & one);
}
inline V RoundQuarter(const V& n) {
  const V one = cv::vx_setall_s16(1), two = cv::vx_setall_s16(2), q = cv::v_shr<2>(n), rem = n & cv::vx_setall_s16(3);
  return q + ((rem > two) & one) + ((rem == two) & q & one);
}
inline V TruncHalf(const V& n) { return cv::v_shr<1>(n - cv::v_shr<15>(n)); }
inline V TruncQuarter(const V& n) { return cv::v_shr<2>(n + (cv::v_shr<15>(n) & cv::vx_setall_s16(3))); }
inline V Abs(const V& v) { return cv::v_reinterpret_as_s16(cv::v_abs(v)); }
inline V Clamp(const V& v) { return cv::v_min(cv::v_max(v, cv::vx_setzero_s16()), cv::vx_setall_s16(255)); }
inline V At(const std::int16_t* p) { return cv::vx_load(p); }

// Lanes whose column x0 + i has parity `parity` (x0 the chunk's first column).
inline V ParityMask(int x0, int parity) {
  alignas(64) std::int16_t lanes[kLanes];
  const int first = (x0 & 1) == parity ? 0 : 1;  // the first lane that is not of that parity
  for (int i = 0; i < kLanes; ++i) lanes[i] = (i & 1) == first ? -1 : 0;
  return cv::vx_load(lanes);
}

// Where the processing grid writes: rows y0..y1, columns x0..x1 (empty when x1 < x0).
struct Area {
  int X0, X1, Y0, Y1;
};
Area AreaOf(int w, int h, int dx, int dy) {
  const int pairs = (w - 4) / 2;
  return {2 + dx, 2 * pairs + dx + 1, 2 + dy, h - 4 + dy};
}

// Row y of the mosaic's samples (the green channel of a grey bitmap), after the raw dark.
void LoadRow(const Bitmap24& image, const RawDark* dark, DebayerScratch& sc, int y) {
  const int w = sc.Width;
  const std::uint8_t* in = image.Row(y);
  std::int16_t* s = sc.S.data() + static_cast<size_t>(y) * (w + kPad);
  int x = 0;
  if (dark && dark->Green && y < dark->Green->Height()) {
    // A dark smaller than the frame corrects the part it covers.
    const float* d = dark->Green->Row(y);
    const int covered = Min(w, dark->Green->Width());
    for (; x < covered; ++x) s[x] = Clamp8(static_cast<int>(std::nearbyint(in[3 * x + 1] - d[x] / 128.0f)));
    for (; x < w; ++x) s[x] = in[3 * x + 1];
  } else {
    for (; x + 2 * kLanes <= w; x += 2 * kLanes) {
      V8 b, g, r;
      cv::v_load_deinterleave(in + 3 * x, b, g, r);
      V16u lo, hi;
      cv::v_expand(g, lo, hi);
      cv::v_store(s + x, cv::v_reinterpret_as_s16(lo));
      cv::v_store(s + x + kLanes, cv::v_reinterpret_as_s16(hi));
    }
    for (; x < w; ++x) s[x] = in[3 * x + 1];
  }
  // A pattern whose grid starts one column in reads two columns past the last pair's red
  // site on frames of even width: those reads see the last column again.
  s[w] = s[w + 1] = w > 0 ? s[w - 1] : 0;
}

// Stage 1 on one row: green at the red (even r) or blue (odd r) sites along the smoother
// direction, the green sites keeping their sample. Every column is worked out, a vector at a
// time and branch-free; the sites take theirs.
void GreenRow(const std::int16_t* c, int stride, bool even, int siteParity, const Area& a, std::int16_t* tmp,
              std::int16_t* g) {
  const std::int16_t *up2 = c - 2 * stride, *up1 = c - stride, *dn1 = c + stride, *dn2 = c + 2 * stride;
  const V sites = ParityMask(a.X0, siteParity);  // chunks start at X0 + 8 i
  int x = a.X0;
  for (; x <= a.X1; x += kLanes) {
    const V s = At(c + x), two = s + s;
    const V lapH = two - At(c + x - 2) - At(c + x + 2), lapV = two - At(up2 + x) - At(dn2 + x);
    const V left = At(c + x - 1), right = At(c + x + 1), above = At(up1 + x), below = At(dn1 + x);
    const V gradH = Abs(left - right) + Abs(lapH), gradV = Abs(above - below) + Abs(lapV);
    const V sumH = left + right + lapH, sumV = above + below + lapV;
    const V one = cv::v_select(gradH > gradV, sumV, sumH);
    // Even rows truncate toward zero, odd rows round half to even.
    const V single = even ? TruncHalf(one) : RoundHalf(one);
    const V both = even ? TruncQuarter(sumH + sumV) : RoundQuarter(sumH + sumV);
    const V v = cv::v_select(sites, Clamp(cv::v_select(gradH == gradV, both, single)), s);
    if (x + kLanes - 1 > a.X1) {  // the last few columns: nothing past X1 is written
      cv::v_store(tmp + x, v);
      std::memcpy(g + x, tmp + x, sizeof(std::int16_t) * static_cast<size_t>(a.X1 + 1 - x));
      break;
    }
    cv::v_store(g + x, v);
  }
}

// (a + b) / 2 + (2 g - g1 - g2) / 4, rounded, a vector of lanes.
inline V Between(const V& a, const V& b, const V& g, const V& g1, const V& g2) {
  const V n = cv::v_shl<1>(a + b) + g + g - g1 - g2;
  return Clamp(RoundQuarter(n));
}

// A colour at a site of the other colour, from its four diagonal neighbours along the
// smoother diagonal, a vector of lanes.
inline V Diagonal(const std::int16_t* s, const std::int16_t* g, int stride) {
  const V sa = At(s - stride - 1), sb = At(s + stride + 1), sc = At(s - stride + 1), sd = At(s + stride - 1);
  const V ga = At(g - stride - 1), gb = At(g + stride + 1), gc = At(g - stride + 1), gd = At(g + stride - 1);
  const V g2 = At(g) + At(g);
  const V c1 = sa + sb + g2 - ga - gb, c2 = sc + sd + g2 - gc - gd;
  const V d1 = Abs(sa - sb) + Abs(g2 - ga - gb), d2 = Abs(sc - sd) + Abs(g2 - gc - gd);
  const V v = cv::v_select(d1 < d2, RoundHalf(c1), cv::v_select(d2 < d1, RoundHalf(c2), RoundQuarter(c1 + c2)));
  return Clamp(v);
}

// Stage 2 on one row. At the green sites, one colour from the horizontal neighbours and the
// other from the vertical ones; at the other sites, their own sample and the diagonal one.
// Even rows: red horizontal, blue vertical (`across` red, `other` blue); odd rows the other
// way round.
void RedBlueRow(const std::int16_t* s, const std::int16_t* g, int stride, int greenParity, const Area& a,
                std::int16_t* across, std::int16_t* other, std::int16_t* tmp) {
  const V greens = ParityMask(a.X0, greenParity);
  for (int x = a.X0; x <= a.X1; x += kLanes) {
    const V gx = At(g + x);
    const V horizontal = Between(At(s + x - 1), At(s + x + 1), gx, At(g + x - 1), At(g + x + 1));
    const V vertical = Between(At(s + x - stride), At(s + x + stride), gx, At(g + x - stride), At(g + x + stride));
    const V first = cv::v_select(greens, horizontal, At(s + x));
    const V second = cv::v_select(greens, vertical, Diagonal(s + x, g + x, stride));
    if (x + kLanes - 1 > a.X1) {  // the last few columns: nothing past X1 is written
      cv::v_store(tmp, first);
      cv::v_store(tmp + kLanes, second);
      std::memcpy(across + x, tmp, sizeof(std::int16_t) * static_cast<size_t>(a.X1 + 1 - x));
      std::memcpy(other + x, tmp + kLanes, sizeof(std::int16_t) * static_cast<size_t>(a.X1 + 1 - x));
      break;
    }
    cv::v_store(across + x, first);
    cv::v_store(other + x, second);
  }
}

// Result row y0 of the planes, columns x0 .. x0 + w - 1, into row y of `image`.
void PlaceRow(const DebayerScratch& sc, int x0, int y0, int w, Bitmap24& image, int y) {
  const size_t row = static_cast<size_t>(y0) * (sc.Width + kPad) + static_cast<size_t>(x0);
  const std::int16_t *r = sc.R.data() + row, *g = sc.G.data() + row, *b = sc.B.data() + row;
  std::uint8_t* out = image.Row(y);
  int x = 0;
  for (; x + 2 * kLanes <= w; x += 2 * kLanes) {
    const V8 vb = cv::v_pack_u(At(b + x), At(b + x + kLanes)), vg = cv::v_pack_u(At(g + x), At(g + x + kLanes)),
             vr = cv::v_pack_u(At(r + x), At(r + x + kLanes));
    cv::v_store_interleave(out + 3 * x, vb, vg, vr);
  }
  for (; x < w; ++x) {
    out[3 * x] = static_cast<std::uint8_t>(b[x]);
    out[3 * x + 1] = static_cast<std::uint8_t>(g[x]);
    out[3 * x + 2] = static_cast<std::uint8_t>(r[x]);
  }
}

// One pass down the frame: each mosaic row is read just before the green needs it, the
// green runs a row ahead of red and blue (which read the green above and below), and
// `done(y)` takes each result row once it is final and its source row has been read; the
// rows stay in the cache from the reading to the writing.
template <class Done>
void Interpolate(const Bitmap24& image, int pattern, const RawDark* dark, DebayerScratch& sc, Done done) {
  const int w = image.Width(), h = image.Height();
  PrepareDebayerScratch(sc, w, h, pattern);
  int loaded = 0;
  auto load = [&](int upTo) {
    for (upTo = Min(upTo, h - 1); loaded <= upTo; ++loaded) LoadRow(image, dark, sc, loaded);
  };
  int finished = 0;  // rows 0 .. finished - 1 handed to done
  auto finish = [&](int upTo) {
    for (; finished <= upTo; ++finished) done(finished);
  };
  if (w < 5 || h < 5) {  // nothing is processed: all black
    load(h - 1);
    finish(h - 1);
    return;
  }
  const int dx = GridDx(pattern), dy = GridDy(pattern), stride = w + kPad;
  const Area a = AreaOf(w, h, dx, dy);
  std::int16_t* t0 = sc.Row.data();
  // The red or blue site is X + 1 on even processing rows, X on odd ones.
  auto green = [&](int r) {
    const size_t row = static_cast<size_t>(r + dy) * stride;
    const bool even = (r & 1) == 0;
    GreenRow(sc.S.data() + row, stride, even, (dx + (even ? 1 : 0)) & 1, a, t0, sc.G.data() + row);
  };
  auto redBlue = [&](int r) {
    const size_t row = static_cast<size_t>(r + dy) * stride;
    const bool even = (r & 1) == 0;
    std::int16_t* R = sc.R.data() + row;
    std::int16_t* B = sc.B.data() + row;
    RedBlueRow(sc.S.data() + row, sc.G.data() + row, stride, (dx + (even ? 0 : 1)) & 1, a, even ? R : B, even ? B : R, t0);
  };
  for (int r = 2; r <= h - 4; ++r) {
    load(r + dy + 2);
    green(r);
    if (r > 2) {
      redBlue(r - 1);
      finish(r - 1 + dy);
    }
  }
  redBlue(h - 4);
  load(h - 1);
  finish(h - 1);
}

}  // namespace

void Core(Bitmap24& image, int pattern, const RawDark* dark, DebayerScratch& scratch) {
  const int w = image.Width();
  Interpolate(image, pattern, dark, scratch, [&](int y) { PlaceRow(scratch, 0, y, w, image, y); });
}

void Main(Bitmap24& image, int pattern, const RawDark* dark, DebayerScratch& scratch) {
  const int w = 2 * Max(0, (image.Width() - 4) / 2), h = Max(0, image.Height() - 4);
  Interpolate(image, pattern, dark, scratch, [&](int y) {
    if (y >= 2 && y - 2 < h) PlaceRow(scratch, 2, y, w, image, y - 2);
  });
}

}  // namespace lumivane::input::LUMIVANE_DEBAYER_NS

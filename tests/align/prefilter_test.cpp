// The alignment pre-filter, step by step and as a chain.
#include <gtest/gtest.h>

#include <random>

#include "align/prefilter.hpp"
#include "session/finish_types.hpp"

namespace lumivane::align {
namespace {

Bitmap24 Ramp(int w, int h) {
  Bitmap24 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) b.Pixel(x, y)[c] = static_cast<std::uint8_t>((x * 7 + y * 3 + c * 40) % 256);
  return b;
}

Bitmap24 Noise(int w, int h, int lo, int hi, unsigned seed) {
  Bitmap24 b(w, h);
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> d(lo, hi);
  for (size_t i = 0; i < b.Bytes(); ++i) b.Data()[i] = static_cast<std::uint8_t>(d(rng));
  return b;
}

TEST(Prefilter, EveryFilterOffLeavesTheImage) {
  const Bitmap24 original = Ramp(64, 48);
  Bitmap24 b = original, scratch;
  ApplyPrefilter(b, PrefilterSettings{}, GammaLUT{}, scratch);
  EXPECT_EQ(b, original);
}

TEST(Prefilter, StretchBoundsAndMapping) {
  struct Case {
    int lo, hi, in, out;
  };
  // Swapped bounds behave like ordered ones; equal bounds widen to lo..lo + 1.
  const Case cases[] = {{100, 200, 150, 128}, {200, 100, 150, 128}, {100, 200, 99, 0},   {100, 200, 250, 255},
                        {80, 80, 80, 0},      {80, 80, 81, 255},    {80, 80, 200, 255}, {0, 255, 77, 77}};
  for (const Case& c : cases) {
    Bitmap24 b(1, 1);
    b.Data()[0] = b.Data()[1] = b.Data()[2] = static_cast<std::uint8_t>(c.in);
    StretchFilter(b, c.lo, c.hi);
    EXPECT_EQ(b.Data()[1], c.out) << c.lo << ".." << c.hi << " of " << c.in;
  }
}

TEST(Prefilter, NormalizeScalesAtMostTwiceAndLeavesPeakedFramesAlone) {
  // Levels spread evenly over 100..149: p9 and p99 are 50 apart, so the factor is capped at 2.
  Bitmap24 b(50, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 50; ++x)
      for (int c = 0; c < 3; ++c) b.Pixel(x, y)[c] = static_cast<std::uint8_t>(100 + x);
  const NormalizeLevels lv = MeasureNormalize(b);
  EXPECT_EQ(lv.Low, 104);
  EXPECT_EQ(lv.High, 148);
  Bitmap24 n = b;
  ApplyNormalize(n, {100, 150});
  EXPECT_EQ(n.Pixel(10, 0)[0], 20);  // (110 - 100) * 2
  EXPECT_EQ(n.Pixel(49, 0)[0], 98);

  // One grey level everywhere: no usable spread, the frame must stay as it is.
  Bitmap24 flat(30, 30);
  std::fill(flat.Data(), flat.Data() + flat.Bytes(), 90);
  const Bitmap24 before = flat;
  PrefilterSettings p;
  p.Normalize = true;
  Bitmap24 scratch;
  ApplyPrefilter(flat, p, GammaLUT{}, scratch);
  EXPECT_EQ(flat, before);
}

TEST(Prefilter, BlurKeepsFlatAreasAndSpreadsAPointSymmetrically) {
  Bitmap24 flat(40, 30), scratch;
  std::fill(flat.Data(), flat.Data() + flat.Bytes(), 120);
  const Bitmap24 before = flat;
  GaussianBlur(flat, 8, scratch);
  // Truncation may lose a level against rounding, never more.
  for (size_t i = 0; i < flat.Bytes(); ++i) ASSERT_GE(flat.Data()[i], 119);

  Bitmap24 dot(41, 41);
  dot.Pixel(20, 20)[1] = 255;
  GaussianBlur(dot, 8, scratch);  // sigma 2
  EXPECT_LT(dot.Pixel(20, 20)[1], 255);
  EXPECT_GT(dot.Pixel(20, 20)[1], dot.Pixel(21, 20)[1]);
  EXPECT_EQ(dot.Pixel(18, 20)[1], dot.Pixel(22, 20)[1]);
  EXPECT_EQ(dot.Pixel(20, 17)[1], dot.Pixel(20, 23)[1]);
  EXPECT_EQ(dot.Pixel(20, 20)[0], 0);

  // A radius of 0 is a sigma of 0.01: nothing moves.
  Bitmap24 sharp = Ramp(20, 20);
  const Bitmap24 ramp = sharp;
  GaussianBlur(sharp, 0, scratch);
  EXPECT_EQ(sharp, ramp);
}

TEST(Prefilter, GradientOfAFlatAreaIsZeroAndMarksOverflow) {
  Bitmap24 flat(20, 20), scratch;
  std::fill(flat.Data(), flat.Data() + flat.Bytes(), 77);
  GradientFilter(flat, 2, 3, false, scratch);
  EXPECT_EQ(flat.Pixel(10, 10)[1], 0);
  EXPECT_EQ(flat.Pixel(10, 10)[2], 0);
  EXPECT_EQ(flat.Pixel(0, 0)[1], 77);    // outside the filtered range: untouched
  EXPECT_EQ(flat.Pixel(16, 16)[1], 77);
  EXPECT_EQ(flat.Pixel(15, 15)[1], 0);  // x = width - 5 is the last filtered column

  // A strong edge with a small divider exceeds 255 (7 of 16 ring neighbours lie left of the
  // edge: sqrt(7 x 255) x 40 = 1690): green stays at 255, red marks the pixel.
  Bitmap24 edge(20, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 10; x < 20; ++x) edge.Pixel(x, y)[1] = 255;
  GradientFilter(edge, 3, 1, false, scratch);
  const std::uint8_t* p = edge.Pixel(10, 10);
  EXPECT_EQ(p[2], 255);
  EXPECT_EQ(p[1], 255);
  EXPECT_EQ(p[0], 0);
}

TEST(Prefilter, GradientGrowsWithTheEdgeAndStopsAt255) {
  // Edges of rising height: the filter's value, sqrt(7 x step) x 10 / (divider / 4), rises
  // with them and is cut at 255 from the step where it passes 255; below that it is rounded.
  struct Case {
    int step, divider;
  };
  const Case cases[] = {{20, 3}, {30, 3}, {40, 2}, {90, 1}, {120, 1}, {150, 1}, {255, 1}};
  int previous = -1;
  for (const Case& c : cases) {
    Bitmap24 edge(20, 20), scratch;
    for (int y = 0; y < 20; ++y)
      for (int x = 10; x < 20; ++x) edge.Pixel(x, y)[1] = static_cast<std::uint8_t>(c.step);
    GradientFilter(edge, 3, c.divider, false, scratch);
    const double v = std::sqrt(7.0 * c.step) * 10.0 / (c.divider * 0.25);
    const int g = edge.Pixel(10, 10)[1];
    EXPECT_EQ(g, v > 255 ? 255 : std::lround(v)) << "step " << c.step << ", divider " << c.divider;
    EXPECT_EQ(edge.Pixel(10, 10)[2], v > 255 ? 255 : 0);
    if (c.divider == 1) {
      EXPECT_GE(g, previous) << "step " << c.step;
      previous = g;
    }
  }
}

TEST(Prefilter, GammaUsesTheSessionTables) {
  GammaLUT lut;
  BuildPreviewGamma(lut, 2.0);
  Bitmap24 b(3, 1);
  const int in[] = {0, 64, 255};
  for (int x = 0; x < 3; ++x) b.Pixel(x, 0)[0] = b.Pixel(x, 0)[1] = b.Pixel(x, 0)[2] = static_cast<std::uint8_t>(in[x]);
  GammaFilter(b, lut);
  EXPECT_EQ(b.Pixel(0, 0)[0], 0);
  EXPECT_EQ(b.Pixel(1, 0)[1], std::lround(255 * std::sqrt(std::lround(64 / 255.0 * 65000) / 65000.0 + 1e-6)));
  EXPECT_EQ(b.Pixel(2, 0)[2], 255);
  // Below the smallest gamma the tables are built for 0.001.
  BuildPreviewGamma(lut, 0.0);
  EXPECT_FLOAT_EQ(lut.GammaValue[0], 0.001f);
}

TEST(Prefilter, NegativeAfterStretchInTheChainOrder) {
  Bitmap24 b(2, 1), scratch;
  b.Pixel(0, 0)[0] = 50;
  b.Pixel(1, 0)[0] = 150;
  PrefilterSettings p;
  p.Stretch = true;
  p.StretchLo = 100;
  p.StretchHi = 200;
  p.Negative = true;
  ApplyPrefilter(b, p, GammaLUT{}, scratch);
  EXPECT_EQ(b.Pixel(0, 0)[0], 255);  // stretched to 0, then inverted
  EXPECT_EQ(b.Pixel(1, 0)[0], 127);  // 128, inverted
}

TEST(Prefilter, NormalizeIsMeasuredBeforeTheOtherFilters) {
  // Negative runs last, after normalising with the levels of the unfiltered picture.
  Bitmap24 b = Noise(40, 40, 60, 120, 3), scratch;
  const NormalizeLevels lv = MeasureNormalize(b);
  Bitmap24 expect = b;
  ApplyNormalize(expect, lv);
  NegativeFilter(expect);
  PrefilterSettings p;
  p.Normalize = true;
  p.Negative = true;
  ApplyPrefilter(b, p, GammaLUT{}, scratch);
  EXPECT_EQ(b, expect);
}

}  // namespace
}  // namespace lumivane::align

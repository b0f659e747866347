// Debayering against worked cases: each figure follows from the interpolation rules.
#include <gtest/gtest.h>

#include <functional>

#include "debayer_reference.hpp"
#include "input/debayer.hpp"
#include "input/debayer_deep.hpp"

namespace lumivane::input {

namespace {

// A grey mosaic w x h whose sample at (x, y) is f(x, y).
Bitmap24 Mosaic(int w, int h, const std::function<int(int, int)>& f) {
  Bitmap24 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = b.Pixel(x, y);
      p[0] = p[1] = p[2] = static_cast<std::uint8_t>(f(x, y));
    }
  return b;
}

// The colour of the site (x, y) of a pattern: 'R', 'G' or 'B'.
char SiteOf(int pattern, int x, int y) {
  static const char* const cells[] = {"GRBG", "RGGB", "BGGR", "GBRG"};  // rows 0 and 1 of each pattern
  return cells[pattern][2 * (y & 1) + (x & 1)];
}

Bitmap24 Core(Bitmap24 b, int pattern, const RawDark* dark = nullptr) {
  DebayerScratch scratch;
  DebayerCore(b, pattern, dark, scratch);
  return b;
}

// Every pixel two or more in from the processed area's edge, where no neighbour is black.
template <class F>
void ForInterior(const Bitmap24& b, F f) {
  for (int y = 4; y < b.Height() - 4; ++y)
    for (int x = 4; x < b.Width() - 4; ++x) f(x, y, b.Pixel(x, y));
}

}  // namespace

TEST(Debayer, UniformGreyStaysGreyWithABlackBorder) {
  for (int pattern : {kBayerGR, kBayerRG, kBayerBG, kBayerGB}) {
    const Bitmap24 out = Core(Mosaic(16, 12, [](int, int) { return 100; }), pattern);
    ForInterior(out, [&](int x, int y, const std::uint8_t* p) {
      ASSERT_TRUE(p[0] == 100 && p[1] == 100 && p[2] == 100) << pattern << " at " << x << "," << y;
    });
    for (int i = 0; i < 16; ++i)
      for (int y : {0, 1}) EXPECT_EQ(out.Pixel(i, y)[1], 0) << i << "," << y;
    for (int y = 0; y < 12; ++y)
      for (int x : {0, 1}) EXPECT_EQ(out.Pixel(x, y)[1], 0);
  }
}

TEST(Debayer, RedSamplesGiveRedAndTheWrongPatternSwapsColours) {
  const Bitmap24 redOnly = Mosaic(20, 16, [](int x, int y) { return SiteOf(kBayerRG, x, y) == 'R' ? 200 : 0; });
  ForInterior(Core(redOnly, kBayerRG), [](int x, int y, const std::uint8_t* p) {
    ASSERT_TRUE(p[2] == 200 && p[1] == 0 && p[0] == 0) << x << "," << y;
  });
  // Read as BG, the red samples sit where blue ones are expected.
  ForInterior(Core(redOnly, kBayerBG), [](int x, int y, const std::uint8_t* p) {
    ASSERT_TRUE(p[0] == 200 && p[1] == 0 && p[2] == 0) << x << "," << y;
  });
}

TEST(Debayer, GBMovesTheGridOneColumnRightAndOneRowDown) {
  const Bitmap24 flat = Mosaic(16, 12, [](int, int) { return 100; });
  const Bitmap24 gr = Core(flat, kBayerGR), gb = Core(flat, kBayerGB);
  // The first processed pixel: (2, 2) for GR, (3, 3) for GB.
  EXPECT_NE(gr.Pixel(2, 2)[1], 0);
  EXPECT_EQ(gb.Pixel(2, 2)[1], 0);
  EXPECT_NE(gb.Pixel(3, 3)[1], 0);
}

TEST(Debayer, AFiveByFiveFrameComesOutBlack) {
  const Bitmap24 out = Core(Mosaic(5, 5, [](int, int) { return 180; }), kBayerRG);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x)
      for (int c = 0; c < 3; ++c) EXPECT_EQ(out.Pixel(x, y)[c], 0);
}

TEST(Debayer, ARawDarkIsSubtractedFromTheMosaicFirst) {
  auto textured = [](int base) { return [base](int x, int y) { return base + (x * 7 + y * 3) % 11; }; };
  FloatPlane dark(24, 18);
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 24; ++x) dark(x, y) = 128.0f * 10;  // an 8-bit dark of 10
  const RawDark raw{&dark, &dark, &dark};
  EXPECT_EQ(Core(Mosaic(24, 18, textured(50)), kBayerBG, &raw), Core(Mosaic(24, 18, textured(40)), kBayerBG));
  // A dark smaller than the frame corrects the columns and rows it covers, and reads no
  // further; at full depth the dark counts 257 steps of 16 bits for each 8-bit step.
  FloatPlane small(10, 7);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 10; ++x) small(x, y) = 128.0f * 10;
  const RawDark part{&small, &small, &small};
  const Bitmap24 cut = Core(Mosaic(24, 18, [](int, int) { return 50; }), kBayerBG, &part);
  EXPECT_EQ(cut.Pixel(4, 3)[1], 40);
  EXPECT_EQ(cut.Pixel(15, 12)[1], 50);
  FloatPlane deepMosaic(24, 18);
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 24; ++x) deepMosaic(x, y) = 50 * 257;
  std::array<FloatPlane, 3> rgb;
  DeepDebayerScratch scratch;
  DebayerDeep(deepMosaic, kBayerBG, 65535, rgb, scratch, &small);
  EXPECT_EQ(rgb[1](4, 3), 40 * 257);
  EXPECT_EQ(rgb[0](15, 12), 50 * 257);
}

TEST(Debayer, AVerticalEdgeStaysSharpInGreen) {
  const Bitmap24 out = Core(Mosaic(20, 16, [](int x, int) { return x < 10 ? 0 : 255; }), kBayerGR);
  for (int y = 4; y < 12; ++y)
    for (int x = 4; x < 16; ++x) EXPECT_EQ(out.Pixel(x, y)[1], x < 10 ? 0 : 255) << x << "," << y;
}

// The main thread's frame: the debayered block moves two pixels up and left; the margin
// keeps the frame as read.
TEST(Debayer, TheMainThreadsFrameMovesUpAndLeft) {
  const Bitmap24 mosaic = Mosaic(17, 13, [](int x, int y) { return 30 + 5 * x + 3 * y; });
  const Bitmap24 core = Core(mosaic, kBayerBG);
  Bitmap24 main = mosaic;
  DebayerScratch scratch;
  Debayer(main, kBayerBG, nullptr, scratch);
  const int w = 2 * ((17 - 4) / 2), h = 13 - 4;
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 17; ++x) {
      const std::uint8_t* want = x < w && y < h ? core.Pixel(x + 2, y + 2) : mosaic.Pixel(x, y);
      for (int c = 0; c < 3; ++c) ASSERT_EQ(main.Pixel(x, y)[c], want[c]) << x << "," << y;
    }
}

// The fast version gives what the rules give, pixel for pixel, on noisy mosaics of every
// pattern and of odd and even sizes, one scratch reused across them.
TEST(Debayer, EightAtATimeMatchesTheRulesPixelForPixel) {
  DebayerScratch scratch;
  unsigned seed = 1;
  for (auto [w, h] : {std::pair{37, 23}, std::pair{64, 48}, std::pair{9, 9}, std::pair{130, 7}, std::pair{6, 40},
                        std::pair{83, 12}, std::pair{100, 9}})
    for (int pattern : {kBayerGR, kBayerRG, kBayerBG, kBayerGB})
      for (int contrast : {20, 255}) {
        const Bitmap24 mosaic = Mosaic(w, h, [&](int x, int y) {
          seed = seed * 1664525u + 1013904223u;
          return std::min(255, static_cast<int>((seed >> 24) % contrast) + ((x / 5 + y / 3) % 2) * 100);
        });
        // The kernels this processor runs, and the base width's (the same when they are one).
        Bitmap24 fast = mosaic, base = mosaic;
        DebayerCore(fast, pattern, nullptr, scratch);
        DebayerCoreAtBaseWidth(base, pattern, nullptr, scratch);
        const Bitmap24 want = reference::DebayerCore(mosaic, pattern);
        ASSERT_EQ(fast, want) << w << "x" << h << " pattern " << pattern << (DebayerUsesWideVectors() ? " (AVX2)" : "");
        ASSERT_EQ(base, want) << w << "x" << h << " pattern " << pattern;
      }
}

// At full depth the rules are the same: 8-bit samples give the 8-bit result exactly, and
// the same picture 256 times brighter (a 16-bit camera) comes out 256 times brighter,
// give or take the 8-bit path's rounding (green truncated or rounded, then weighed into red
// and blue, and now and then tipping the choice of a diagonal: under half a step on
// average).
TEST(Debayer, FullDepthFollowsTheSameRules) {
  unsigned seed = 5;
  const Bitmap24 mosaic = Mosaic(41, 29, [&](int x, int y) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 24) % 60) + (x > 20 ? 150 : 20) + y;
  });
  FloatPlane samples(41, 29), deepSamples(41, 29);
  for (int y = 0; y < 29; ++y)
    for (int x = 0; x < 41; ++x) {
      samples(x, y) = mosaic.Pixel(x, y)[1];
      deepSamples(x, y) = 256.0f * mosaic.Pixel(x, y)[1];
    }
  for (int pattern : {kBayerGR, kBayerRG, kBayerBG, kBayerGB}) {
    const Bitmap24 eight = Core(mosaic, pattern);
    std::array<FloatPlane, 3> rgb, deep;
    DeepDebayerScratch scratch;
    DebayerDeep(samples, pattern, 255, rgb, scratch);
    DebayerDeep(deepSamples, pattern, 65535, deep, scratch);
    double difference = 0;
    for (int y = 0; y < 29; ++y)
      for (int x = 0; x < 41; ++x)
        for (int c = 0; c < 3; ++c) {
          const int shown = eight.Pixel(x, y)[2 - c];  // B G R in the bitmap, R G B in the planes
          ASSERT_EQ(rgb[static_cast<size_t>(c)](x, y), shown) << pattern << " " << x << "," << y << " " << c;
          const double d = std::abs(deep[static_cast<size_t>(c)](x, y) - 256.0 * shown);
          difference += d;
        }
    EXPECT_LT(difference / (29 * 41 * 3), 128.0);
  }
}

}  // namespace lumivane::input

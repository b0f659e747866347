// Local contrast and brightness around a point, and the placement intensities.
#include <gtest/gtest.h>

#include <random>

#include "align/area_measures.hpp"

namespace lumivane::align {
namespace {

Bitmap24 Flat(int w, int h, int v) {
  Bitmap24 b(w, h);
  std::fill(b.Data(), b.Data() + b.Bytes(), static_cast<std::uint8_t>(v));
  return b;
}

TEST(AreaMeasures, FlatAreaHasNoContrastAndItsLevelAsBrightness) {
  const Bitmap24 b = Flat(100, 80, 90);
  for (auto [x, y] : {std::pair{50, 40}, {0, 0}, {99, 79}, {3, 70}}) {
    const AreaMeasure m = MeasureArea(b, x, y);
    EXPECT_EQ(m.Quality, 0.0f) << x << "," << y;
    EXPECT_EQ(m.Brightness, 90.0f) << x << "," << y;
  }
}

TEST(AreaMeasures, BrightnessIsTheIntegerGreyMean) {
  // v = (R + G + B) div 3: 10 + 11 + 11 = 32 gives 10, not 10.67.
  Bitmap24 b(60, 60);
  for (size_t i = 0; i < b.Bytes(); i += 3) b.Data()[i] = 10, b.Data()[i + 1] = 11, b.Data()[i + 2] = 11;
  EXPECT_EQ(MeasureArea(b, 30, 30).Brightness, 10.0f);
}

TEST(AreaMeasures, DetailAndNoiseRaiseQuality) {
  Bitmap24 b = Flat(120, 120, 100);
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> d(-20, 20);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 120; ++x) {
      const auto v = static_cast<std::uint8_t>(100 + d(rng));
      std::uint8_t* p = b.Pixel(x, y);
      p[0] = p[1] = p[2] = v;
    }
  const float noisy = MeasureArea(b, 60, 25).Quality;
  const float flat = MeasureArea(b, 60, 100).Quality;
  EXPECT_EQ(flat, 0.0f);
  EXPECT_GT(noisy, 100.0f);  // 12 neighbours, mean |difference| of about 14 each
}

TEST(AreaMeasures, OneBrightPixelCountsOnlyInsideTheDisc) {
  // An interior disc counts 1615 pixels. One pixel of 255 on 0 raises the brightness by
  // 255 / 1615 inside the disc and not at all in the window's corner.
  Bitmap24 b = Flat(100, 100, 0);
  b.Pixel(50, 50)[0] = b.Pixel(50, 50)[1] = b.Pixel(50, 50)[2] = 255;
  EXPECT_FLOAT_EQ(MeasureArea(b, 50, 50).Brightness, 255.0f / 1615.0f);
  EXPECT_FLOAT_EQ(MeasureArea(b, 70, 70).Brightness, 0.0f);  // 20, 20 away: outside radius 24
  EXPECT_FLOAT_EQ(MeasureArea(b, 66, 50).Brightness, 255.0f / 1615.0f);
}

TEST(AreaMeasures, TheFrameMapsGiveTheSameMeasures) {
  Bitmap24 b(90, 70);
  std::mt19937 rng(9);
  std::uniform_int_distribution<int> d(0, 255);
  for (size_t i = 0; i < b.Bytes(); ++i) b.Data()[i] = static_cast<std::uint8_t>(d(rng));
  AreaMaps maps;
  maps.Build(b);
  for (auto [x, y] : {std::pair{45.0, 35.0}, {0.0, 0.0}, {89.0, 69.0}, {2.4, 60.6}, {30.5, 1.5}, {60.0, 68.0}}) {
    const AreaMeasure a = MeasureArea(b, x, y), c = maps.Measure(x, y);
    EXPECT_EQ(a.Quality, c.Quality) << x << "," << y;
    EXPECT_EQ(a.Brightness, c.Brightness) << x << "," << y;
  }
}

TEST(AreaMeasures, IntensityMethods) {
  Bitmap24 b = Flat(80, 80, 100);
  b.Pixel(40, 40)[0] = b.Pixel(40, 40)[1] = b.Pixel(40, 40)[2] = 10;
  EXPECT_DOUBLE_EQ(AreaIntensity(b, 40, 40, 1), (8 * 100 + 10) / 9.0);
  EXPECT_DOUBLE_EQ(AreaIntensity(b, 0, 40, 1), 0.0);   // outermost column
  EXPECT_DOUBLE_EQ(AreaIntensity(b, 40, 79, 1), 0.0);  // outermost row
  EXPECT_DOUBLE_EQ(AreaIntensity(b, 50, 50, 2), 10.0);
  EXPECT_DOUBLE_EQ(AreaIntensity(b, 70, 70, 2), 100.0);
  // Only the outer rows and columns are excluded from the minimum; a 1-pixel frame has none.
  EXPECT_DOUBLE_EQ(AreaIntensity(Flat(1, 1, 5), 0, 0, 2), 255.0);
  EXPECT_FLOAT_EQ(static_cast<float>(AreaIntensity(b, 40, 40, 0)), AreaBrightness(b, 40, 40));
}

}  // namespace
}  // namespace lumivane::align

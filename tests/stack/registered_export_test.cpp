// The registered sequence's frame list, output size and placement.
#include <gtest/gtest.h>

#include "stack/registered_export.hpp"

namespace lumivane::stack {
namespace {

TEST(RegisteredExport, SizesAndCentresFollowTheSizeItem) {
  const ScanArea scan{-3, 5, -2, 4, true};
  RegionOfInterest roi{100, 50, 300, 250};
  const FramePointResults none;
  struct Case {
    int choice, w, h;
    RegionOfInterest roi;
    int width, height, cx, cy;
  };
  const Case cases[] = {
      {0, 640, 482, roi, 640, 480, 320, 240},                // the original size, to multiples of 4
      {3, 640, 482, roi, 200, 200, 200, 150},                // the region of interest
      {3, 640, 480, {100, 50, 103, 250}, 640, 480, 320, 240},  // 3 pixels wide: the whole frame
      {1, 640, 480, roi, 632, 472, 319, 239},                // the area every frame covers
  };
  for (const Case& c : cases) {
    const ExportFrame e = RegisteredFrameSize(c.choice, c.w, c.h, scan, c.roi, none, {});
    EXPECT_EQ(e.Width, c.width) << c.choice;
    EXPECT_EQ(e.Height, c.height) << c.choice;
    EXPECT_EQ(e.CentreX, c.cx) << c.choice;
    EXPECT_EQ(e.CentreY, c.cy) << c.choice;
  }
}

TEST(RegisteredExport, TheMaximumAreaHoldsEveryFrameWhole) {
  FramePointResults r(3, 2);
  r(0, 1).ShiftX = -4;
  r(1, 1).ShiftX = 6;
  r(2, 1).ShiftY = 8;
  const ExportFrame e = RegisteredFrameSize(2, 40, 40, {}, {}, r, {0, 1, 2});
  EXPECT_EQ(e.Width, 52);   // 40 + 6 - (-4), up to a multiple of 4
  EXPECT_EQ(e.Height, 48);
  Bitmap24 frame(40, 40), out;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) frame.Pixel(x, y)[0] = frame.Pixel(x, y)[1] = frame.Pixel(x, y)[2] = 200;
  for (int f = 0; f < 3; ++f) {
    PlaceRegisteredFrame(frame, r(f, 1).ShiftX, r(f, 1).ShiftY, e, out);
    long bright = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 52; ++x) bright += out.Pixel(x, y)[1] == 200;
    EXPECT_EQ(bright, 40 * 40) << f;
  }
}

TEST(RegisteredExport, AFrameShiftedIsMovedBackWithABlackBorder) {
  // A feature at (10, 10) of the reference lies at (13, 8) in a frame shifted by (+3, -2).
  Bitmap24 frame(20, 20), out;
  frame.Pixel(13, 8)[1] = 255;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) frame.Pixel(x, y)[0] = 9;
  const ExportFrame e = RegisteredFrameSize(0, 20, 20, {}, {}, {}, {});
  PlaceRegisteredFrame(frame, 3, -2, e, out);
  EXPECT_EQ(out.Pixel(10, 10)[1], 255);
  // Columns beyond the frame's right edge and rows above its top are black.
  for (int y = 0; y < 20; ++y) EXPECT_EQ(out.Pixel(19, y)[0], 0);
  for (int x = 0; x < 20; ++x) EXPECT_EQ(out.Pixel(x, 0)[0], 0);
  EXPECT_EQ(out.Pixel(5, 5)[0], 9);
}

TEST(RegisteredExport, TheListTakesTheTickedFramesInFrameOrderOrBestFirst) {
  FrameList frames;
  frames.FrameCount = 5;
  frames.ResizeEntries(5);
  const int order[] = {3, 0, 4, 1, 2};
  for (int r = 0; r < 5; ++r) frames.QualityOrder[static_cast<size_t>(r)].Frame = order[r];
  frames.Entries[4].Excluded = 1;
  EXPECT_EQ(RegisteredExportList(frames, 3, false), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(RegisteredExportList(frames, 3, true), (std::vector<int>{3, 0, 1}));
  EXPECT_EQ(RegisteredExportList(frames, 99, true), (std::vector<int>{3, 0, 1, 2}));
}

}  // namespace
}  // namespace lumivane::stack

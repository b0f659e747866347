// Moving and resizing the region of interest with the mouse: what a press takes hold of and
// where a drag leaves the region, inside a 200 x 100 frame.
#include <gtest/gtest.h>

#include "align/point_editing.hpp"

namespace lumivane::align {
namespace {

const RegionOfInterest kRegion{50, 25, 150, 75};

TEST(RegionDrag, APressTakesHoldOfASideACornerOrTheWhole) {
  struct Case {
    double X, Y;
    int Grip;
  } cases[] = {{100, 50, kGripMove},          {52, 50, kGripLeft},   {148, 50, kGripRight},
               {100, 24, kGripTop},           {100, 77, kGripBottom}, {49, 26, kGripLeft | kGripTop},
               {151, 74, kGripRight | kGripBottom}, {10, 50, kGripNone},  {100, 90, kGripNone}};
  for (const Case& c : cases) EXPECT_EQ(RegionGripAt(kRegion, c.X, c.Y, 3), c.Grip) << c.X << "," << c.Y;
}

TEST(RegionDrag, DragsStayInsideTheFrameAndKeepTheRegionOpen) {
  struct Case {
    int Grip, Dx, Dy;
    RegionOfInterest Expected;
  } cases[] = {
      {kGripMove, 10, -5, {60, 20, 160, 70}},
      {kGripMove, 500, 500, {99, 49, 199, 99}},         // stops at the frame's far edges, size kept
      {kGripMove, -500, 0, {0, 25, 100, 75}},
      {kGripLeft, -20, 9, {30, 25, 150, 75}},           // only the held side moves
      {kGripLeft, 200, 0, {142, 25, 150, 75}},          // not past the other side
      {kGripRight | kGripBottom, 80, 80, {50, 25, 199, 99}},
      {kGripTop, 0, -100, {50, 0, 150, 75}},
  };
  for (const Case& c : cases) {
    const RegionOfInterest r = DragRegion(kRegion, c.Grip, c.Dx, c.Dy, 200, 100);
    EXPECT_EQ(r.Left, c.Expected.Left) << c.Grip << " " << c.Dx;
    EXPECT_EQ(r.Top, c.Expected.Top) << c.Grip << " " << c.Dx;
    EXPECT_EQ(r.Right, c.Expected.Right) << c.Grip << " " << c.Dx;
    EXPECT_EQ(r.Bottom, c.Expected.Bottom) << c.Grip << " " << c.Dx;
  }
}

}  // namespace
}  // namespace lumivane::align

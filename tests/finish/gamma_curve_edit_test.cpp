// Editing the tone curve with the mouse: which knot a drag moves and where it may go,
// inserting and deleting knots, and the gamma of the histogram's midpoint marker.
#include <gtest/gtest.h>

#include <cmath>

#include "finish/gamma_curve_edit.hpp"

namespace lumivane::finish {

namespace {

GammaCurve Identity() {
  GammaCurve c;
  ResetGammaCurve(c, false);
  return c;
}

}  // namespace

TEST(GammaCurveEdit, HeldKnotsKeepToTheirBordersAndNeighbours) {
  struct Case {
    const char* what;
    float pressX, pressY, toX, toY;
    int knot;
    float wantX, wantY;
  };
  const Case cases[] = {
      {"last knot snaps to the right border", 250, 5, 200, 100, 3, 255, 100},
      {"last knot slides along the top", 255, 0, 250, 2, 3, 250, 0},
      {"first knot slides along the left border", 0, 255, 3, 200, 1, 0, 200},
      {"first knot slides along the bottom", 0, 255, 10, 252, 1, 10, 255},
      {"interior knot moves freely", 128, 128, 140, 100, 2, 140, 100},
      {"interior knot stays 15 px from its right neighbour", 128, 128, 240, 128, 2, 128, 128},
      {"interior knot stays 15 px from its left neighbour", 128, 128, 15, 128, 2, 128, 128},
      {"a press beyond the graph still takes the corner knot", 258, -4, 250, 0, 3, 250, 0},
  };
  for (const Case& c : cases) {
    GammaCurve curve = Identity();
    const int held = KnotToDrag(curve, c.pressX, c.pressY);
    ASSERT_EQ(held, c.knot) << c.what;
    MoveKnot(curve, held, c.toX, c.toY, false);
    EXPECT_FLOAT_EQ(curve.Point(c.knot).X, c.wantX) << c.what;
    EXPECT_FLOAT_EQ(curve.Point(c.knot).Y, c.wantY) << c.what;
    EXPECT_TRUE(curve.Interpolate && curve.ShowKnots) << c.what;
  }
}

TEST(GammaCurveEdit, HitsWithin15PixelsAndTheHighestKnotWins) {
  GammaCurve curve;
  SetEditedCurve(curve, {{0, 255}, {20, 230}, {30, 225}, {255, 0}}, false);
  EXPECT_EQ(KnotUnder(curve, 25, 228), 3);  // both qualify
  EXPECT_EQ(KnotUnder(curve, 10, 240), 2);  // 10 px from knot 2, 15 from knot 1
  EXPECT_EQ(KnotUnder(curve, 5, 250), 1);   // 20 px from knot 2 in y
  EXPECT_EQ(KnotToDrag(curve, 120, 120), 0);
}

TEST(GammaCurveEdit, KnotsAreInsertedBetweenNeighboursAndOnlyInteriorOnesDeleted) {
  GammaCurve curve = Identity();
  EXPECT_TRUE(InsertKnotAt(curve, 60, 150, true));
  ASSERT_EQ(curve.Count(), 4);
  EXPECT_FLOAT_EQ(curve.Point(2).X, 60);
  EXPECT_EQ(curve.Segments, 3);  // drawn linear: knots - 1
  EXPECT_FALSE(InsertKnotAt(curve, 128, 50, false));  // on a knot's x: not strictly between
  EXPECT_FALSE(DeleteKnotAt(curve, 0, 255, false));    // the first
  EXPECT_FALSE(DeleteKnotAt(curve, 255, 0, false));    // the last
  EXPECT_TRUE(DeleteKnotAt(curve, 62, 148, false));
  EXPECT_EQ(curve.Count(), 3);
  EXPECT_EQ(curve.Segments, 50);
}

TEST(GammaCurveEdit, MidpointGivesGammaOneInTheMiddleAndFallsToZeroAtTheTop) {
  EXPECT_DOUBLE_EQ(GammaOfMidpoint(0, 512, 1024), 1.0);
  EXPECT_NEAR(GammaOfMidpoint(0, 256, 1024), std::pow(1.5, 1.1), 1e-12);
  EXPECT_DOUBLE_EQ(GammaOfMidpoint(100, 300, 300), 0.0);
  EXPECT_DOUBLE_EQ(GammaOfMidpoint(100, 400, 300), 0.0);  // beyond the high marker: not below 0
}

}  // namespace lumivane::finish

// Automatic placement: the corner detector's candidates and the acceptance rules.
#include <gtest/gtest.h>

#include "align/point_placement.hpp"
#include "align_fixture.hpp"

namespace lumivane::align {
namespace {

// Listed in falling order of the third field; the first test expects the accepted points to come
// back in exactly this order.
const std::vector<Blob> kSixCrosses = {{60, 50, 160}, {150, 60, 140}, {250, 55, 120},
                                       {70, 170, 100}, {170, 160, 80}, {260, 180, 60}};

TEST(PointPlacement, OnePointPerCornerStrongestFirst) {
  const Bitmap24 ref = CheckerPicture(320, 240, 60, kSixCrosses);
  PlacementSettings p;
  // Detection and acceptance both run on the same picture with default settings and an empty scan
  // area and region, so each cross junction must survive as its own point.
  const std::vector<AlignPoint> pts = AcceptCorners(ref, DetectCorners(ref, p), p, ScanArea{}, RegionOfInterest{});
  ASSERT_EQ(pts.size(), kSixCrosses.size());
  for (size_t i = 0; i < pts.size(); ++i) {
    // The junction lies at X - 0.5; rows are stored one below the feature's top-down row.
    EXPECT_NEAR(pts[i].X, kSixCrosses[i].X - 0.5, 0.5) << i;
    // Subtracting 1 undoes the one-row shift that acceptance applies: a detector y of c.y - 1
    // comes back as c.y in the rule cases below.
    EXPECT_NEAR(pts[i].Y - 1, kSixCrosses[i].Y - 0.5, 0.5) << i;
  }
}

// One candidate on a flat picture of the given level; returns whether it is accepted.
struct RuleCase {
  const char* what;
  int level;
  int x, y;  // stored position of the candidate
  // Built with With(), so only the intensity method and edge distance differ from the defaults.
  PlacementSettings settings;
  // Expected outcome: true means exactly one point comes back, false means none.
  bool accepted;
};

// The defaults 0 and 20 are the values the bound cases are written against: with edge 20, x = 20
// is refused and x = 21 is kept.
PlacementSettings With(int method = 0, int edge = 20) {
  PlacementSettings p;
  p.IntensityMethod = method;
  p.Edge = edge;
  return p;
}

TEST(PointPlacement, EachAcceptanceRuleAtItsBound) {
  // Each pair straddles one bound, and the bounds are exclusive: level 30 and level 230 are
  // refused, 31 and 229 kept. y = 220 is height 240 minus edge 20. The last pair turns the edge
  // margin off with With(1, 0). There a candidate on row 239, the last row, is refused while row
  // 238 is kept.
  const RuleCase cases[] = {
      {"intensity equal to the low bound", 30, 100, 100, With(), false},
      {"intensity just above the low bound", 31, 100, 100, With(), true},
      {"intensity equal to the high bound", 230, 100, 100, With(), false},
      {"intensity just below the high bound", 229, 100, 100, With(), true},
      {"x on the edge distance", 100, 20, 100, With(), false},
      {"x one inside the edge distance", 100, 21, 100, With(), true},
      {"y at height minus edge", 100, 100, 220, With(), false},
      {"y one inside", 100, 100, 219, With(), true},
      {"3x3 mean on the last row", 100, 100, 239, With(1, 0), false},
      {"3x3 mean on the row before", 100, 100, 238, With(1, 0), true},
  };
  for (const RuleCase& c : cases) {
    Bitmap24 ref(320, 240);
    // Every byte is filled, so all three channels hold the level.
    std::fill(ref.Data(), ref.Data() + ref.Bytes(), static_cast<std::uint8_t>(c.level));
    // The detector row is c.y - 1, so a kept point must report c.y.
    const std::vector<cv::Point2f> corner = {{static_cast<float>(c.x), static_cast<float>(c.y - 1)}};
    const auto pts = AcceptCorners(ref, corner, c.settings, ScanArea{}, RegionOfInterest{});
    EXPECT_EQ(pts.size(), c.accepted ? 1u : 0u) << c.what;
    if (!pts.empty()) {
      EXPECT_EQ(pts[0].Y, c.y) << c.what;
    }
  }
}

TEST(PointPlacement, DistanceMustExceedDist) {
  Bitmap24 ref(320, 240);
  std::fill(ref.Data(), ref.Data() + ref.Bytes(), 100);
  const PlacementSettings p = With();  // Dist 30
  // Both later candidates lie exactly 30 from the first and are refused, so the rule needs a
  // distance strictly above Dist.
  const std::vector<cv::Point2f> exact = {{100, 99}, {130, 99}, {100, 129}};
  EXPECT_EQ(AcceptCorners(ref, exact, p, {}, {}).size(), 1u);
  // The third candidate is also only about 27.3 from (131, 99), so it is refused whichever kept
  // point it is measured against.
  const std::vector<cv::Point2f> beyond = {{100, 99}, {131, 99}, {118, 123}};  // 18^2 + 24^2 = 900
  const auto pts = AcceptCorners(ref, beyond, p, {}, {});
  ASSERT_EQ(pts.size(), 2u);
  // The second kept point is the 131 candidate, so kept points stay in input order.
  EXPECT_EQ(pts[1].X, 131);
}

TEST(PointPlacement, ScanAreaAndRegionKeepPointsInside) {
  Bitmap24 ref(400, 300);
  std::fill(ref.Data(), ref.Data() + ref.Bytes(), 100);
  std::vector<cv::Point2f> grid;
  for (int y = 30; y < 280; y += 40)
    for (int x = 30; x < 380; x += 40) grid.push_back({static_cast<float>(x), static_cast<float>(y)});
  PlacementSettings p = With();
  ScanArea scan;
  // A negative minimum shift widens the near margin. With Edge 20 and MinShiftX -12, x must be at
  // least 32, so grid column 30 drops. MaxShiftY 15 puts the y limit at 300 - 15 - 20 = 265, so
  // grid row 270 drops.
  scan.MinShiftX = -12, scan.MaxShiftX = 7, scan.MinShiftY = -3, scan.MaxShiftY = 15;
  scan.Exists = true;
  p.UseScanArea = true;
  for (const AlignPoint& a : AcceptCorners(ref, grid, p, scan, {})) {
    EXPECT_GE(a.X, p.Edge - scan.MinShiftX);
    EXPECT_LE(a.X, 400 - scan.MaxShiftX - p.Edge);
    EXPECT_GE(a.Y, p.Edge - scan.MinShiftY);
    EXPECT_LE(a.Y, 300 - scan.MaxShiftY - p.Edge);
  }
  p.UseScanArea = false;
  p.UseRegion = true;
  const RegionOfInterest roi = RegionOfInterest::MiddleHalf(400, 300);
  const auto inside = AcceptCorners(ref, grid, p, {}, roi);
  // Without this check an empty result would pass the loop below unnoticed.
  ASSERT_FALSE(inside.empty());
  for (const AlignPoint& a : inside) {
    EXPECT_GE(a.X, roi.Left + p.Edge);
    EXPECT_LE(a.X, roi.Right - p.Edge);
    EXPECT_GE(a.Y, roi.Top + p.Edge);
    EXPECT_LE(a.Y, roi.Bottom - p.Edge);
  }
}

TEST(PointPlacement, AtMost1999Points) {
  Bitmap24 ref(700, 700);
  std::fill(ref.Data(), ref.Data() + ref.Bytes(), 100);
  std::vector<cv::Point2f> grid;
  for (int y = 25; y < 680; y += 11)
    for (int x = 25; x < 680; x += 11) grid.push_back({static_cast<float>(x), static_cast<float>(y)});
  ASSERT_GT(grid.size(), 3000u);
  PlacementSettings p = With();
  // Dist 10 is below the grid step of 11, so neighbouring points pass the distance rule. The grid
  // holds 60 x 60 = 3600 candidates, all well inside the edge, which leaves the count limit as the
  // only cut.
  p.Dist = 10;
  EXPECT_EQ(AcceptCorners(ref, grid, p, {}, {}).size(), 1999u);
}

using Estimate = AlignFixture;

TEST_F(Estimate, PlacesOnTheShownFrameAndUsesTheChosenShare) {
  std::vector<Blob> blobs;
  // Ten blobs in a 5 x 2 grid, x from 40 to 280 and y at 60 and 170, with the third field falling
  // from 160 to 79.
  for (int i = 0; i < 10; ++i) blobs.push_back({40.0 + 60 * (i % 5), 60.0 + 110 * (i / 5), 160.0 - 9 * i});
  Open(CheckerPicture(320, 240, 60, blobs));
  EstimateAlignpoints(s);
  EXPECT_EQ(s.AlignPoints.PlacedCount, 10);
  // Tag 50: half of the points found are used; the slider stands at Max - N.
  EXPECT_EQ(s.AlignPoints.AlignPointCount, 5);
  EXPECT_EQ(s.Controls.Int("NoAlignpoints"), 5);
  EXPECT_EQ(s.Controls.Slider("sensitivity").Max, 10);
  // Slider position 5 is Max 10 minus the 5 points used.
  EXPECT_EQ(s.Controls.Slider("sensitivity").Position, 5);
  EXPECT_EQ(s.AlignState, AlignStage::Opened);
  EXPECT_EQ(host.StatusTexts(kStatusSummary).back(), "Alignmentpoints: 5");

  // Slider at 0 selects every point; the points come back in the same order.
  const AlignPoint sixth = s.AlignPoints[6];
  // Position 0 gives Max - 0 = 10 points, and the slider's tag reads 0.
  s.Controls.SetSliderPosition("sensitivity", 0, Origin::User);
  EXPECT_EQ(s.AlignPoints.AlignPointCount, 10);
  EXPECT_EQ(s.Controls.Slider("sensitivity").Tag, 0);
  EXPECT_EQ(s.AlignPoints[6].X, sixth.X);
  s.Controls.SetInt("NoAlignpoints", 3, Origin::User);
  EXPECT_EQ(s.AlignPoints.AlignPointCount, 3);
  // Setting the count to 3 moves the slider to 10 - 3 = 7, so the number box and slider track each
  // other both ways.
  EXPECT_EQ(s.Controls.Slider("sensitivity").Position, 7);
}

TEST_F(Estimate, TheReferenceIsFilteredExactlyOnce) {
  const Bitmap24 picture = CheckerPicture(320, 240, 60, kSixCrosses);
  Open(picture);
  s.Controls.SetChecked("negative", true, Origin::User);
  EstimateAlignpoints(s);
  // The unfiltered copy keeps the picture as opened, without the negative.
  EXPECT_EQ(s.Unfiltered_Reference_Image, picture);
  Bitmap24 negative = picture;
  for (size_t i = 0; i < negative.Bytes(); ++i) negative.Data()[i] = static_cast<std::uint8_t>(255 - negative.Data()[i]);
  // Exactly one inversion is expected; a second one would give back the original.
  EXPECT_EQ(s.Filtered_Reference_Image, negative);
  EXPECT_EQ(s.Controls.Info("Show_Prefilter").Caption, "Prefilter Active");
  // All six crosses are still placed on the inverted picture.
  EXPECT_EQ(s.AlignPoints.PlacedCount, 6);
}

}  // namespace
}  // namespace lumivane::align

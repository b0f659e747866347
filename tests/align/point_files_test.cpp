// The ".LAP" point file and editing the point set by hand.
#include <gtest/gtest.h>

#include <fstream>

#include "align/lap_file.hpp"
#include "align/point_editing.hpp"
#include "align/point_placement.hpp"
#include "align_fixture.hpp"
#include "platform/atomic_file.hpp"
#include "platform/regular_file.hpp"
#include "session/ini_file.hpp"

namespace lumivane::align {
namespace {

using PointFiles = AlignFixture;

// Closes the stream at the end of the statement, so the text is on disk before the loader reads
// it.
void WriteText(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; }
// Reads the whole file back so a test can check whether a declined save left the old bytes in
// place.
std::string ReadText(const std::string& p) {
  std::string bytes;
  platform::ReadWholeFile(p, bytes);
  return bytes;
}

// The saved count is one above the number of points: three points give Number=4, the same form the
// load cases below write by hand. No FFT keys are written.
TEST_F(PointFiles, SaveAndLoadGiveTheSamePoints) {
  Open(CheckerPicture(200, 150, 60, {}));
  for (auto [x, y] : {std::pair{30, 40}, {100, 41}, {170, 120}}) ASSERT_TRUE(AddAlignPoint(s, x, y));
  const std::string path = (dir / "rec.LAP").string();
  ASSERT_TRUE(SavePoints(s, path));
  IniFile ini;
  ASSERT_TRUE(ini.Load(path));
  EXPECT_EQ(ini.Get("Points", "Number", ""), "4");
  EXPECT_EQ(ini.Get("Points", "X3", ""), "170");
  EXPECT_EQ(ini.Get("Points", "Y2", ""), "41");
  EXPECT_EQ(ini.Get("Frame", "Number", ""), "0");
  EXPECT_FALSE(ini.Get("Points", "FFT1").has_value());

  // Reloading after a clear brings back the three points with their 1-based numbers, sets
  // NoAlignpoints to 3 and reports the count in the summary status.
  ClearAlignPoints(s);
  LOADLAP(s, path);
  ASSERT_EQ(s.AlignPoints.PlacedCount, 3);
  EXPECT_EQ(s.AlignPoints.AlignPointCount, 3);
  EXPECT_EQ(s.AlignPoints[1].X, 30);
  EXPECT_EQ(s.AlignPoints[3].Y, 120);
  EXPECT_EQ(s.Controls.Int("NoAlignpoints"), 3);
  EXPECT_EQ(host.StatusTexts(kStatusSummary).back(), "Alignmentpoints: 3");
}

// Each case is checked against a 200 by 150 frame. Points that survive are renumbered in file
// order, so dropped entries leave no gaps. An x equal to the width is dropped, while a y equal to
// the height (150) is kept and 151 is dropped.
TEST_F(PointFiles, LoadingDropsPointsOutsideTheFrameAndRenumbers) {
  struct Case {
    const char* what;
    std::string points;  // [Points] body
    std::vector<std::pair<float, float>> expect;
  };
  const Case cases[] = {
      {"x beyond the width", "Number=4\nX1=10\nY1=10\nX2=500\nY2=20\nX3=30\nY3=30\n", {{10, 10}, {30, 30}}},
      {"x equal to the width", "Number=3\nX1=200\nY1=10\nX2=5\nY2=6\n", {{5, 6}}},
      {"negative and non-numeric", "Number=4\nX1=-5\nY1=10\nX2=abc\nY2=1\nX3=7\nY3=8\n", {{7, 8}}},
      {"y up to the height", "Number=3\nX1=1\nY1=150\nX2=1\nY2=151\n", {{1, 150}}},
      {"a missing key is skipped", "Number=4\nX1=1\nY1=1\nX3=3\nY3=3\n", {{1, 1}, {3, 3}}},
      {"a hostile count", "Number=99999999999\nX1=1\nY1=2\n", {{1, 2}}},
      {"no points section", "", {}},
  };
  for (const Case& c : cases) {
    const auto path = dir / "p.lap";
    // Every case shares the same [Frame] header; only the [Points] body differs.
    WriteText(path, "[Frame]\nNumber=0\n[Points]\n" + c.points);
    const LapContents got = ReadLap(path.string(), 200, 150);
    ASSERT_EQ(got.Points.size(), c.expect.size()) << c.what;
    for (size_t i = 0; i < got.Points.size(); ++i) {
      EXPECT_EQ(got.Points[i].X, c.expect[i].first) << c.what;
      EXPECT_EQ(got.Points[i].Y, c.expect[i].second) << c.what;
    }
  }
  // A file that does not exist yields an empty point list rather than an error.
  EXPECT_TRUE(ReadLap((dir / "missing.lap").string(), 200, 150).Points.empty());
}

// Offers 2100 points, more than the table holds. Loading fills it to kMaxAlignPoints and then
// reports under the "Alignment points" title.
TEST_F(PointFiles, AFileWithMorePointsThanSlotsStopsAtTheLimit) {
  Open(CheckerPicture(200, 150, 60, {}));
  std::string text = "[Points]\nNumber=2101\n";
  for (int k = 1; k <= 2100; ++k) text += "X" + std::to_string(k) + "=" + std::to_string(k % 200) + "\nY" +
                                          std::to_string(k) + "=" + std::to_string(k % 150) + "\n";
  WriteText(dir / "many.lap", text);
  LOADLAP(s, (dir / "many.lap").string());
  EXPECT_EQ(s.AlignPoints.PlacedCount, kMaxAlignPoints);
  ASSERT_FALSE(host.Messages().empty());
  EXPECT_EQ(host.Messages().back().Title, "Alignment points");
}

// The host's scripted answer decides the overwrite: No returns false and leaves "old" untouched,
// Yes replaces it.
TEST_F(PointFiles, OverwritingNeedsYes) {
  Open(CheckerPicture(200, 150, 60, {}));
  AddAlignPoint(s, 50, 50);
  const std::string path = (dir / "keep.LAP").string();
  WriteText(path, "old");
  host.Answer(kResultNo);
  EXPECT_FALSE(SavePoints(s, path));
  EXPECT_EQ(ReadText(path), "old");
  EXPECT_EQ(host.Messages().back().Title, "File exists");
  EXPECT_EQ(host.Messages().back().Text, " Overwrite existing alignmentpointsettings ?");
  host.Answer(kResultYes);
  EXPECT_TRUE(SavePoints(s, path));
  EXPECT_NE(ReadText(path), "old");
}

// Points are placed in the order 1 at (20,20), 2 at (60,20), 3 at (40,20).
TEST_F(PointFiles, EditingByHand) {
  Open(CheckerPicture(200, 150, 60, {}));
  AddAlignPoint(s, 20, 20);
  AddAlignPoint(s, 60, 20);
  AddAlignPoint(s, 40, 20);
  // The first of equally near points wins.
  EXPECT_EQ(FindClosestPoint(s.AlignPoints, 40, 20).Index, 3);
  // (30,20) is 10 pixels from both point 1 and point 3, so the lower number, 1, is returned.
  EXPECT_EQ(FindClosestPoint(s.AlignPoints, 30, 20).Index, 1);
  // Deleting needs a point closer than 20 pixels.
  EXPECT_EQ(DeleteClosestPoint(s, 100, 100), 0);
  // (61,35) is at squared distance 1 + 225 = 226 from point 2, which is under the 400 (20 squared)
  // limit.
  EXPECT_EQ(DeleteClosestPoint(s, 61, 35), 2);  // 1 + 225 < 400
  ASSERT_EQ(s.AlignPoints.PlacedCount, 2);
  EXPECT_EQ(s.AlignPoints[2].X, 40);  // renumbered without a gap
  DeleteAlignPoint(s, 1);
  DeleteAlignPoint(s, 1);
  EXPECT_EQ(s.AlignPoints.PlacedCount, 0);
  EXPECT_EQ(s.Controls.Int("NoAlignpoints"), 0);
}

// Clicks at (k % 200, k / 200) fill every slot. The next click is refused with a message and
// leaves the count unchanged.
TEST_F(PointFiles, ClicksStopAtTheTableSize) {
  Open(CheckerPicture(200, 150, 60, {}));
  for (int k = 0; k < kMaxAlignPoints; ++k) ASSERT_TRUE(AddAlignPoint(s, k % 200, k / 200));
  EXPECT_FALSE(AddAlignPoint(s, 5, 5));
  EXPECT_EQ(s.AlignPoints.PlacedCount, kMaxAlignPoints);
  EXPECT_EQ(host.Messages().back().Title, "Alignment points");
}

// A 203 by 150 frame gives the rectangle 50..150 by 37..111. Unticking clears the option flag but
// keeps the rectangle's values.
TEST_F(PointFiles, RegionOfInterestIsTheMiddleHalf) {
  Open(CheckerPicture(203, 150, 60, {}));
  s.Controls.SetChecked("SetRegionofInterestbutton1", true, Origin::User);
  EXPECT_EQ(s.Alignment.RegionOfInterest.Left, 50);
  EXPECT_EQ(s.Alignment.RegionOfInterest.Right, 150);
  EXPECT_EQ(s.Alignment.RegionOfInterest.Top, 37);
  EXPECT_EQ(s.Alignment.RegionOfInterest.Bottom, 111);
  EXPECT_TRUE(s.ActiveOptions[kOptionRegionOfInterest]);
  s.Controls.SetChecked("SetRegionofInterestbutton1", false, Origin::User);
  EXPECT_FALSE(s.ActiveOptions[kOptionRegionOfInterest]);
  EXPECT_EQ(s.Alignment.RegionOfInterest.Right, 150);
}

}  // namespace
}  // namespace lumivane::align

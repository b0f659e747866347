// The tone curve, the gamma tables built from it and from typed gamma values, and ".lgs"
// curve files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "session/gamma_curve.hpp"
#include "finish/gamma_curve_file.hpp"
#include "finish/gamma_tables.hpp"
#include "platform/error.hpp"

namespace lumivane::finish {

namespace fs = std::filesystem;

// Evaluate takes a curve parameter from 0 to 1 and returns a point; each mode is checked at both
// ends.
TEST(GammaCurve, PassesThroughItsEndKnotsAndInterpolatesTheOthers) {
  GammaCurve c;
  EXPECT_EQ(c.Evaluate(0.5).X, 0.0f);  // fewer than two knots
  c.AddPoint(0, 255);
  c.AddPoint(64, 100);
  c.AddPoint(180, 60);
  c.AddPoint(255, 0);
  for (bool interpolate : {false, true}) {
    c.Interpolate = interpolate;
    EXPECT_NEAR(c.Evaluate(0).X, 0, 1e-4);
    EXPECT_NEAR(c.Evaluate(0).Y, 255, 1e-4);
    EXPECT_NEAR(c.Evaluate(1).X, 255, 1e-4);
    EXPECT_NEAR(c.Evaluate(1).Y, 0, 1e-4);
  }
  // Interpolating, the curve meets the inner knots at their parameters (i - 1) / (m - 1).
  EXPECT_NEAR(c.Evaluate(1.0 / 3).X, 64, 1e-3);
  // With m = 4 knots, the inner knots lie at parameters 1/3 and 2/3.
  EXPECT_NEAR(c.Evaluate(1.0 / 3).Y, 100, 1e-3);
  EXPECT_NEAR(c.Evaluate(2.0 / 3).Y, 60, 1e-3);
  // Not interpolating, it only approaches them.
  c.Interpolate = false;
  EXPECT_GT(std::fabs(c.Evaluate(1.0 / 3).Y - 100), 1.0f);
}

TEST(GammaCurve, KnotsAreEditedByOneBasedIndexAndBadIndexesAreRefused) {
  GammaCurve c;
  ResetGammaCurve(c, false);
  ASSERT_EQ(c.Count(), 3);
  c.InsertPoint(3, 200, 40);  // before the last knot
  EXPECT_EQ(c.Point(3).X, 200);
  EXPECT_EQ(c.Point(4).X, 255);
  c.DeletePoint(3);
  EXPECT_EQ(c.Count(), 3);
  // The curve has three knots, so position 5 is out of range and throws.
  EXPECT_THROW(c.InsertPoint(5, 1, 1), Error);
  try {
    // An out-of-range read throws an Error whose message names the index asked for.
    c.Point(7);
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds in TBSpline.FGetPoint. (7).");
  }
  // Knot indexes start at 1, so 0 is refused.
  EXPECT_THROW(c.SetKnuckle(0, true), Error);
  ResetGammaCurve(c, true);
  EXPECT_EQ(c.Segments, 2);  // linear: knots - 1
}

TEST(GammaTables, ResetCurveGivesTheNormalisedIdentity) {
  GammaCurve c;
  ResetGammaCurve(c, false);
  GammaLUT lut;
  BuildGammaTables(c, true, lut);
  for (int k = 0; k < kGammaTables; ++k) {
    // Indexes run in 16-bit steps up to 65000, so 32500 is the middle of the input range.
    EXPECT_NEAR(lut[k][65000], 1.0 / (1.0 + 1e-4), 1e-9) << k;
    EXPECT_NEAR(lut[k][32500], 0.5, 5e-3) << k;  // the middle knot (128, 128) lies just off the diagonal
    EXPECT_EQ(lut[k][0], 0.0) << k;
  }
  for (double v : lut.MasterLUT()) ASSERT_GE(v, 0.0);  // every gap filled
}

// In the curve's coordinates a y of 0 means full output, so these knots rise from black to full
// output at input 100 and stay there.
TEST(GammaTables, AFlatStretchLeavesNoGapsAndAKneeClips) {
  GammaCurve c;
  c.AddPoint(0, 255);
  c.AddPoint(100, 0);  // full output from input 100 on
  c.AddPoint(255, 0);
  GammaLUT lut;
  BuildGammaTables(c, false, lut);
  for (double v : lut.MasterLUT()) ASSERT_GE(v, 0.0);
  // Input 65000 lies on the flat stretch, so the table gives full output.
  EXPECT_NEAR(lut[1][65000], 1.0, 1e-6);
  EXPECT_LT(lut[1][6500], 0.3);  // input 25.5 of 255 is still dark
}

TEST(GammaTables, PowerTablesFollowTheChannelChoice) {
  GammaLUT lut;
  ASSERT_TRUE(ApplyGammaValue(lut, 2.0, 0));  // "RGB": all four
  for (int k = 0; k < kGammaTables; ++k) {
    // 16250 is a quarter of 65000, so gamma 2 gives the square root of 0.25 plus the small offset
    // the table adds.
    EXPECT_NEAR(lut[k][16250], std::sqrt(0.25 + 1e-6), 1e-12) << k;
    EXPECT_FLOAT_EQ(lut.GammaValue[static_cast<size_t>(k)], 2.0f);
  }
  GammaLUT green;
  ASSERT_TRUE(ApplyGammaValue(green, 2.0, 2));  // "G" only
  EXPECT_NEAR(green[1][16250], std::sqrt(0.25 + 1e-6), 1e-12);
  // Channel choice 2 changes only table 1; table 0 and the master keep the identity value 0.25.
  EXPECT_DOUBLE_EQ(green[0][16250], 0.25);
  EXPECT_DOUBLE_EQ(green.MasterLUT()[16250], 0.25);
  // A gamma of 0 is refused, and the tables keep their values.
  EXPECT_FALSE(ApplyGammaValue(green, 0.0, 0));
  EXPECT_DOUBLE_EQ(green[0][16250], 0.25);
}

// Each process gets its own temporary folder; Write stores the text there and returns the file's
// path.
struct CurveFiles : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("lv_lgs_" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream((dir / name).string(), std::ios::binary) << text;
    return (dir / name).string();
  }
};

TEST_F(CurveFiles, ACurveSavedAndLoadedHasItsKnotsRoundedToWholeUnits) {
  GammaCurve c;
  c.AddPoint(0, 255);
  // 99.6 and 120.4 round to 100 and 120 when saved.
  c.AddPoint(99.6f, 120.4f);
  c.AddPoint(255, 0);
  const std::string path = (dir / "curve.lgs").string();
  WriteGammaCurveFile(path, c);
  std::string text;
  std::ifstream in(path, std::ios::binary);
  text.assign(std::istreambuf_iterator<char>(in), {});
  // The file holds the knot count, then x and y for each knot, one number per line, each line
  // ending in CR LF.
  EXPECT_EQ(text, "3\r\n0\r\n255\r\n100\r\n120\r\n255\r\n0\r\n");
  const std::vector<CurvePoint> k = ReadGammaCurveFile(path);
  ASSERT_EQ(k.size(), 3u);
  EXPECT_EQ(k[1].X, 100);
  EXPECT_EQ(k[1].Y, 120);
  // Lines ending in a bare LF are read too.
  EXPECT_EQ(ReadGammaCurveFile(Write("unix.lgs", "2\n0\n255\n255\n0\n")).size(), 2u);
}

TEST_F(CurveFiles, ABrokenFileIsRefusedWholeWithItsLine) {
  struct Case {
    const char* text;
    const char* line;
  };
  for (const Case& t : {Case{"", "line 1"}, Case{"abc\r\n", "line 1"}, Case{"1\r\n0\r\n0\r\n", "line 1"},
                        Case{"999999\r\n", "line 1"}, Case{"3\r\n0\r\n255\r\n12x\r\n", "line 4"},
                        Case{"2\r\n0\r\n255\r\n255\r\n", "line 5"}, Case{"2\r\n0\r\n99999\r\n", "line 3"}}) {
    const std::string path = Write("bad.lgs", t.text);
    try {
      ReadGammaCurveFile(path);
      ADD_FAILURE() << t.text;
    } catch (const Error& e) {
      // The message must name the line where reading failed.
      EXPECT_NE(std::string(e.what()).find(t.line), std::string::npos) << e.what();
    }
  }
  // A missing file also throws.
  EXPECT_THROW(ReadGammaCurveFile((dir / "missing.lgs").string()), Error);
}

}  // namespace lumivane::finish

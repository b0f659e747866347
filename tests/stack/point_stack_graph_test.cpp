// One point's graph on the stacking page and its own limit sliders, on alignment results
// made by hand: qualities and differences chosen so every count can be worked out.
#include <gtest/gtest.h>

#include "align/align_controls.hpp"
#include "align/alignment_evaluation.hpp"
#include "align/frame_limit.hpp"
#include "input/input_controls.hpp"
#include "session/session.hpp"
#include "stack/point_stack_graph.hpp"
#include "stack/stack_controls.hpp"
#include "support/test_host.hpp"

namespace lumivane::stack {
namespace {

struct Track {
  float Quality, Difference;
};

class PointGraph : public ::testing::Test {
 protected:
  void SetUp() override {
    input::RegisterInputControls(s.Controls);
    align::RegisterAlignControls(s.Controls);
    RegisterStackControls(s.Controls);
    s.SetHost(&host);
  }
  // An aligned session: tracks[f][k - 1] per frame and point; the limit taken at rank
  // `limit` with per-point limits off (every point the same frames).
  void Aligned(const std::vector<std::vector<Track>>& tracks, int limit) {
    const int frames = static_cast<int>(tracks.size()), points = static_cast<int>(tracks[0].size());
    s.Frames.FrameCount = frames;
    s.Frames.ResizeEntries(frames + 1);
    s.Alignment.FramePointResults.Resize(frames + 1, points + 1);
    s.AlignPoints.Clear();
    for (int k = 1; k <= points; ++k) s.AlignPoints.Append({float(10 * k), 10.0f});
    for (int f = 0; f < frames; ++f) {
      float sum = 0;
      for (int k = 1; k <= points; ++k) {
        PointShift& r = s.Alignment.FramePointResults(f, k);
        r.Quality = tracks[size_t(f)][size_t(k - 1)].Quality;
        r.Difference = tracks[size_t(f)][size_t(k - 1)].Difference;
        sum += r.Quality;
      }
      s.Frames.Entries[size_t(f)].Quality = sum / points;
    }
    std::vector<std::uint8_t> aligned(size_t(frames), 1);
    align::AlignmentRun run{s.Frames, s.Alignment.FramePointResults, s.AlignPoints};
    align::RankFrames(run, aligned);
    s.Alignment.QualitySortedView = true;
    s.AlignState = AlignStage::Aligned;
    s.Controls.SetSliderRange("PreviewSlider", 0, frames - 1);
    s.Controls.SetChecked("LimitToTotal1", true);
    s.Controls.SetSliderPosition("PreviewSlider", limit);
    align::Setlimit(s);
  }
  Session s;
  test::TestHost host;
};

// Five frames, two points; point 2's quality falls 9, 8, 7, 6, 5 over frames 0..4 and its
// difference rises 1, 2, 3, 4, 5 except frame 2 (0.5).
const std::vector<std::vector<Track>> kTracks = {
    {{5, 1}, {9, 1}}, {{4, 1}, {8, 2}}, {{3, 1}, {7, 0.5f}}, {{2, 1}, {6, 4}}, {{1, 1}, {5, 5}}};

TEST_F(PointGraph, TheSeriesHoldThePointsQualityBestFirstOverTheStacksFrames) {
  Aligned(kTracks, 4);
  s.Frames.Entries[3].Excluded = 1;  // left out after the limit: not in the graph
  const PointStackGraph g = MakePointStackGraph(s, 2);
  EXPECT_EQ(g.Quality, (std::vector<double>{9, 8, 7, 5}));
  EXPECT_EQ(g.Frames, (std::vector<int>{0, 1, 2, 4}));
  EXPECT_EQ(g.Difference, (std::vector<double>{1, 2, 0.5, 5}));
  EXPECT_DOUBLE_EQ(g.Min, 0.5);
  EXPECT_DOUBLE_EQ(g.Max, 5);
  EXPECT_EQ(g.SliderMax, 3);
  EXPECT_EQ(g.RangeCaption, "Difference (max=5.000 min= 0.500)");
  EXPECT_FALSE(g.Disabled);
  s.AlignPoints.Enabled[2] = 0;
  EXPECT_TRUE(MakePointStackGraph(s, 2).Disabled);
  // No graph for a point that does not exist, nor before alignment.
  EXPECT_TRUE(MakePointStackGraph(s, 3).Quality.empty());
  s.Alignment.FramePointResults.Resize(0, 0);
  EXPECT_TRUE(MakePointStackGraph(s, 1).Quality.empty());
}

TEST_F(PointGraph, TheFrameLevelCutLeavesOutTheWorstTrackedFrames) {
  Aligned(kTracks, 4);
  s.Controls.SetSliderPosition("differencecutslider", 500);  // 0.5 + 4.5 / 2 = 2.75
  const PointStackGraph g = MakePointStackGraph(s, 2);
  EXPECT_EQ(g.Frames, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(g.Unsorted, (std::vector<double>{1, 2, 0.5}));
}

TEST_F(PointGraph, TheQualitySliderSetsThePointsLimitAndCountsItsFrames) {
  Aligned(kTracks, 4);
  const PointStackGraph g = MakePointStackGraph(s, 2);
  const std::string caption = ChangePointQualitySlider(s, g, 2);
  EXPECT_FLOAT_EQ(s.Alignment.PointLimits[2].PointQualityLimit, 7.0f);
  EXPECT_EQ(s.Alignment.PointLimits[2].PointQualityRank, 2);
  EXPECT_EQ(caption, "Alignpoint Stacksize:3 Frame#:2\nLow qual.:77.78%. Dif. cutoff:0.50");
  // Out of range positions stay on the graph; nothing changes before alignment.
  ChangePointQualitySlider(s, g, 99);
  EXPECT_FLOAT_EQ(s.Alignment.PointLimits[2].PointQualityLimit, 5.0f);
  s.AlignState = AlignStage::Tracked;
  EXPECT_EQ(ChangePointQualitySlider(s, g, 0), "");
  EXPECT_FLOAT_EQ(s.Alignment.PointLimits[2].PointQualityLimit, 5.0f);
}

TEST_F(PointGraph, TheDifferenceSliderCutsThePointsFrames) {
  Aligned(kTracks, 4);
  const PointStackGraph g = MakePointStackGraph(s, 2);
  ChangePointQualitySlider(s, g, 4);  // every frame by quality
  struct Case {
    int Position;          // New_Multi_Difslider
    float Limit;           // the point's difference limit: 0.5 + 4.5 * (1000 - position) / 1000
    int Frames;            // frames up to the quality slider within it
  } cases[] = {{0, 5.0f, 5}, {500, 2.75f, 3}, {800, 1.4f, 2}, {1000, 0.5f, 1}};
  for (const Case& c : cases) {
    const std::string caption = ChangePointDifferenceSlider(s, g, c.Position, 4);
    EXPECT_EQ(s.Controls.Slider("Multi_DifSlider").Position, 1000 - c.Position) << c.Position;
    EXPECT_EQ(s.Alignment.PointLimits[2].PointDifferenceCut, 1000 - c.Position);
    EXPECT_NEAR(s.Alignment.PointLimits[2].PointDifferenceLimit, c.Limit, 1e-5) << c.Position;
    EXPECT_EQ(caption.rfind("Frames to stack:" + std::to_string(c.Frames) + "\n", 0), 0u) << caption;
  }
}

TEST_F(PointGraph, TheStackSlidersCountPlacesThePointsSlider) {
  Aligned(kTracks, 4);
  s.Alignment.PointLimits[2].PointQualityRank = 4;  // every quality admitted
  s.Alignment.PointLimits[2].PointDifferenceCut = 500;  // differences up to 2.75
  s.Controls.SetSliderPosition("StackSlider", 3);
  const PointStackGraph g = MakePointStackGraph(s, 2);
  // Frames 0, 1, 2 pass (difference 1, 2, 0.5); the third is reached at index 2.
  EXPECT_EQ(g.SliderPosition, 2);
  EXPECT_EQ(g.Caption.rfind("Frames to stack:4\nLow quality :77.77%.", 0), 0u) << g.Caption;
}

}  // namespace
}  // namespace lumivane::stack

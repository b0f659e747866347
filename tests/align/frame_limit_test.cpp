// The limit: preselection by method, the limit rank, per-point limits and the stack list.
#include <gtest/gtest.h>

#include "align/alignment_evaluation.hpp"
#include "align/frame_limit.hpp"
#include "align_fixture.hpp"

namespace lumivane::align {
namespace {

class Limit : public AlignFixture {
 protected:
  // An aligned session of `frames` frames and `points` points; quality[f][k - 1] per point,
  // the frame quality their mean.
  void Aligned(const std::vector<std::vector<float>>& quality) {
    const int frames = static_cast<int>(quality.size()), points = static_cast<int>(quality[0].size());
    s.Frames.FrameCount = frames;
    s.Frames.ResizeEntries(frames + 1);
    s.Alignment.FramePointResults.Resize(frames + 1, points + 1);
    s.AlignPoints.Clear();
    for (int k = 1; k <= points; ++k) s.AlignPoints.Append({float(10 * k), 10.0f});
    for (int f = 0; f < frames; ++f) {
      float sum = 0;
      for (int k = 1; k <= points; ++k) sum += s.Alignment.FramePointResults(f, k).Quality = quality[size_t(f)][size_t(k - 1)];
      s.Frames.Entries[size_t(f)].Quality = sum / points;
      s.Frames.Entries[size_t(f)].MeanBrightness = 100.0f + f;
    }
    aligned.assign(size_t(frames), 1);
    AlignmentRun run{s.Frames, s.Alignment.FramePointResults, s.AlignPoints};
    RankFrames(run, aligned);
    s.Alignment.QualitySortedView = true;
    s.AlignState = AlignStage::Aligned;
    s.Controls.SetSliderRange("PreviewSlider", 0, frames - 1);
  }
  std::vector<std::uint8_t> aligned;
};

TEST_F(Limit, PreselectionByMethod) {
  Aligned({{10}, {9}, {8.2f}, {7.9f}, {5}, {4}});
  s.Controls.SetIndex("LimitMethod", 0);
  EXPECT_EQ(PreselectPosition(s, true), 3);  // 79 % is the first at or below 80 %
  EXPECT_EQ(PreselectPosition(s, false), 3);
  s.Controls.SetIndex("LimitMethod", 1);
  s.Controls.SetInt("OptimizeQualitySpin", 60);
  EXPECT_EQ(PreselectPosition(s, true), 3);  // round(0.6 * 5)
  EXPECT_TRUE(s.Controls.Checked("LimitToTotal1"));
  s.Controls.SetIndex("LimitMethod", 2);
  s.Controls.SetInt("LimitNoOfFrames", 2);
  EXPECT_EQ(PreselectPosition(s, true), 1);
  // A later change of the value moves the preview while the frames are aligned.
  s.Controls.SetInt("LimitNoOfFrames", 5, Origin::User);
  EXPECT_EQ(s.Controls.Slider("PreviewSlider").Position, 4);
}

TEST_F(Limit, TheRankMovesDownToATickedFrameAndTheStackListFollows) {
  Aligned({{10}, {9}, {8}, {7}, {6}});
  s.Controls.SetIndex("MultiAlign", 0);
  s.Frames.Entries[3].Excluded = 1;  // rank 3 is unticked
  s.Controls.SetSliderPosition("PreviewSlider", 3);
  Setlimit(s);
  EXPECT_EQ(s.Alignment.LimitRank, 2);
  EXPECT_EQ(s.Controls.Slider("StackSlider").Tag, 2);
  ASSERT_EQ(s.Frames.StackFramesList.size(), 3u);
  EXPECT_EQ(s.Frames.StackFramesList[2].Frame, 2);
  EXPECT_TRUE(s.StageReached == StagesOpen::UpToStack);
  EXPECT_EQ(host.StatusTexts(kStatusSummary).back(), "Processing limited to 3 frames");
}

TEST_F(Limit, PerPointLimitsStackAFrameThatIsBestForOnePoint) {
  // Frame 4 is the worst for point 1 and the best for point 2.
  Aligned({{9, 3}, {8, 2}, {7, 2.5f}, {6, 1}, {1, 9}});
  s.Controls.SetChecked("LimitToTotal1", false);
  s.Controls.SetSliderPosition("PreviewSlider", 1);
  Setlimit(s);
  // Each point keeps its own two best frames: point 1 frames 0 and 1, point 2 frames 4 and 0.
  EXPECT_EQ(s.Frames.Entries[4].Excluded, 0);
  EXPECT_EQ(s.Frames.Entries[0].Excluded, 0);
  EXPECT_EQ(s.Frames.Entries[1].Excluded, 0);
  EXPECT_EQ(s.Frames.Entries[2].Excluded, 1);
  EXPECT_EQ(s.Frames.Entries[3].Excluded, 1);
  EXPECT_FLOAT_EQ(s.Alignment.PointLimits[2].PointQualityLimit, 3.0f);
  EXPECT_EQ(s.Alignment.PointLimits[2].PointFrameCount, 2);
  // The rank reaches the last frame still used; the brightest of the chosen frames has offset 0.
  EXPECT_EQ(s.Frames.QualityOrder[size_t(s.Alignment.LimitRank)].Frame, 4);
  float smallest = 1e9f;
  for (const auto& e : s.Frames.StackFramesList)
    if (e.Ticked) smallest = std::min(smallest, s.Frames.Entries[size_t(e.Frame)].IntensityOffset);
  EXPECT_EQ(smallest, 0.0f);
}

TEST_F(Limit, BestFramesForEveryPointAndNoReadmission) {
  Aligned({{9, 3}, {8, 2}, {7, 2.5f}, {6, 1}, {1, 9}});
  s.Frames.Entries[1].Excluded = 1;  // unticked before the limit
  s.Controls.SetChecked("LimitToTotal1", true);
  s.Controls.SetSliderPosition("PreviewSlider", 2);
  Setlimit(s);
  for (int f = 0; f < 5; ++f) {
    const int rank = [&] {
      for (int r = 0; r < 5; ++r)
        if (s.Frames.QualityOrder[size_t(r)].Frame == f) return r;
      return -1;
    }();
    EXPECT_EQ(s.Frames.Entries[size_t(f)].Excluded, (rank <= 2 && f != 1) ? 0 : 1) << f;
  }
  EXPECT_EQ(s.Alignment.PointLimits[1].PointDifferenceLimit, PointLimit::kUnlimitedDifference);
  EXPECT_EQ(s.Alignment.PointLimits[2].PointQualityLimit, 0.0f);

  // Without LimitToTotal1 a point's limit does not bring the unticked frame back either.
  Aligned({{9, 3}, {8, 2}, {7, 2.5f}, {6, 1}, {1, 9}});
  s.Frames.Entries[4].Excluded = 1;
  s.Controls.SetChecked("LimitToTotal1", false);
  s.Controls.SetSliderPosition("PreviewSlider", 1);
  Setlimit(s);
  EXPECT_EQ(s.Frames.Entries[4].Excluded, 1);
}

TEST_F(Limit, ColourTagsAllowOnlyTheBestFramesMethod) {
  Aligned({{3}, {2}});
  s.Frames.FrameChannelTag[0] = kTagRed;
  s.Controls.SetIndex("LimitMethod", 0, Origin::User);
  EXPECT_EQ(s.Controls.Index("LimitMethod"), 3);
  EXPECT_EQ(host.Messages().back().Text, "Frames for colour channels used, only Best frames method can be used");
}

TEST_F(Limit, EvaluationOverTheAlignedFrames) {
  Aligned({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
  // Points 2 and 3 sit at constant offsets from point 1; frame 3 was never aligned.
  for (int f = 0; f < 3; ++f) {
    s.Alignment.FramePointResults(f, 1).RawShiftX = float(f);
    s.Alignment.FramePointResults(f, 2).RawShiftX = float(f) + 2.5f;
    s.Alignment.FramePointResults(f, 3).RawShiftY = -1.25f;
  }
  aligned = {1, 1, 1, 0};
  AlignmentRun run{s.Frames, s.Alignment.FramePointResults, s.AlignPoints};
  s.Alignment.AverageGeometry = ComputeAverageGeometry(run, aligned);
  EXPECT_FLOAT_EQ(s.Alignment.AverageGeometry[2].X, 2.5f);
  EXPECT_FLOAT_EQ(s.Alignment.AverageGeometry[3].Y, -1.25f);
  EXPECT_FLOAT_EQ(s.Alignment.AverageGeometry[3].X, -1.0f);  // point 1 moves by f, point 3 stays
  ComputeIntensityOffsets(s.Frames, aligned);
  EXPECT_EQ(s.Frames.Entries[2].IntensityOffset, 0.0f);  // the brightest aligned frame
  EXPECT_FLOAT_EQ(s.Frames.Entries[0].IntensityOffset, 2.0f);
  EXPECT_EQ(s.Frames.Entries[3].IntensityOffset, 0.0f);
  ComputeDistortion(run, s.Alignment.AverageGeometry, aligned);
  EXPECT_FLOAT_EQ(s.Frames.Entries[1].Distortion, 0.0f);  // point 3: (-1 - (-1))^2
  // Rotation: point 2 moves round point 1 by 90 degrees in frame 1.
  s.AlignPoints[1] = {0, 0};
  s.AlignPoints[2] = {10, 0};
  for (int k = 1; k <= 3; ++k) s.Alignment.FramePointResults(0, k) = PointShift{};
  s.Alignment.FramePointResults(1, 1) = PointShift{};
  s.Alignment.FramePointResults(1, 2).RawShiftX = -10;
  s.Alignment.FramePointResults(1, 2).RawShiftY = 10;
  ComputeRotation(run, aligned);
  EXPECT_FLOAT_EQ(s.Frames.Entries[0].RotationAngle, 0.0f);
  EXPECT_NEAR(s.Frames.Entries[1].RotationAngle, 90.0, 1e-4);  // -270, told as +90
}

}  // namespace
}  // namespace lumivane::align

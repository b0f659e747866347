// The road of a recording through the pipeline: a frame that cannot be read is left out,
// named and reported, and the rest is still stacked; a cancelled stage says so and never
// says it is done.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>

#include "align/frame_selection.hpp"
#include "pipeline/make_session.hpp"
#include "platform/error.hpp"
#include "pipeline/project_file.hpp"
#include "files/project_data_file.hpp"
#include "pipeline/road.hpp"
#include "pipeline/tab_pages.hpp"
#include "support/test_host.hpp"

namespace lumivane::pipeline {
namespace {

namespace fs = std::filesystem;

// Stops the stage at its first progress report once armed.
class CancellingHost : public test::TestHost {
 public:
  // Passes each progress report on to the test host first, then sets the session's cancel flag
  // only once the test has armed it and a session is attached. The position has to be above zero,
  // so a stage's opening report at 0 does not stop it.
  void SetProgress(int position, int maximum) override {
    TestHost::SetProgress(position, maximum);
    if (Armed && position > 0 && Target) Target->CancelRequested = true;
  }
  Session* Target = nullptr;
  bool Armed = false;
};

// Gives every test 12 moon windows as PNG files in its own temporary folder, and a session whose
// host can cancel it. It also holds a run report shared by the stages of one test.
class Road : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep folders apart when tests run side by side or in
    // parallel processes.
    dir = fs::temp_directory_path() /
          ("lv_road_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    const cv::Mat moon = cv::imread(std::string(LUMIVANE_SOURCE_DIR) + "/data/skimage_moon.png", cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(moon.empty());
    // Frames: windows of the picture moved by a few pixels.
    for (int i = 0; i < kFrames; ++i) {
      // Offsets stay within 0 to 6 in x and 0 to 8 in y. For example, frame 4 is cut at (150 + 12
      // % 7, 140 + 20 % 9) = (155, 142).
      const cv::Rect window(150 + (i * 3) % 7, 140 + (i * 5) % 9, 160, 160);
      // The zero padding (f00 … f11) makes name order match frame order. Messages number frames
      // from one, so index 5 is reported as "Frame 6 (f05.png)".
      files.push_back((dir / ("f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".png")).string());
      ASSERT_TRUE(cv::imwrite(files.back(), moon(window)));
    }
    s = MakeSession({dir.string(), &host, false, 2});
    // The cancelling host acts on this session; tests that replace `s` point it elsewhere only if
    // they set Target again.
    host.Target = s.get();
    s->Controls.SetInt("Cores", 2);
    s->Controls.SetInt("MatrixEdgesetting", 30);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Overwrites the frame with a PNG signature followed by junk, so the file exists but cannot be
  // decoded.
  void Break(int frame) {
    std::ofstream(files[static_cast<size_t>(frame)], std::ios::binary | std::ios::trunc) << "\x89PNG broken";
  }
  void OpenAndAlign() {
    ASSERT_NO_THROW(OpenAndPlacePoints(*s, {files, "", std::nullopt, ""}, report));
    ASSERT_NO_THROW(AlignFrames(*s, report));
  }
  // Searches every message the host received, not only the last, because a stage may post more
  // after the one being checked.
  bool MessageNames(const std::string& text) const {
    for (const Message& m : host.Messages())
      if (m.Text.find(text) != std::string::npos) return true;
    return false;
  }

  static constexpr int kFrames = 12;
  fs::path dir;
  std::vector<std::string> files;
  CancellingHost host;
  std::unique_ptr<Session> s;
  RunReport report;
};

// The frame is broken before alignment, so the align stage meets it first.
TEST_F(Road, AnUnreadableFrameIsLeftOutOfAlignmentAndTheRestIsStacked) {
  Break(5);
  OpenAndAlign();
  ASSERT_EQ(s->Alignment.Outcome.Skipped.size(), 1u);
  EXPECT_EQ(s->Alignment.Outcome.Skipped[0].Frame, 5);
  EXPECT_EQ(s->Alignment.Outcome.Skipped[0].File, files[5]);
  // Eleven of the twelve frames are aligned; the broken one counts in neither Done nor the frames
  // ticked for stacking.
  EXPECT_EQ(s->Alignment.Outcome.Done, kFrames - 1);
  EXPECT_TRUE(MessageNames("Frame 6 (f05.png)")) << "the message names the frame and its file";
  EXPECT_FALSE(s->Frames.Ticked(5));
  // The frames after the broken one in the same job were aligned too.
  for (int f = 6; f < kFrames; ++f) EXPECT_TRUE(s->Alignment.AlignedFrames[static_cast<size_t>(f)]) << f;

  // Limit method 2 with a count of all twelve frames asks the stack for every listed position.
  s->Controls.SetIndex("LimitMethod", 2);
  s->Controls.SetInt("LimitNoOfFrames", kFrames);
  ASSERT_NO_THROW(LimitAndStack(*s, report));
  EXPECT_GE(s->AlignState, AlignStage::Stacked);
  EXPECT_EQ(s->Stack.Outcome.Done, s->Stack.Outcome.Asked);
  // The limit counts positions in frame order, so the broken frame also costs the last one.
  EXPECT_GE(s->Stack.Outcome.Asked, kFrames - 2);
  // The skipped frame must not reappear in the stack list, even though the limit asked for all
  // positions.
  for (const auto& e : s->Frames.StackFramesList) EXPECT_NE(e.Frame, 5);
  EXPECT_EQ(FinishRoad(*s, report), RoadStatus::FramesSkipped);
  const std::string json = report.Json();
  // The report names the stage and the zero-based frame index, unlike the one-based message text.
  EXPECT_NE(json.find("\"skipped_frames\": [{\"stage\": \"align\", \"frame\": 5"), std::string::npos) << json;
}

TEST_F(Road, AFrameLostAfterAlignmentIsLeftOutOfTheStack) {
  OpenAndAlign();
  // With nothing skipped yet, the road ends as Done; this also shows the run report starts clean.
  EXPECT_EQ(FinishRoad(*s, report), RoadStatus::Done);
  s->Controls.SetIndex("LimitMethod", 2);
  s->Controls.SetInt("LimitNoOfFrames", kFrames);
  // Broken only after alignment succeeded, so only the stack's read of frame 7 fails.
  Break(7);
  ASSERT_NO_THROW(LimitAndStack(*s, report));
  ASSERT_EQ(s->Stack.Outcome.Skipped.size(), 1u);
  EXPECT_EQ(s->Stack.Outcome.Skipped[0].Frame, 7);
  EXPECT_EQ(s->Stack.Outcome.Done, s->Stack.Outcome.Asked - 1);
  EXPECT_TRUE(MessageNames("Frame 8 (f07.png)"));
  // The summary counts the frames really added.
  const auto summary = host.StatusTexts(kStatusSummary);
  ASSERT_FALSE(summary.empty());
  // The "(n=…)" figure in the last summary must equal the frames actually added, one fewer than
  // asked.
  EXPECT_NE(summary.back().find("(n=" + std::to_string(s->Stack.Outcome.Done) + ")"), std::string::npos) << summary.back();
  EXPECT_EQ(FinishRoad(*s, report), RoadStatus::FramesSkipped);
  EXPECT_NE(report.Json().find("{\"stage\": \"stack\", \"frame\": 7"), std::string::npos);
}

TEST_F(Road, ACancelledStackSaysHowManyFramesWereAddedAndIsNotDone) {
  OpenAndAlign();
  s->Controls.SetIndex("LimitMethod", 2);
  s->Controls.SetInt("LimitNoOfFrames", kFrames);
  // A single core, so the stack is not spread over parallel jobs when the cancel from the first
  // progress report arrives.
  s->Controls.SetInt("Cores", 1);
  host.Armed = true;
  // A cancelled stack surfaces as a thrown Error, but the outcome still records the cancel and how
  // far it got.
  EXPECT_THROW(LimitAndStack(*s, report), Error);
  EXPECT_TRUE(s->Stack.Outcome.Cancelled);
  EXPECT_LT(s->Stack.Outcome.Done, s->Stack.Outcome.Asked);
  const auto summary = host.StatusTexts(kStatusSummary);
  ASSERT_FALSE(summary.empty());
  // rfind with position 0 tests that the summary starts with this text, e.g. "Stacking cancelled:
  // 3 of …".
  EXPECT_EQ(summary.back().rfind("Stacking cancelled: " + std::to_string(s->Stack.Outcome.Done) + " of ", 0), 0u)
      << summary.back();
  // No activity line may claim the stage finished.
  for (const auto& t : host.StatusTexts(kStatusActivity)) EXPECT_EQ(t.find("done"), std::string::npos) << t;
}

TEST_F(Road, OpeningTheWaveletTabRecomputesDirtyLayersOnce) {
  OpenAndAlign();
  ASSERT_NO_THROW(LimitAndStack(*s, report));
  ASSERT_TRUE(s->Wavelet.LayersDirty);
  const TabPagesOutcome o = Change_TabPages(*s, kTabWavelet);
  EXPECT_EQ(o.Tab, kTabWavelet);
  EXPECT_TRUE(o.LayersRecomputed);
  EXPECT_FALSE(s->Wavelet.LayersDirty);
  // A second change to the same tab finds the layers clean and must not recompute them again.
  EXPECT_FALSE(Change_TabPages(*s, kTabWavelet).LayersRecomputed);
}

TEST_F(Road, AProjectLoadedIntoAFreshSessionStacksTheSameBytes) {
  OpenAndAlign();
  const std::string project = (dir / "moon").string();
  ASSERT_NO_THROW(SaveProject(*s, project));
  // The data file holds 56-byte records, one for the header and one per frame and point. With two
  // points that is 56 × (1 + 12 × 2) = 1400 bytes.
  EXPECT_EQ(fs::file_size(project + ".L5D"), 56u * (1 + kFrames * static_cast<unsigned>(s->AlignPoints.AlignPointCount)));
  ASSERT_NO_THROW(LimitAndStack(*s, report));
  // A copy of the first stack, to be compared byte for byte with the reloaded session's stack.
  const Image16 stacked = s->Data.Stack16;

  // Each fresh session gets the same controls as `s` and has its recording opened, but is neither
  // aligned nor given points.
  auto fresh = [&](const std::vector<std::string>& recording) {
    auto t = MakeSession({dir.string(), &host, false, 2});
    t->Controls.SetInt("Cores", 2);
    t->Controls.SetInt("MatrixEdgesetting", 30);
    OpenForRoad(*t, {recording, "", std::nullopt, ""}, report);
    return t;
  };
  auto again = fresh(files);
  ASSERT_TRUE(LoadProject(*again, project + ".L5P"));
  EXPECT_EQ(again->AlignState, AlignStage::Aligned);
  EXPECT_EQ(again->AlignPoints.AlignPointCount, s->AlignPoints.AlignPointCount);
  ASSERT_NO_THROW(LimitAndStack(*again, report));
  EXPECT_TRUE(again->Data.Stack16 == stacked);

  // A recording of other frames, a damaged data file: refused, the session as it was.
  auto shorter = fresh(std::vector<std::string>(files.begin(), files.end() - 1));
  // The recording is one frame short of the project's twelve, so the project is refused and the
  // session stays at Opened.
  EXPECT_FALSE(LoadProject(*shorter, project));
  EXPECT_EQ(shorter->AlignState, AlignStage::Opened);
  EXPECT_TRUE(MessageNames("frames"));
  // Cutting 10 bytes leaves the data file shorter than the records it must hold.
  fs::resize_file(project + ".L5D", fs::file_size(project + ".L5D") - 10);
  auto damaged = fresh(files);
  EXPECT_FALSE(LoadProject(*damaged, project));
  EXPECT_EQ(damaged->AlignState, AlignStage::Opened);
  EXPECT_EQ(damaged->AlignPoints.PlacedCount, 0);
  EXPECT_TRUE(MessageNames("cut short"));
  // Shifts further than the frame reaches (each within the general limit) are no alignment
  // of this recording: refused before anything changes.
  ASSERT_NO_THROW(SaveProject(*s, project));
  FramePointResults kept;
  const int points = s->AlignPoints.AlignPointCount;
  files::ReadProjectData(project + ".L5D", kFrames, points, kept);
  for (int f = 0; f < kFrames; ++f)
    for (int k = 1; k <= points; ++k) kept(f, k).ShiftX = kept(f, k).ShiftX + s->FrameW, kept(f, k).RawShiftX += s->FrameW;
  files::WriteProjectData(project + ".L5D", kept, kFrames, points);
  auto beyond = fresh(files);
  EXPECT_FALSE(LoadProject(*beyond, project));
  EXPECT_EQ(beyond->AlignState, AlignStage::Opened);
  EXPECT_TRUE(MessageNames("does not fit this recording"));
}

// Frames moved off the stacked area by shifts no frame can have: the stack is a failure with
// its reason, not a black picture to save.
TEST_F(Road, AStackThatNoFrameCoversIsAFailure) {
  OpenAndAlign();
  for (int f = 0; f < kFrames; ++f)
    for (int k = 1; k <= s->AlignPoints.AlignPointCount; ++k) {
      PointShift& r = s->Alignment.FramePointResults(f, k);
      // Five frame widths (800 pixels for 160-pixel frames) moves every frame wholly off the
      // stacked area.
      r.RawShiftX = r.TrackedShiftX = 5.0f * s->FrameW;
      r.ShiftX = 5 * s->FrameW;
    }
  s->Alignment.AverageGeometry = {};
  EXPECT_THROW(LimitAndStack(*s, report), Error);
  EXPECT_TRUE(MessageNames("No frame covers the stacked image"));
  // The failed stack must not advance the stage, so there is no black result to save.
  EXPECT_LT(s->AlignState, AlignStage::Stacked);
}

TEST_F(Road, AlignGoesOnToTheLimitAndTheStackOnlyWhenItsBoxIsTicked) {
  struct Case {
    bool ticked;
    AlignedUpTo upTo;
    AlignStage state;
    StagesOpen reached;
  };
  // Unticked, alignment stops at Aligned with only the align stage open. Ticked, it runs on
  // through the limit to Stacked.
  const Case cases[] = {{false, AlignedUpTo::Alignment, AlignStage::Aligned, StagesOpen::AlignOnly},
                        {true, AlignedUpTo::Stack, AlignStage::Stacked, StagesOpen::All}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticked ? "ticked" : "not ticked");
    // A new session for each case, so a stack from the ticked case cannot leak into the unticked
    // one.
    s = MakeSession({dir.string(), &host, false, 2});
    s->Controls.SetInt("Cores", 2);
    s->Controls.SetInt("MatrixEdgesetting", 30);
    ASSERT_NO_THROW(OpenAndPlacePoints(*s, {files, "", std::nullopt, ""}, report));
    s->Controls.SetChecked("AligntoWavelet1", c.ticked, Origin::User);
    // AlignAndFollowOn is the path that obeys the box; AlignFrames, below, ignores it.
    EXPECT_EQ(AlignAndFollowOn(*s), c.upTo);
    EXPECT_EQ(s->AlignState, c.state);
    EXPECT_EQ(s->StageReached, c.reached);
    EXPECT_EQ(s->Stack.Outcome.Done > 0, c.ticked);
  }
  // The command line's alignment alone never runs the limit, whatever the box says.
  s = MakeSession({dir.string(), &host, false, 2});
  ASSERT_NO_THROW(OpenAndPlacePoints(*s, {files, "", std::nullopt, ""}, report));
  s->Controls.SetChecked("AligntoWavelet1", true, Origin::User);
  ASSERT_NO_THROW(AlignFrames(*s, report));
  EXPECT_EQ(s->StageReached, StagesOpen::AlignOnly);
}

TEST_F(Road, ChannelTagsSetInTheQualityOrderStayWithTheirFramesThroughAProject) {
  // The first frames at lower contrast rank last: the quality order is not the frames' order.
  for (int f = 0; f < 3; ++f) {
    const cv::Mat frame = cv::imread(files[static_cast<size_t>(f)], cv::IMREAD_GRAYSCALE);
    cv::Mat flat;
    // k is 0.6, 0.7 and 0.8 for frames 0 to 2.
    const double k = 0.6 + 0.1 * f;
    // The output is k·in + 128·(1 − k), which pulls pixels toward 128. At k = 0.6, 0 becomes 51
    // and 255 becomes 204, so these frames lose contrast.
    frame.convertTo(flat, -1, k, 128 * (1 - k));
    ASSERT_TRUE(cv::imwrite(files[static_cast<size_t>(f)], flat));
  }
  // Every frame stacked, whatever its rank.
  const auto everyFrame = [](Session& t) {
    t.Controls.SetIndex("LimitMethod", 2);
    t.Controls.SetInt("LimitNoOfFrames", kFrames);
  };
  everyFrame(*s);
  OpenAndAlign();
  // The list must show frames by quality, or rows and frames would coincide.
  ASSERT_TRUE(s->Alignment.QualitySortedView);
  // The keys on the list's first two rows whose frames are not their positions.
  std::vector<int> rows;
  // Only rows whose frame differs from their position are taken, so a tag put on the row rather
  // than its frame would show up.
  for (int p = 0; p < kFrames && rows.size() < 2; ++p)
    if (align::FrameAtListPosition(*s, p) != p) rows.push_back(p);
  ASSERT_EQ(rows.size(), 2u);
  const int red = align::FrameAtListPosition(*s, rows[0]), blue = align::FrameAtListPosition(*s, rows[1]);
  ASSERT_TRUE(align::TagFrameByKey(*s, rows[0], 'R'));
  ASSERT_TRUE(align::TagFrameByKey(*s, rows[1], 'B'));
  const auto tagsOf = [](const Session& t) {
    return std::vector<std::uint8_t>(t.Frames.FrameChannelTag.begin(), t.Frames.FrameChannelTag.begin() + kFrames);
  };
  // The tags are kept per frame index, not per list row.
  std::vector<std::uint8_t> expected(kFrames, kTagNone);
  expected[static_cast<size_t>(red)] = kTagRed;
  expected[static_cast<size_t>(blue)] = kTagBlue;
  EXPECT_EQ(tagsOf(*s), expected);
  const std::string project = (dir / "tagged").string();
  // Saved before stacking, so the project carries the tags as set on the list.
  ASSERT_NO_THROW(SaveProject(*s, project));
  ASSERT_NO_THROW(LimitAndStack(*s, report));

  auto again = MakeSession({dir.string(), &host, false, 2});
  again->Controls.SetInt("Cores", 2);
  again->Controls.SetInt("MatrixEdgesetting", 30);
  everyFrame(*again);
  // The reloading session is opened and limited the same way as the first, but not aligned, before
  // the project is loaded.
  OpenForRoad(*again, {files, "", std::nullopt, ""}, report);
  ASSERT_TRUE(LoadProject(*again, project));
  EXPECT_EQ(tagsOf(*again), expected);
  for (int p = 0; p < kFrames; ++p)
    if (align::FrameAtListPosition(*again, p) == red) EXPECT_EQ(align::CheckListItemText(*again, p).substr(0, 3), "*R*");
  ASSERT_NO_THROW(LimitAndStack(*again, report));
  // The reloaded, tagged project must stack to the very same image as the original session.
  EXPECT_TRUE(again->Data.Stack16 == s->Data.Stack16);
}

}  // namespace
}  // namespace lumivane::pipeline

// A session with the controls of input, alignment and stacking, a test host and a folder of
// its own; recordings made of known frames; align, limit and stack in one call.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <opencv2/imgcodecs.hpp>

#include "align/align_controls.hpp"
#include "align/align_install.hpp"
#include "align/frame_alignment.hpp"
#include "align/frame_limit.hpp"
#include "align/point_placement.hpp"
#include "input/input_controls.hpp"
#include "input/open_recording.hpp"
#include "session/session.hpp"
#include "stack/stack_controls.hpp"
#include "stack/stack_slider.hpp"
#include "stack/stacking.hpp"
#include "support/ser_frames.hpp"
#include "support/test_host.hpp"

namespace lumivane::stack {

inline cv::Mat Moon() {
  static const cv::Mat moon = cv::imread(std::string(LUMIVANE_SOURCE_DIR) + "/data/skimage_moon.png", cv::IMREAD_GRAYSCALE);
  return moon;
}

class StackRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("lv_stack_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    input::RegisterInputControls(s.Controls);
    align::RegisterAlignControls(s.Controls);
    RegisterStackControls(s.Controls);
    align::InstallAlignment(s);
    InstallStacking(s);
    s.SetHost(&host);
    s.AppDir = dir.string();
    ASSERT_FALSE(Moon().empty());
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  void OpenFrames(const std::vector<cv::Mat>& frames) {
    const std::string path = (dir / "rec.ser").string();
    test::WriteSerFrames(path, frames);
    ASSERT_TRUE(input::OpenFiles(s, {{path}, 0}));
  }
  // Points on frame 0 (all used), align, limit to every frame, stack.
  void AlignAndStack() {
    s.Controls.SetInt("MatrixEdgesetting", 45);
    s.Controls.SetSliderPosition("PreviewSlider", 0);
    align::EstimateAlignpoints(s);
    ASSERT_GT(s.AlignPoints.PlacedCount, 5);
    s.Controls.SetInt("NoAlignpoints", s.AlignPoints.PlacedCount, Origin::User);
    s.Controls.SetInt("Cores", 2);
    align::Start_Alignment(s);
    ASSERT_EQ(s.AlignState, AlignStage::Aligned);
    s.Controls.SetIndex("LimitMethod", 2);
    s.Controls.SetInt("LimitNoOfFrames", s.Frames.FrameCount);
    align::PreselectLimit(s, false);
    align::Setlimit(s);
    Set_Stackslider(s);
    Start_Stacking(s);
    ASSERT_EQ(s.AlignState, AlignStage::Stacked);
  }

  // A flat of factor 1 in use: it changes no sample, but the stack takes its general path.
  void UseFlatOfOne(int w, int h) {
    for (auto& p : s.FlatPlanes) {
      p.Allocate(w, h);
      p.Fill(1.0f);
    }
    s.Controls.SetChecked("UseFlatfield", true);
  }

  std::filesystem::path dir;
  Session s;
  test::TestHost host;
};

}  // namespace lumivane::stack

// Projects of the older ".lsp" format: the recording they name is opened and their points,
// shifts, qualities and exclusions restored up to the stage they record; a missing recording
// is refused with the project's message and nothing opened.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>

#include "pipeline/lsp_project.hpp"
#include "pipeline/make_session.hpp"
#include "support/test_host.hpp"

namespace lumivane::pipeline {
namespace {

namespace fs = std::filesystem;

class LspProject : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("lv_lsp_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir / "frames");
    const cv::Mat moon = cv::imread(std::string(LUMIVANE_SOURCE_DIR) + "/data/skimage_moon.png", cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(moon.empty());
    for (int i = 0; i < kFrames; ++i)
      ASSERT_TRUE(cv::imwrite((dir / "frames" / ("f" + std::to_string(i) + ".png")).string(),
                              moon(cv::Rect(150 + i, 140 + 2 * i, 160, 160))));
    s = MakeSession({dir.string(), &host, false, 2});
    s->Controls.SetInt("Cores", 2);
  }
  void TearDown() override { fs::remove_all(dir); }

  // A two-point project of the frames at progstatus `status`; frame 3 excluded.
  std::string Write(int status, const std::string& filedir) {
    std::ofstream f(dir / "moon.lsp");
    f << "[Input]\nfiletype=PNG\nfiledir=" << filedir << "\nprogstatus=" << status << "\nsequencelength=" << kFrames
      << "\nusedframes=" << kFrames - 1 << "\nrefframe=0\nalignpoints=2\nhotx1=60\nhoty1=70\nhotx2=100\nhoty2=90\n"
      << "stackslider=5\nstackdifslider=100\n";
    for (int i = 0; i < kFrames; ++i) f << "im" << i << "=f" << i << ".png\nEx" << i << "=" << (i == 3 ? 1 : 0) << "\n";
    for (int k = 1; k <= 2; ++k) {
      f << "[Shifts" << k << "]\n";
      for (int i = 0; i < kFrames; ++i) f << "X" << i << "=" << -i << "\nY" << i << "=" << -2 * i << "\n";
      f << "[Info" << k << "]\n";
      for (int i = 0; i < kFrames; ++i) f << "D" << i << "=" << 0.5 + i << "\nQ" << i << "=" << 100 - i << "\n";
    }
    return (dir / "moon.lsp").string();
  }

  static constexpr int kFrames = 8;
  fs::path dir;
  test::TestHost host;
  std::unique_ptr<Session> s;
};

TEST_F(LspProject, AStackedProjectOpensItsFramesWithTheirShiftsAndStacksThem) {
  ASSERT_TRUE(LoadProjectClick(*s, Write(4, (dir / "frames").string())));
  EXPECT_EQ(s->Frames.FrameCount, kFrames);
  EXPECT_EQ(s->AlignPoints.AlignPointCount, 2);
  EXPECT_EQ(s->AlignPoints[2].X, 100.0f);
  EXPECT_EQ(s->Alignment.FramePointResults(5, 1).ShiftX, -5);
  EXPECT_EQ(s->Alignment.FramePointResults(5, 2).ShiftY, -10);
  EXPECT_FLOAT_EQ(s->Alignment.FramePointResults(5, 2).Quality, 95.0f);
  EXPECT_FLOAT_EQ(s->Alignment.FramePointResults(5, 2).Difference, 5.5f);
  EXPECT_TRUE(s->Frames.Entries[3].Excluded);
  EXPECT_EQ(s->Frames.QualityOrder[0].Frame, 0);  // the best quality first
  EXPECT_EQ(s->Controls.Slider("differencecutslider").Position, 1000);
  EXPECT_EQ(s->AlignState, AlignStage::Stacked);
  EXPECT_GT(s->Stack.Outcome.Done, 1);
}

TEST_F(LspProject, AProjectMovedWithItsFramesStillOpensAndAMissingFrameIsRefused) {
  // The folder it names is gone; the frames lie beside the project.
  for (int i = 0; i < kFrames; ++i)
    fs::rename(dir / "frames" / ("f" + std::to_string(i) + ".png"), dir / ("f" + std::to_string(i) + ".png"));
  ASSERT_TRUE(LoadProjectClick(*s, Write(2, "/nowhere/frames")));
  EXPECT_EQ(s->AlignState, AlignStage::Aligned);

  auto fresh = MakeSession({dir.string(), &host, false, 2});
  fs::remove(dir / "f0.png");
  EXPECT_FALSE(LoadProjectClick(*fresh, Write(2, "/nowhere/frames")));
  EXPECT_EQ(fresh->AlignState, AlignStage::Closed);
  EXPECT_EQ(host.Messages().back().Title, "Missing file");
  EXPECT_EQ(host.Messages().back().Text, "Error : Bitmapfile f0.png missing, project not loaded");
  // A shift no frame allows is refused before any stage can read with it.
  auto hostile = MakeSession({dir.string(), &host, false, 2});
  fs::copy_file(dir / "f1.png", dir / "f0.png");
  std::string text = [&] {
    std::ifstream in(Write(2, "/nowhere/frames"));
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  text.replace(text.find("X5=-5"), 5, "X5=-999999999");
  std::ofstream(dir / "moon.lsp", std::ios::trunc) << text;
  EXPECT_FALSE(LoadProjectClick(*hostile, (dir / "moon.lsp").string()));
  EXPECT_LT(hostile->AlignState, AlignStage::Tracked);
  EXPECT_NE(host.Messages().back().Text.find("holds values no alignment gives"), std::string::npos);
  // The most negative whole number (no absolute value), and a shift beyond the frame.
  for (const char* shift : {"X5=-9223372036854775808", "X5=-500"}) {
    SCOPED_TRACE(shift);
    std::string edited = text;
    edited.replace(edited.find("X5=-999999999"), 13, shift);
    std::ofstream(dir / "moon.lsp", std::ios::trunc) << edited;
    auto again = MakeSession({dir.string(), &host, false, 2});
    EXPECT_FALSE(LoadProjectClick(*again, (dir / "moon.lsp").string()));
    EXPECT_LT(again->AlignState, AlignStage::Tracked);
    EXPECT_NE(host.Messages().back().Text.find("holds values no alignment gives"), std::string::npos);
  }
  std::ofstream(dir / "not.lsp") << "[Other]\nx=1\n";
  EXPECT_FALSE(LoadProjectClick(*fresh, (dir / "not.lsp").string()));
}

}  // namespace
// Hostile or incomplete projects: a video project naming no video file, and a dark or flat
// the project asks for that cannot be had, are refused with the reason (unless the user
// goes on without the calibration file).
TEST_F(LspProject, AProjectWhoseFilesCannotBeHadIsRefusedWithTheReason) {
  std::ofstream(dir / "video.lsp") << "[Input]\nfiletype=ser\navicount=2\nsequencelength=4\n";
  EXPECT_FALSE(LoadProjectClick(*s, (dir / "video.lsp").string()));
  EXPECT_NE(host.Messages().back().Text.find("names no video file"), std::string::npos) << host.Messages().back().Text;

  std::string text = [&] {
    std::ifstream in(Write(2, (dir / "frames").string()));
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  text.insert(text.find("progstatus"), "darkfile=master-dark.fitl\n");
  std::ofstream(dir / "moon.lsp", std::ios::trunc) << text;
  for (const int answer : {kResultNo, kResultYes}) {
    SCOPED_TRACE(answer == kResultYes ? "going on" : "not going on");
    auto t = MakeSession({dir.string(), &host, false, 2});
    t->Controls.SetChecked("UseDarkframe", true);
    host.Answer(answer);
    const bool loaded = LoadProjectClick(*t, (dir / "moon.lsp").string());
    EXPECT_EQ(loaded, answer == kResultYes);
    bool asked = false;
    for (const auto& m : host.Messages()) asked = asked || m.Text.find("dark frame master-dark.fitl cannot be read") != std::string::npos;
    EXPECT_TRUE(asked);
    if (!loaded) EXPECT_EQ(t->AlignState, AlignStage::Closed);  // refused before anything opened
  }
}

}  // namespace lumivane::pipeline

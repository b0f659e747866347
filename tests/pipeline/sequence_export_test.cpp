// The registered sequence: frames of a recording with known whole-pixel movements are written
// so that the features stand still, as SER, AVI and numbered files that open again; the
// integrated sequence of one-frame stacks is the registered sequence; cancel closes a valid
// file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>

#include "input/frame_reader.hpp"
#include "pipeline/make_session.hpp"
#include "pipeline/road.hpp"
#include "pipeline/sequence_export.hpp"
#include "session/startup.hpp"
#include "stack/stack_slider.hpp"
#include "support/test_host.hpp"

namespace lumivane::pipeline {
namespace {

namespace fs = std::filesystem;

// Raises the cancel flag when a progress report hits exactly CancelAt; −1 never matches.
class CancelAtFrame : public test::TestHost {
 public:
  void SetProgress(int position, int maximum) override {
    TestHost::SetProgress(position, maximum);
    if (Target && CancelAt >= 0 && position == CancelAt) Target->CancelRequested = true;
  }
  Session* Target = nullptr;
  int CancelAt = -1;
};

// Builds 12 moon windows with their offsets remembered, then opens, places points on and aligns
// them once for every test. Exports therefore start from an aligned session.
class SequenceExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("lv_export_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    const cv::Mat moon = cv::imread(std::string(LUMIVANE_SOURCE_DIR) + "/data/skimage_moon.png", cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(moon.empty());
    for (int i = 0; i < kFrames; ++i) {
      // The same offsets as in the road tests: x from 150 to 156, y from 140 to 148.
      offsets[i] = {150 + (i * 3) % 7, 140 + (i * 5) % 9};
      const cv::Rect window(offsets[i][0], offsets[i][1], 160, 160);
      files.push_back((dir / ("f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".png")).string());
      ASSERT_TRUE(cv::imwrite(files.back(), moon(window)));
    }
    s = Fresh(files);
    host.Target = s.get();
    ASSERT_NO_THROW(OpenAndPlacePoints(*s, {files, "", std::nullopt, ""}, report));
    ASSERT_NO_THROW(AlignFrames(*s, report));
  }
  void TearDown() override { fs::remove_all(dir); }

  std::unique_ptr<Session> Fresh(const std::vector<std::string>& recording) {
    auto t = MakeSession({dir.string(), &host, false, 2});
    t->Controls.SetInt("Cores", 2);
    t->Controls.SetInt("MatrixEdgesetting", 30);
    // The fixture's own recording is opened by SetUp through OpenAndPlacePoints, so only other
    // recordings are opened here.
    if (recording != files) OpenForRoad(*t, {recording, "", std::nullopt, ""}, report);
    return t;
  }
  // SequenceKindOf picks the kind from the file name, and ReadSequenceExport reads the rest of the
  // request from the session's controls.
  SequenceExport Request(const std::string& name) {
    SequenceKind kind{};
    EXPECT_TRUE(SequenceKindOf(name, kind));
    return ReadSequenceExport(s->Controls, (dir / name).string(), kind);
  }
  // Every frame of a written recording, as Lumivane reads it back.
  std::vector<Bitmap24> ReadBack(const std::string& path) {
    // Reading through a fresh session tests what another session can open, not what the writer
    // holds in memory.
    auto t = Fresh({path});
    std::vector<Bitmap24> frames;
    for (int f = 0; f < t->Frames.FrameCount; ++f) {
      input::ReadFrame(*t, f);
      frames.push_back(t->Work.Bitmap);
    }
    return frames;
  }
  // Shifts of the first point stand for the whole frame, since the frames here move rigidly.
  int ShiftX(int f) const { return s->Alignment.FramePointResults(f, 1).ShiftX; }
  int ShiftY(int f) const { return s->Alignment.FramePointResults(f, 1).ShiftY; }

  // Frame k of the export against frame 0 wherever both came from inside their frames.
  void ExpectFeaturesStandStill(const std::vector<Bitmap24>& out) {
    ASSERT_EQ(out.size(), static_cast<size_t>(kFrames));
    for (int f = 1; f < kFrames; ++f) {
      // The known movement was measured to the pixel.
      EXPECT_EQ(ShiftX(f) - ShiftX(0), offsets[0][0] - offsets[f][0]) << f;
      EXPECT_EQ(ShiftY(f) - ShiftY(0), offsets[0][1] - offsets[f][1]) << f;
      long compared = 0, differ = 0;
      for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 160; ++x) {
          // A pixel is compared only if both frames took it from inside their 160 × 160 source, so
          // black borders are never compared.
          const bool inside = x + ShiftX(f) >= 0 && x + ShiftX(f) < 160 && y + ShiftY(f) >= 0 && y + ShiftY(f) < 160 &&
                              x + ShiftX(0) >= 0 && x + ShiftX(0) < 160 && y + ShiftY(0) >= 0 && y + ShiftY(0) < 160;
          if (!inside) continue;
          ++compared;
          // Only the green byte is checked, since the frames are grey.
          differ += out[f].Pixel(x, y)[1] != out[0].Pixel(x, y)[1];
        }
      // At least 19600 of the 25600 pixels must be compared, so a large shift cannot pass by
      // comparing almost nothing.
      EXPECT_GT(compared, 140 * 140);
      EXPECT_EQ(differ, 0) << "frame " << f;
    }
  }

  static constexpr int kFrames = 12;
  std::array<std::array<int, 2>, kFrames> offsets{};
  fs::path dir;
  std::vector<std::string> files;
  CancelAtFrame host;
  std::unique_ptr<Session> s;
  RunReport report;
};

TEST_F(SequenceExportTest, TheRegisteredSerHoldsEveryFrameWithItsFeaturesStandingStill) {
  const SequenceOutcome o = SaveRegisteredAVI(*s, Request("moon.ser"));
  EXPECT_EQ(o.Written, kFrames);
  const std::vector<Bitmap24> back = ReadBack((dir / "moon.ser").string());
  ExpectFeaturesStandStill(back);
  // What lies outside a frame is black.
  const int f = 1;
  // Column 0 reads source column ShiftX(1), which lies outside the frame when the shift is
  // negative. The mirror case applies to column 159.
  if (ShiftX(f) < 0) EXPECT_EQ(back[f].Pixel(0, 80)[1], 0);
  if (ShiftX(f) > 0) EXPECT_EQ(back[f].Pixel(159, 80)[1], 0);
}

TEST_F(SequenceExportTest, LosslessAvisOpenAgainInLumivaneAndInFfprobe) {
  // "DIB " keeps its trailing space as a four-character code; it is named "dib" in the file name.
  for (const char* code : {"DIB ", "Y800", "FFV1"}) {
    s->Controls.SetText("FourCCCombo", code);
    const std::string name = std::string("moon_") + (code[0] == 'D' ? "dib" : code) + ".avi";
    const SequenceOutcome o = SaveRegisteredAVI(*s, Request(name));
    ASSERT_EQ(o.Written, kFrames) << code;
    ExpectFeaturesStandStill(ReadBack((dir / name).string()));
    // ffprobe counts decoded frames and prints "width,height,frames", expected as 160,160,12.
    const std::string probe = "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                              "stream=width,height,nb_read_frames -of csv=p=0 '" + (dir / name).string() + "' 2>&1";
    FILE* p = ::popen(probe.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[256] = {};
    const bool got = std::fgets(line, sizeof line, p) != nullptr;
    const int rc = ::pclose(p);
    // The shell exits with 127 when it cannot find the command, so the test is skipped rather than
    // failed.
    if (WEXITSTATUS(rc) == 127) GTEST_SKIP() << "ffprobe is not installed";
    ASSERT_TRUE(got) << code;
    // The trailing newline or carriage return is trimmed before comparing.
    EXPECT_EQ(std::string(line).substr(0, std::string(line).find_last_not_of("\r\n") + 1), "160,160,12") << code;
  }
}

TEST_F(SequenceExportTest, AMotionJpegAviOpensAgainCloseToTheFrames) {
  s->Controls.SetText("FourCCCombo", "MJPG");
  s->Controls.SetInt("CompressQual", 10000);
  ASSERT_EQ(SaveRegisteredAVI(*s, Request("moon.avi")).Written, kFrames);
  const std::vector<Bitmap24> back = ReadBack((dir / "moon.avi").string());
  ASSERT_EQ(back.size(), static_cast<size_t>(kFrames));
  // The comma operator writes exact.ser first, then reads it back as the lossless reference.
  const std::vector<Bitmap24> exact = (SaveRegisteredAVI(*s, Request("exact.ser")), ReadBack((dir / "exact.ser").string()));
  double error = 0;
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 160; ++x) error += std::abs(back[3].Pixel(x, y)[1] - exact[3].Pixel(x, y)[1]);
  // The mean absolute green difference on frame 3 must stay under 2 levels.
  EXPECT_LT(error / (160 * 160), 2.0);
}

TEST_F(SequenceExportTest, TheIntegratedSequenceOfOneFrameStacksIsTheRegisteredSequence) {
  // The slider's Tag + 1 is the number of frames the limit keeps.
  stack::SetLimitAndStackSlider(*s);  // the integrated sequence takes the limit's share
  const int share = s->Controls.Slider("StackSlider").Tag + 1;
  ASSERT_EQ(SaveRegisteredAVI(*s, Request("registered.ser")).Written, share);
  // Method 0 with a window of 1 stacks each listed frame alone, so each output frame must match
  // the registered frame.
  ASSERT_EQ(IntegratedClick(*s, Request("integrated.ser"), 0, 1).Written, share);
  const std::vector<Bitmap24> registered = ReadBack((dir / "registered.ser").string());
  const std::vector<Bitmap24> integrated = ReadBack((dir / "integrated.ser").string());
  for (int f = 0; f < share; ++f) EXPECT_TRUE(integrated[f] == registered[f]) << f;
}

TEST_F(SequenceExportTest, IntegratedSequencesHaveTheirFrameCountsAndKeepTheFrameChoice) {
  stack::SetLimitAndStackSlider(*s);
  std::vector<std::uint8_t> before;
  for (const FrameEntry& e : s->Frames.Entries) before.push_back(e.Excluded);
  const int share = s->Controls.Slider("StackSlider").Tag + 1;
  ASSERT_GT(share, 5);
  // Moving average: as many frames as listed; one stack per five frames: the short last one
  // too; a window wider than the list: one stack of all, repeated.
  const std::array<std::array<int, 3>, 3> cases = {{{0, 5, share}, {1, 5, (share + 4) / 5}, {0, 13, share}}};
  for (const auto& [method, size, frames] : cases) {
    const std::string name = "i" + std::to_string(method) + "_" + std::to_string(size) + ".ser";
    EXPECT_EQ(IntegratedClick(*s, Request(name), method, size).Written, frames) << name;
    EXPECT_EQ(static_cast<int>(ReadBack((dir / name).string()).size()), frames) << name;
  }
  // Integrating must restore every frame's exclusion flag as it was before.
  for (int f = 0; f < kFrames; ++f) EXPECT_EQ(s->Frames.Entries[static_cast<size_t>(f)].Excluded, before[static_cast<size_t>(f)]);
}

// The exports that stack frames of their own (one PNG a frame, the integrated sequence)
// leave the user's stack as it was, and do not count as saving it: closing still asks.
TEST_F(SequenceExportTest, ExportsThatStackLeaveTheStackAndItsUnsavedStateAlone) {
  ASSERT_NO_THROW(LimitAndStack(*s, report));
  const FloatPlane before = s->Data.StackPlanes[1];
  const Bitmap24 shown = s->Stack.StackImage.Display;
  const int done = s->Stack.Outcome.Done;
  ASSERT_GT(done, 1);
  // Marked unsaved, so an export that wrongly set it would be caught.
  s->ResultSaved = false;
  for (const char* name : {"single_%05d.png", "integrated.ser"}) {
    SCOPED_TRACE(name);
    const SequenceOutcome o = std::string(name).find('%') != std::string::npos ? StackSinglePNG(*s, Request(name))
                                                                               : IntegratedClick(*s, Request(name), 1, 3);
    EXPECT_GT(o.Written, 0);
    EXPECT_FALSE(s->ResultSaved);
    EXPECT_EQ(s->Stack.Outcome.Done, done);
    EXPECT_EQ(s->Stack.StackImage.Display, shown);
    ASSERT_EQ(s->Data.StackPlanes[1].Width(), before.Width());
    for (int y = 0; y < 160; y += 7)
      for (int x = 0; x < 160; x += 7) ASSERT_EQ(s->Data.StackPlanes[1](x, y), before(x, y)) << x << "," << y;
    EXPECT_TRUE(s->AlignState == AlignStage::Stacked);
    const CloseDecision close = FormCloseQuery(*s);
    EXPECT_EQ(host.Messages().back().Title, "Closing Lumivane");
    EXPECT_FALSE(close.Close);  // the test host's default answer to Yes/No/Cancel
    // Cleared so a cancel request left by the close query cannot stop the next export in the loop.
    s->CancelRequested = false;
  }
}

TEST_F(SequenceExportTest, NumberedFilesAreNamedAsAskedAndQualityOrderPutsTheBestFirst) {
  EXPECT_EQ(NumberedFileName("/a/moon.bmp", 0, "", SequenceKind::Bmp), "/a/moonS00000.bmp");
  // Without a % pattern, the name is stem + "S" + the five-digit index, with "moon_" and the tag
  // appended when a tag is given.
  EXPECT_EQ(NumberedFileName("/a/moon.bmp", 12, "f03", SequenceKind::Bmp), "/a/moonS00012moon_f03.bmp");
  EXPECT_EQ(NumberedFileName("/a/moon_%05d.png", 7, "", SequenceKind::Png), "/a/moon_00007.png");
  // A % pattern is filled in printf style, so "%d" gives "7" with no padding.
  EXPECT_EQ(NumberedFileName("/a/m%d.bmp", 7, "", SequenceKind::Bmp), "/a/m7.bmp");

  SequenceExport e = Request("moon.bmp");
  e.QualityOrder = true;
  // The host's Yes answers the question whether to add each frame's own name.
  host.Answer(kResultYes);  // add the frame's own name
  const SequenceOutcome o = SaveRegisteredAVI(*s, e);
  ASSERT_EQ(o.Written, kFrames);
  const int best = s->Frames.QualityOrder[0].Frame;
  const std::string stem = fs::path(files[static_cast<size_t>(best)]).stem().string();
  // With quality order, the first file written is the best frame, tagged with its source stem.
  EXPECT_EQ(fs::path(o.Files[0]).filename().string(), "moonS00000moon_" + stem + ".bmp");
  EXPECT_TRUE(fs::exists(o.Files.back()));
}

TEST_F(SequenceExportTest, ACancelledExportLeavesAValidShorterFileAndAnExistingOneIsKeptWhenTheUserSaysNo) {
  // Cancelling at progress position 4 leaves 4 frames written.
  host.CancelAt = 4;
  const SequenceOutcome o = SaveRegisteredAVI(*s, Request("cut.ser"));
  EXPECT_TRUE(o.Cancelled);
  EXPECT_EQ(o.Written, 4);
  EXPECT_EQ(ReadBack((dir / "cut.ser").string()).size(), 4u);
  host.CancelAt = -1;
  // Answering No to replacing the existing file writes nothing, and the 4-frame file survives.
  host.Answer(kResultNo);
  EXPECT_EQ(SaveRegisteredAVI(*s, Request("cut.ser")).Written, 0);
  EXPECT_EQ(ReadBack((dir / "cut.ser").string()).size(), 4u);
  // No temporary file is left beside it.
  int entries = 0;
  // Counts every entry whose name starts with "cut.ser", so any leftover temporary copy would
  // raise the count above one.
  for (const auto& f : fs::directory_iterator(dir)) entries += f.path().filename().string().rfind("cut.ser", 0) == 0;
  EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace lumivane::pipeline

// Macros and batch runs: the commands a macro's lines make, the names the save commands
// give, and runs over recordings where one is broken or the user cancels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>

#include "batch/batch_run.hpp"
#include "pipeline/make_session.hpp"
#include "platform/error.hpp"
#include "session/settings_groups.hpp"
#include "support/ser_frames.hpp"
#include "support/test_host.hpp"

namespace lumivane::batch {
namespace {

namespace fs = std::filesystem;

// Thirteen commands come out of fifteen macro lines: "hello there" and the final empty line give
// nothing, so from c[1] on each index is one less than the line's position, e.g. c[2] is the
// Scanframes line and c[12] the contrast tool.
TEST(Macro, LinesBecomeCommandsByTheirFirstCharacters) {
  const auto c = ParseMacro(
      "Estimate-fine\nhello there\nAlign-quick\nScanframes-quick\nLimit500-few\nSTACK0-best\nSaveStack-P_\n"
      "Wavelet-soft\nSaveWavelet-W_\nTool-RGBALIGN\nTool-RGBBALANCE\nTool-MASK-edge\nTool-HISTOGRAM-h1\n"
      "Tool-CONTRAST-c1\n\n");
  ASSERT_EQ(c.size(), 13u);  // the line of neither kind and the empty one are left out
  EXPECT_EQ(c[0].Kind, CommandKind::Estimate);
  // For Estimate the settings file is the whole line with ".ini" appended and its case kept,
  // unlike the other kinds, whose file is a lower-case prefix, a dash and the name.
  EXPECT_EQ(SettingsFileOf(c[0]), "Estimate-fine.ini");
  EXPECT_EQ(c[2].Kind, CommandKind::Scanframes);
  // Scanframes has no prefix of its own: "Scanframes-quick" reads the align preset,
  // "align-quick.ini".
  EXPECT_EQ(SettingsFileOf(c[2]), "align-quick.ini");
  EXPECT_EQ(c[3].Kind, CommandKind::Limit);
  // "Limit500-few" splits at the dash: the digits after the command word are the frame count and
  // the rest is the name.
  EXPECT_EQ(c[3].Frames, 500);
  EXPECT_EQ(c[3].Name, "few");
  EXPECT_EQ(c[4].Kind, CommandKind::Stack);  // in capitals
  EXPECT_EQ(c[4].Frames, 0);
  // "STACK0-best" gives a frame count of 0 and the lower-case stack prefix in its file name.
  EXPECT_EQ(SettingsFileOf(c[4]), "stack-best.ini");
  // The save commands keep the text after the dash as Name, here "P_", which the batch runs below
  // put in front of the saved file's name.
  EXPECT_EQ(c[5].Kind, CommandKind::SaveStack);
  EXPECT_EQ(c[5].Name, "P_");
  EXPECT_EQ(c[7].Kind, CommandKind::SaveWavelet);
  EXPECT_EQ(c[8].Kind, CommandKind::ToolRgbAlign);
  EXPECT_EQ(c[9].Kind, CommandKind::ToolRgbBalance);
  // The MASK, HISTOGRAM and CONTRAST tools read "mask-", "histo-" and "contrast-" presets named by
  // the line's last part.
  EXPECT_EQ(SettingsFileOf(c[10]), "mask-edge.ini");
  EXPECT_EQ(SettingsFileOf(c[11]), "histo-h1.ini");
  EXPECT_EQ(SettingsFileOf(c[12]), "contrast-c1.ini");
  // A frame count that does not parse as an integer throws Error, and its message quotes the
  // rejected text, here "3x" from "Stack3x-best".
  try {
    ParseMacro("Stack3x-best");
    FAIL() << "a frame count that is no integer is refused";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "'3x' is not a valid integer value");
  }
}

// Each kind with a value from 0 up to ToolContrast is written by MacroLine with the name "night"
// and 300 frames and must parse back to exactly one command of the same kind.
TEST(Macro, EveryCommandsLineParsesBackToItself) {
  for (int k = 0; k <= static_cast<int>(CommandKind::ToolContrast); ++k) {
    const auto kind = static_cast<CommandKind>(k);
    const auto back = ParseMacro(MacroLine(kind, "night", 300));
    ASSERT_EQ(back.size(), 1u) << MacroLine(kind, "night", 300);
    EXPECT_EQ(back[0].Kind, kind) << back[0].Line;
    // Only kinds with a settings prefix must bring the name back, and only Limit and Stack a frame
    // count.
    if (!SettingsPrefixOf(kind).empty()) EXPECT_EQ(back[0].Name, "night") << back[0].Line;
    if (kind == CommandKind::Limit || kind == CommandKind::Stack) EXPECT_EQ(back[0].Frames, 300);
  }
}

// The saved file stays in the recording's folder: the prefix, then the frame count and a dash when
// that count is not zero, then the recording's name, so a count of 0 drops both the number and the
// dash.
TEST(Macro, SaveNamesCarryThePrefixAndTheStackCount) {
  EXPECT_EQ(BatchSaveName("/n/R.ser", "P", 300), "/n/P300-R.ser");
  EXPECT_EQ(BatchSaveName("/n/R.ser", "P", 0), "/n/PR.ser");
}

// Stops the stage at its first progress report once armed.
class CancellingHost : public test::TestHost {
 public:
  // The base class records the report first; then, while Armed and with a session set, the cancel
  // flag is raised from inside a progress report, that is while a stage is running.
  void SetProgress(int position, int maximum) override {
    TestHost::SetProgress(position, maximum);
    if (Armed && Target) Target->CancelRequested = true;
  }
  // Left null, the host never cancels; the fixture points it at its session.
  Session* Target = nullptr;
  // The cancel test's command hook sets this so that only the Stack stage is stopped.
  bool Armed = false;
};

class BatchRun : public ::testing::Test {
 protected:
  // Each test gets its own folder, named by process id and test name, with an "app" subfolder for
  // the session's settings files, three SER recordings of eight frames each, and a session bound
  // to the cancelling host.
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("lv_batch_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir / "app");
    const cv::Mat moon = cv::imread(std::string(LUMIVANE_SOURCE_DIR) + "/data/skimage_moon.png", cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(moon.empty());
    for (int r = 0; r < 3; ++r) {
      std::vector<cv::Mat> frames;
      // Each frame is a 160 x 160 window of the moon whose corner moves with frame and recording:
      // for r = 1, i = 2 it is (150 + 7 % 7, 140 + 10 % 9) = (150, 141); clone gives each frame
      // its own pixels rather than a view into the photograph.
      for (int i = 0; i < 8; ++i) frames.push_back(moon(cv::Rect(150 + (i * 3 + r) % 7, 140 + (i * 5) % 9, 160, 160)).clone());
      recordings.push_back((dir / ("r" + std::to_string(r) + ".ser")).string());
      test::WriteSerFrames(recordings.back(), frames);
    }
    // The session is given the host's address; s is declared after host, so it is destroyed first
    // and never outlives that host.
    s = pipeline::MakeSession({(dir / "app").string(), &host, false, 2});
    RegisterBatchControls(s->Controls);
    // Cancels reach this session only through this pointer.
    host.Target = s.get();
    s->Controls.SetInt("Cores", 2);
    s->Controls.SetInt("MatrixEdgesetting", 30);
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path dir;
  std::vector<std::string> recordings;
  CancellingHost host;
  std::unique_ptr<Session> s;
};

TEST_F(BatchRun, ABrokenRecordingIsReportedAndTheOthersAreProcessed) {
  std::ofstream(recordings[1], std::ios::trunc) << "not a recording";
  // A stack preset the Stack line loads before the first recording.
  s->Controls.SetInt("IDWPts", 2);
  // The stack group is stored to "stack-two.ini" while IDWPts is 2 and the control is then set to
  // 3, so reading 2 after the run shows that the "Stack0-two" line loaded that file.
  StoreGroup(s->Controls, FindGroup("StackStorage"), (dir / "app" / "stack-two.ini").string());
  s->Controls.SetInt("IDWPts", 3);
  const auto macro = ParseMacro("Estimate-none\nAlign-none\nLimit0-none\nStack0-two\nSaveStack-S_\nWavelet-none\nSaveWavelet-W_\n");
  std::vector<std::pair<int, int>> progress;
  // The hooks' first member receives (done, total) progress over the recordings; the per-command
  // hook is left empty.
  const BatchOutcome out = RunMacro(*s, macro, recordings, {[&](int d, int n) { progress.emplace_back(d, n); }, {}});
  EXPECT_EQ(s->Controls.Int("IDWPts"), 2);
  ASSERT_EQ(out.Recordings.size(), 3u);
  EXPECT_EQ(out.Failed(), 1);
  // The broken recording fails at "open", before any macro line runs, and its failure text names
  // the file.
  EXPECT_EQ(out.Recordings[1].FailedCommand, "open");
  EXPECT_NE(out.Recordings[1].Failure.find("r1.ser"), std::string::npos);
  for (int r : {0, 2}) {
    EXPECT_TRUE(out.Recordings[static_cast<size_t>(r)].FailedCommand.empty()) << out.Recordings[static_cast<size_t>(r)].Failure;
    // With a stack count of 0 the names are the prefix followed straight by the recording's name,
    // saved as PNG next to the recordings.
    EXPECT_TRUE(fs::exists(dir / ("S_r" + std::to_string(r) + ".png")));
    EXPECT_TRUE(fs::exists(dir / ("W_r" + std::to_string(r) + ".png")));
  }
  // The last progress report counts all three recordings as done, the failed one included.
  EXPECT_EQ(progress.back(), std::make_pair(3, 3));
}

TEST_F(BatchRun, AnEmptyMacroOpensEveryRecordingAndCancelEndsTheRunAfterTheStage) {
  // An empty macro still opens every recording, and each entry reports the eight frames SetUp
  // wrote.
  const BatchOutcome opened = RunMacro(*s, {}, recordings);
  ASSERT_EQ(opened.Recordings.size(), 3u);
  for (const RecordingRun& r : opened.Recordings) EXPECT_EQ(r.Frames, 8);

  int commands = 0;
  BatchHooks hooks;
  // The hook runs with each line before its command, since Stack is among the four counted and its
  // cancel still lands; arming only for lines starting with "Stack" stops the stack stage at its
  // first progress report.
  hooks.Command = [&](const std::string& line) {
    ++commands;
    host.Armed = line.rfind("Stack", 0) == 0;  // the user cancels while the stack runs
  };
  const BatchOutcome cut = RunMacro(*s, ParseMacro("Estimate-a\nAlign-a\nLimit0-a\nStack0-a\nSaveStack-S_\n"), recordings, hooks);
  // The cancel ends the whole run: the outcome holds only the first recording, its SaveStack never
  // ran, and CancelRequested is cleared afterwards so the session can run again.
  EXPECT_TRUE(cut.Cancelled);
  EXPECT_EQ(cut.Recordings.size(), 1u);
  EXPECT_EQ(commands, 4);  // SaveStack never ran
  EXPECT_FALSE(fs::exists(dir / "S_r0.png"));
  EXPECT_FALSE(s->CancelRequested);
}

TEST_F(BatchRun, TheFinishingToolsRunAfterTheSharpeningWithTheirSettingsFiles) {
  // Two finishing-tool presets are stored with non-default values and the controls reset, so the
  // values after the run can only come from "histo-soft.ini" (GammaHisto 1.4) and
  // "contrast-more.ini" (Contrastlevel 20).
  Controls& c = s->Controls;
  c.SetDouble("GammaHisto", 1.4);
  StoreGroup(c, FindGroup("HistoStorage"), (dir / "app" / "histo-soft.ini").string());
  c.SetDouble("GammaHisto", 1.0);
  c.SetInt("Contrastlevel", 20);
  StoreGroup(c, FindGroup("contraststorage"), (dir / "app" / "contrast-more.ini").string());
  c.SetInt("Contrastlevel", 0);
  // "Tool-MASK-m" names a mask preset that is never written here, and the run still completes
  // without a failure.
  const auto macro = ParseMacro("Estimate-a\nAlign-a\nLimit0-a\nStack0-a\nWavelet-a\nTool-RGBALIGN\nTool-RGBBALANCE\n"
                                "Tool-MASK-m\nTool-HISTOGRAM-soft\nTool-CONTRAST-more\nSaveWavelet-W_\n");
  const BatchOutcome out = RunMacro(*s, macro, {recordings[0]});
  ASSERT_EQ(out.Failed(), 0) << out.Recordings[0].FailedCommand << ": " << out.Recordings[0].Failure;
  // The histogram preset's GammaHisto shows up in Gamma1spin, its channel is RGB, and the mask
  // tool leaves CreateMask checked.
  EXPECT_DOUBLE_EQ(c.Double("Gamma1spin"), 1.4);
  EXPECT_EQ(c.Text("HistoChannel"), "RGB");
  EXPECT_EQ(c.Int("Contrastlevel"), 20);
  EXPECT_TRUE(c.Checked("CreateMask"));
  EXPECT_TRUE(fs::exists(dir / "W_r0.png"));
}

}  // namespace
}  // namespace lumivane::batch

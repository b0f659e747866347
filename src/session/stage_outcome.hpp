// What a long stage over frames achieved: the frames it set out to use, the frames it
// used, whether it was cancelled, and every frame it had to skip with the file and the
// reason. Jobs log what they skip; the stage's adapter merges the logs on its own thread,
// reports them and keeps the outcome for the front ends (status, report, exit code).
#pragma once
#include <string>
#include <vector>

namespace lumivane {

struct SkippedFrame {
  int Frame = 0;       // frame number from 0
  std::string File;    // the file the frame lives in
  std::string Reason;  // what went wrong
};

struct StageOutcome {
  int Asked = 0;           // frames the stage set out to use
  int Done = 0;            // frames it used
  bool Cancelled = false;
  bool Ran = false;        // the stage ran since the recording was opened
  std::vector<SkippedFrame> Skipped;

  void Start(int asked) { *this = StageOutcome{}; Asked = asked; Ran = true; }
  bool Complete() const { return Ran && !Cancelled && Skipped.empty(); }
};

// "Frame 6 (moon_00005.png): <reason>", frame numbers from 1 as the user counts them.
std::string SkippedFrameText(const SkippedFrame& f);
// The message of a stage that skipped frames: how many, then one line per frame (at most
// `lines`, then how many more).
std::string SkippedFramesMessage(const std::vector<SkippedFrame>& skipped, const std::string& stage, size_t lines = 10);

}  // namespace lumivane

// A batch run: the macro's settings files loaded once, then every recording opened in turn
// and every command executed on it. A recording that fails (it cannot be opened, a stage
// throws) is recorded with the command and the message and the run goes on with the next
// one; cancel ends the run between commands.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "batch/macro.hpp"
#include "input/debayer_controls.hpp"
#include "session/session.hpp"

namespace lumivane::batch {

// The batch window's controls: the save formats, the numbers and names the ">>" items put
// into commands, the macro lists.
void RegisterBatchControls(Controls& c);

struct RecordingRun {
  std::string Recording;
  double Seconds = 0;
  int Frames = 0;
  std::vector<std::string> Outputs;  // the files the Save commands wrote
  std::string FailedCommand;         // empty: the recording went through
  std::string Failure;
};

struct BatchOutcome {
  std::vector<RecordingRun> Recordings;
  bool Cancelled = false;
  int Failed() const;
};

struct BatchHooks {
  std::function<void(int done, int count)> Progress;      // before each recording and at the end
  std::function<void(const std::string& line)> Command;  // the command about to run
};

// The preparation pass: every command's settings file loaded into the controls in macro
// order (a missing file loads nothing).
void PrepareMacro(Session& s, const std::vector<MacroCommand>& commands);

// The name a SaveStack or SaveWavelet command gives its picture for `recording`: its folder,
// the prefix, the stack's N and "-" (stack, N > 0), the recording's file name with its
// extension; the extension of the format follows.
std::string BatchSaveName(const std::string& recording, const std::string& prefix, int stackCount);

// Runs the macro over the recordings (SpTBXItem36Click). Throws only for a run that cannot
// start; each recording's failure is in its RecordingRun. A debayering choice, when given,
// replaces what each recording's file says.
BatchOutcome RunMacro(Session& s, const std::vector<MacroCommand>& commands, const std::vector<std::string>& recordings,
                      const BatchHooks& hooks = {}, const std::optional<input::DebayerChoice>& debayer = std::nullopt);

}  // namespace lumivane::batch

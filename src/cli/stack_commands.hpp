// The stack command: open, points, align, limit, stack, save the stack image; the process
// command goes on to sharpen the whole image with the wavelet controls and saves that.
#pragma once
#include "cli/command_line.hpp"

namespace lumivane {
class RunReport;
class Session;
}  // namespace lumivane

namespace lumivane::cli {
struct RecordingArguments;
// Opens the recording and aligns it, or takes the alignment of --project; keeps it with
// --save-project.
void AlignOrLoadProject(Session& s, const CommandLine& cl, const RecordingArguments& args, RunReport& report);
int StackCommand(Session& s, const CommandLine& cl, RunReport& report);
int ProcessCommand(Session& s, const CommandLine& cl, RunReport& report);
}  // namespace lumivane::cli

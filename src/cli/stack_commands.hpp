// The stack command: open, points, align, limit, stack, save the stack image; the process
// command goes on to sharpen the whole image with the wavelet controls and saves that; the
// sharpen command does the same to one still image.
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
// sharpen IMAGE: a picture made elsewhere (one still) taken as the stack, sharpened with the
// wavelet controls and finished as process does, saved at its own depth where the format
// keeps it.
int SharpenCommand(Session& s, const CommandLine& cl, RunReport& report);
}  // namespace lumivane::cli

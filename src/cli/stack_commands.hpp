// The stack command: open, points, align, limit, stack, save the stack image; the process
// command goes on to sharpen the whole image with the wavelet controls and saves that.
#pragma once
#include "cli/command_line.hpp"

namespace lumivane {
class RunReport;
class Session;
}  // namespace lumivane

namespace lumivane::cli {
int StackCommand(Session& s, const CommandLine& cl, RunReport& report);
int ProcessCommand(Session& s, const CommandLine& cl, RunReport& report);
}  // namespace lumivane::cli

// The stack command: open, points, align, limit, stack, save the stack image.
#pragma once
#include "cli/command_line.hpp"

namespace lumivane {
class RunReport;
class Session;
}  // namespace lumivane

namespace lumivane::cli {
int StackCommand(Session& s, const CommandLine& cl, RunReport& report);
}  // namespace lumivane::cli

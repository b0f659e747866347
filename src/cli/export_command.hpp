// The export command: open, points, align (or a project's alignment), the limit, then the
// registered sequence or the integrated sequence written as AVI, SER or numbered files.
#pragma once
#include "cli/command_line.hpp"

namespace lumivane {
class RunReport;
class Session;
}  // namespace lumivane

namespace lumivane::cli {
int ExportCommand(Session& s, const CommandLine& cl, RunReport& report);
}  // namespace lumivane::cli

// The commands that place and track alignment points: points (and, as the stages come,
// align).
#pragma once
#include "cli/command_line.hpp"

namespace lumivane {
class RunReport;
class Session;
}  // namespace lumivane

namespace lumivane::cli {
int PointsCommand(Session& s, const CommandLine& cl, RunReport& report);
}  // namespace lumivane::cli

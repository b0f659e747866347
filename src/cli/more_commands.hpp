// The commands beyond a single recording's road: export (the registered or integrated
// sequence of an aligned recording), batch (a macro over many recordings, as the batch window
// runs it; --jobs runs several side by side as processes of their own) and demo (the sample
// rendered, processed and compared with the program alone).
#pragma once
#include "cli/command_line.hpp"

namespace lumivane {
class RunReport;
class Session;
}  // namespace lumivane

namespace lumivane::cli {
int ExportCommand(Session& s, const CommandLine& cl, RunReport& report);
int BatchCommand(Session& s, const CommandLine& cl, RunReport& report);
int DemoCommand(Session& s, const CommandLine& cl, RunReport& report);
}  // namespace lumivane::cli

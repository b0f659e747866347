// The working folder of settings files and presets: made on first start; the presets that
// ship with the program are put into it whenever it lacks them.
#pragma once
#include <string>

namespace lumivane::pipeline {

// Makes `folder` when it does not exist yet and copies into it every file of `shipped` (a
// folder of preset and scheme files; may be missing) that it does not hold (names compared
// without regard to case). A file of the user's is never replaced. Returns the number of
// files copied.
int MakeWorkingFolder(const std::string& folder, const std::string& shipped);

}  // namespace lumivane::pipeline

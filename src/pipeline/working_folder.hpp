// The working folder of settings files and presets: made on first start, when the presets
// that ship with the program are copied into it.
#pragma once
#include <string>

namespace lumivane::pipeline {

// Makes `folder` when it does not exist yet and then copies every file of `shipped` (a
// folder of preset and scheme files; may be missing) into it. Returns the number of files
// copied; an existing folder is left as it is.
int MakeWorkingFolder(const std::string& folder, const std::string& shipped);

}  // namespace lumivane::pipeline

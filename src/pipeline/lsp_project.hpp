// The older, richer project format (".lsp", INI text, read only): it names the recording
// (video files or still images) and keeps the points, each frame's whole-pixel shifts,
// difference, quality and exclusion, and how far the work had come, up to stacked.
#pragma once
#include <string>

#include "session/session.hpp"

namespace lumivane::pipeline {

// LoadProjectClick: opens the project's recording and restores its alignment and stage.
// A file that is no project, a recording that is missing or does not match the project's
// frames are refused with a message (a missing recording changes nothing); returns false
// then.
bool LoadProjectClick(Session& s, const std::string& path);

}  // namespace lumivane::pipeline

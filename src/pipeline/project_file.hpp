// Projects: the result of an alignment kept beside the recording, so that it can be limited
// and stacked again later without aligning anew. A project is a settings file (".L5P", INI
// text: the data file's name, the preview's and the reference's frames, the points) and a
// data file (".L5D": every point's result in every frame).
#pragma once
#include <string>

namespace lumivane {
class Session;
}

namespace lumivane::pipeline {

// The project name of the recording's default project: its first file without extension.
std::string DefaultProjectName(const Session& s);

// ProjectSaving: writes `name` + ".L5P" and `name` + ".L5D" (each through a temporary file).
// Needs an aligned recording; throws Error with the reason otherwise or when a file cannot
// be written.
void SaveProject(Session& s, const std::string& name);

// Projectloading: the project `name` (with or without ".L5P") into the open recording, which
// is then aligned as when it was saved: the limit and the stack run again without aligning.
// A project that does not fit the recording, a data file that is damaged or cut short, or a
// recording that is not open is refused with its reason said, and nothing changes; returns
// whether it was loaded.
bool LoadProject(Session& s, const std::string& name);

}  // namespace lumivane::pipeline

// Opening a recording for the front ends: the input library opens the files, then the
// preview frame gets the alignment pre-filter.
#pragma once
#include <string>
#include <vector>

#include "input/open_recording.hpp"

namespace lumivane::pipeline {

// Opens the chosen files (STARTFILESELECTION) and pre-filters the preview frame. Returns
// true when a recording is open afterwards.
bool OpenRecording(Session& s, const input::OpenRequest& request);
// "Cannot open <file>: <reason>", the reason being the message the open showed last (the
// readers name the check that failed).
std::string OpenFailureText(const Session& s, const std::string& file);
// The same for dropped files.
bool OpenDropped(Session& s, const std::vector<std::string>& files);

}  // namespace lumivane::pipeline

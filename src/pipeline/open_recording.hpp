// Opening a recording for the front ends: the input library opens the files, then the
// preview frame gets the alignment pre-filter.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "input/debayer_controls.hpp"
#include "input/open_recording.hpp"

namespace lumivane::pipeline {

// Opens the chosen files (STARTFILESELECTION) and pre-filters the preview frame; a single
// image (one still chosen, dropped or pasted) is stacked at once and the Wavelet page
// selected, so that a picture made elsewhere can be sharpened. Returns true when a
// recording is open afterwards. A debayering choice, when given, replaces what
// the file said (a raw mosaic in a file that calls itself grey, or a Bayer file to be kept
// grey): it is applied after opening and the preview frame read again with it.
bool OpenRecording(Session& s, const input::OpenRequest& request,
                   const std::optional<input::DebayerChoice>& debayer = std::nullopt);
// "Cannot open <file>: <reason>", the reason being the message the open showed last (the
// readers name the check that failed).
std::string OpenFailureText(const Session& s, const std::string& file);
// The same for dropped files, and for a picture from the clipboard.
bool OpenDropped(Session& s, const std::vector<std::string>& files);
bool OpenClipboard(Session& s, const Bitmap24& picture);
// The open single image stacked (its two identical frames, unshifted) and the Wavelet page
// selected; nothing for a recording of several frames.
void StackSingleImage(Session& s);

}  // namespace lumivane::pipeline

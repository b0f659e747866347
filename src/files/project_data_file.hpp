// A project's data file (".L5D"): every alignment point's result in every frame, as 56-byte
// little-endian records. Record 0 holds the last frame index and the point count - 1 (the
// rest zeros); then for each frame the records of points 1..n.
#pragma once
#include <string>

#include "session/align_types.hpp"

namespace lumivane::files {

inline constexpr int kProjectRecordBytes = 56;

// Writes frames 0..frames-1, points 1..points of `results` (through a temporary file).
// Throws Error for counts the layout cannot hold or a file that cannot be written.
void WriteProjectData(const std::string& path, const FramePointResults& results, int frames, int points);

// The data file read whole into `results` (frames + 1 rows, points + 1 columns; column 0 a
// copy of point 1, as a loaded project keeps it). `frames` and `points` are what the
// recording and the project's points say; a file that disagrees, is shorter or longer than
// its header announces, or cannot be read throws Error and leaves `results` untouched.
void ReadProjectData(const std::string& path, int frames, int points, FramePointResults& results);

}  // namespace lumivane::files

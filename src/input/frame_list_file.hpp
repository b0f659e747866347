// Frame list files (".lfl"): one path of a still image per line, in frame order, nothing
// else. A list saved from a selection opens again as a recording of those frames, possibly
// from several folders. Lists are read as hostile input.
#pragma once
#include <string>
#include <vector>

namespace lumivane {
class Session;
}

namespace lumivane::input {

// Largest list file read (a list of 100 000 long paths is far below this).
inline constexpr long long kMaxFrameListBytes = 64LL << 20;

// The frames a list names, in file order. Line ends LF or CR LF; blank lines name nothing and
// are skipped; a relative path is taken from the list's folder. Throws Error (naming the
// file) when it cannot be read, is larger than kMaxFrameListBytes, holds a NUL byte (not a
// text file) or names no frame.
std::vector<std::string> ReadFrameListFile(const std::string& path);

// Writes one line per name, through a temporary file. Throws Error.
void WriteFrameListFile(const std::string& path, const std::vector<std::string>& names);

// The used frames of the open image set (not excluded), in frame order, as saving a list
// writes them. Throws Error "Empty list cannot be saved" when the recording has no frames.
std::vector<std::string> UsedFrameNames(const Session& s);

// `--frames`: the frames 0..count-1 named by ranges such as "0-99,120" (ends inclusive,
// spaces allowed). Throws Error for text that is not a list of ranges or a frame outside
// 0..count-1.
std::vector<bool> FramesOfRanges(const std::string& ranges, int count);

// `--frames FILE.lfl` on an image set: the frames whose files the list names (same file,
// compared by absolute path). Throws Error when the list names none of them.
std::vector<bool> FramesOfList(const Session& s, const std::vector<std::string>& listed);

// Leaves out of alignment and stacking every frame that `use` does not mark.
void UseOnlyFrames(Session& s, const std::vector<bool>& use);

// "Empty List" of an image set: no frame is left open (nothing to align, stack or show),
// the sliders shrink to one frame, and a following Add starts again at frame 0. Returns
// false, changing nothing, for a video or SER recording or when nothing is open.
bool EmptyFrameList(Session& s);

}  // namespace lumivane::input

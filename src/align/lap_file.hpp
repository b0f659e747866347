// The alignment points file (".LAP", an INI text file): the reference frame's index and the
// point positions as whole pixels.
//
//   [Frame]  Number=<reference frame>
//   [Points] Number=<points + 1>  X1= Y1= X2= Y2= ...
#pragma once
#include <string>
#include <vector>

#include "session/align_types.hpp"
#include "session/ini_file.hpp"

namespace lumivane {
class Session;
}

namespace lumivane::align {

// The points of a file as stored, and the reference frame; unreadable files give none.
// Keys that are missing end nothing: entries without an X are skipped. Points outside a
// width x height frame are dropped, and at most `limit` points are taken.
struct LapContents {
  int Frame = 0;
  std::vector<AlignPoint> Points;
  bool Truncated = false;  // the file announced more points than the table holds
};
LapContents ReadLap(const std::string& path, int width, int height, int limit = kMaxAlignPoints);

// Writes the placed points of the session and the preview's frame index. When the file
// exists the user is asked "File exists" / " Overwrite existing alignmentpointsettings ?"
// unless `ask` is false; No leaves it. Returns whether the file was written; throws Error
// when writing fails (an existing file is then untouched).
bool SavePoints(Session& s, const std::string& path, bool ask = true);
// The point file of the placed points, taken on frame `frame`.
IniFile PointsFile(const AlignPoints& points, int frame);

// Loads a point file into the session: moves the preview to its frame, keeps that frame
// unfiltered and filtered as the reference, and replaces the point set.
void LOADLAP(Session& s, const std::string& path);

// Point files in the folder of `recording` whose name starts with its base name, for the
// LAPlist combo.
std::vector<std::string> PointFilesBeside(const std::string& recording);

}  // namespace lumivane::align

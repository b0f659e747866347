// The commands that place and track alignment points: points and align.
#pragma once
#include <string>
#include <vector>

#include "cli/command_line.hpp"
#include "pipeline/road.hpp"

namespace lumivane {
class RunReport;
class Session;
}  // namespace lumivane

namespace lumivane::cli {
// The arguments of a command that opens a recording: its files, -o, and where the command
// takes them, --points FILE.lap and --index N.
struct RecordingArguments {
  std::vector<std::string> Files;
  std::string Out, Points;
  long long Index = 0;
  bool NoAlign = false;       // stack: every frame unshifted
  bool AutoRgbAlign = false;  // process: estimate the red and blue shifts before sharpening
  bool AutoBalance = false;   // process: balance the colours from the sharpened picture
  bool Stretch = false;       // process: apply LovalSpin..Hivalspin as the Stretch button does
  std::string Resize;         // process: WxH or a factor; the resized copy is what is saved
  std::string Crop;           // process: X,Y,W,H of the sharpened picture to save
  std::string SaveProject;    // align, stack, process: the alignment kept as a project (NAME.L5P, NAME.L5D)
  std::string Project;        // stack, process: a project's alignment instead of aligning anew
  std::string Mask;           // process: a picture whose brightness limits the sharpening
  std::string Wavelet;        // process: a wavelet scheme file (.lwv) applied before sharpening
};
RecordingArguments ParseRecordingArguments(const CommandLine& cl, const std::string& command, bool points, bool index,
                                           bool noAlign = false, bool autoRgbAlign = false);

int PointsCommand(Session& s, const CommandLine& cl, RunReport& report);
int AlignCommand(Session& s, const CommandLine& cl, RunReport& report);
// Aligns, applies the limit and prints every frame's quality, rank, difference and whether
// the stack would take it.
int FramesCommand(Session& s, const CommandLine& cl, RunReport& report);

// What the road of an aligning command needs: the recording, a points file, and the
// NoAlignpoints given with --set (it wins over the share a loaded file or the settings keep).
pipeline::RoadRequest RoadRequestOf(const CommandLine& cl, const RecordingArguments& args);
}  // namespace lumivane::cli

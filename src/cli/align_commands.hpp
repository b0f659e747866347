// The commands that place and track alignment points: points and align.
#pragma once
#include <string>
#include <vector>

#include "cli/command_line.hpp"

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
};
RecordingArguments ParseRecordingArguments(const CommandLine& cl, const std::string& command, bool points, bool index);

int PointsCommand(Session& s, const CommandLine& cl, RunReport& report);
int AlignCommand(Session& s, const CommandLine& cl, RunReport& report);

// The start of every aligning command: opens the recording and places points on frame 0,
// or loads them from `pointsFile`. A --set of NoAlignpoints chooses how many are used.
void OpenAndPlacePoints(Session& s, const CommandLine& cl, const std::vector<std::string>& files,
                        const std::string& pointsFile, RunReport& report);
// Aligns every frame (the stage timing "align").
void AlignFrames(Session& s, RunReport& report);
}  // namespace lumivane::cli

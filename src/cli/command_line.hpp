// Argument handling of lumivane-cli: global options, the command and its arguments.
#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "input/debayer_controls.hpp"

namespace lumivane::cli {

// A wrong command line (exit code 2).
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CommandLine {
  std::string AppDir;  // empty: the configuration folder
  std::string Preset;  // --preset: every group's preset of this name, before the --set values
  std::vector<std::pair<std::string, std::string>> Sets;  // in order; --cores N is Cores=N
  bool Yes = false;
  bool Quiet = false;
  bool Json = false;
  bool Help = false;
  std::optional<std::string> Report;
  std::string Dark, Flat;  // --dark FILE, --flat FILE: loaded and used
  std::string Frames;      // --frames LIST: ranges or an ".lfl" frame list
  std::string GammaCurve;  // --gamma-curve FILE.lgs: the tone curve of the processed picture
  std::optional<input::DebayerChoice> Debayer;  // --debayer: in place of what the recording's file says
  std::string Command;
  std::vector<std::string> Arguments;
  std::vector<std::string> GlobalArguments;  // as given before the command
};

// Throws UsageError for unknown options, missing values and malformed --set.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

extern const char* const kUsage;

}  // namespace lumivane::cli

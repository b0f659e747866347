/*
 * Converts macro text to commands and back, and maps each command to its settings file and
 * settings group. ParseMacro trims and lowercases each line, classifies it by its leading
 * characters and pulls out N and the name. MacroLine writes commands in forms that ParseMacro
 * reads back. The batch run uses SettingsFileOf together with SettingsGroupOf to know which .ini
 * file to restore into which group. Named macros live in the working folder as "macro-" + name +
 * ".ini".
 */
#include "batch/macro.hpp"

#include <filesystem>
#include <sstream>

#include "platform/atomic_file.hpp"
#include "platform/error.hpp"
#include "platform/regular_file.hpp"
#include "session/settings_groups.hpp"
#include "session/text_format.hpp"

namespace lumivane::batch {

namespace {

// rfind starting at index 0 can only match at the start, so this is a prefix test.
bool StartsWith(const std::string& lower, const char* prefix) { return lower.rfind(prefix, 0) == 0; }

// The text after the first "-" (the whole rest when there is none).
std::string AfterDash(const std::string& line, size_t from = 0) {
  const size_t dash = line.find('-', from);
  // A line without a dash gives an empty name; with `from`, any dash before that index is skipped.
  return dash == std::string::npos ? std::string() : line.substr(dash + 1);
}

// N of "LimitN-name" and "StackN-name": from the sixth character up to the first "-".
int FramesOf(const std::string& line) {
  // The search starts at 5, the length of "Limit" and "Stack". For "Stack100-moon" the dash is at
  // 8 and text is substr(5, 3) = "100".
  const size_t dash = line.find('-', 5);
  const std::string text = line.size() > 5 ? line.substr(5, dash == std::string::npos ? std::string::npos : dash - 5) : "";
  const auto n = ParseInteger(text);
  // Values beyond ±2147483647 throw the same message as non-numbers, so the cast to int always
  // fits.
  if (!n || *n < -2147483647LL || *n > 2147483647LL) throw Error("'" + text + "' is not a valid integer value");
  return static_cast<int>(*n);
}

}  // namespace

std::vector<MacroCommand> ParseMacro(const std::string& text) {
  std::vector<MacroCommand> commands;
  std::istringstream in(text);
  std::string raw;
  while (std::getline(in, raw)) {
    const std::string line(Trim(raw));
    const std::string lower = ToLower(line);
    MacroCommand c;
    c.Line = line;
    // Only these leading characters are compared, so a line like "Stacking-x" counts as a Stack
    // line. Lines matching none, empty ones included, are dropped by the continue.
    if (StartsWith(lower, "estim")) c.Kind = CommandKind::Estimate;
    else if (StartsWith(lower, "scanf")) c.Kind = CommandKind::Scanframes;
    else if (StartsWith(lower, "align")) c.Kind = CommandKind::Align;
    else if (StartsWith(lower, "limit")) c.Kind = CommandKind::Limit;
    else if (StartsWith(lower, "stack")) c.Kind = CommandKind::Stack;
    else if (StartsWith(lower, "saves")) c.Kind = CommandKind::SaveStack;
    else if (StartsWith(lower, "wavel")) c.Kind = CommandKind::Wavelet;
    else if (StartsWith(lower, "tool-mask")) c.Kind = CommandKind::ToolMask;
    else if (StartsWith(lower, "tool-contrast")) c.Kind = CommandKind::ToolContrast;
    else if (StartsWith(lower, "savew")) c.Kind = CommandKind::SaveWavelet;
    else if (StartsWith(lower, "tool-histo")) c.Kind = CommandKind::ToolHistogram;
    else if (StartsWith(lower, "tool-rgbbal")) c.Kind = CommandKind::ToolRgbBalance;
    else if (StartsWith(lower, "tool-rgbali")) c.Kind = CommandKind::ToolRgbAlign;
    else continue;
    switch (c.Kind) {
      case CommandKind::Limit:
      case CommandKind::Stack:
        c.Frames = FramesOf(line);
        // For "Stack100-moon" this gives "moon".
        c.Name = AfterDash(line, 5);
        break;
      case CommandKind::ToolMask:
      case CommandKind::ToolHistogram:
      case CommandKind::ToolContrast:
        // Starting at 5 skips the dash at index 4 of "Tool-", so "Tool-MASK-dark" gives "dark".
        c.Name = AfterDash(line, 5);  // after "Tool-NAME-"
        break;
      case CommandKind::ToolRgbAlign:
      case CommandKind::ToolRgbBalance:
        break;
      default:
        // Everything after the first dash: "SaveStack-Stack_" gives "Stack_".
        c.Name = AfterDash(line);
        break;
    }
    commands.push_back(c);
  }
  return commands;
}

std::string MacroLine(CommandKind kind, const std::string& name, int frames) {
  switch (kind) {
    // Lines are built so that ParseMacro finds the same kind again; for example, Stack with "moon"
    // and 100 gives "Stack100-moon", which parses back to N 100 and name "moon".
    case CommandKind::Estimate: return "Estimate-" + name;
    case CommandKind::Align: return "Align-" + name;
    case CommandKind::Scanframes: return "Scanframes-" + name;
    case CommandKind::Limit: return "Limit" + std::to_string(frames) + "-" + name;
    case CommandKind::Stack: return "Stack" + std::to_string(frames) + "-" + name;
    case CommandKind::SaveStack: return "SaveStack-" + name;
    case CommandKind::Wavelet: return "Wavelet-" + name;
    case CommandKind::SaveWavelet: return "SaveWavelet-" + name;
    case CommandKind::ToolRgbAlign: return "Tool-RGBALIGN";
    case CommandKind::ToolRgbBalance: return "Tool-RGBBALANCE";
    case CommandKind::ToolMask: return "Tool-MASK-" + name;
    case CommandKind::ToolHistogram: return "Tool-HISTOGRAM-" + name;
    case CommandKind::ToolContrast: return "Tool-CONTRAST-" + name;
  }
  // Reached only for a value outside the enumerators.
  return "";
}

std::string SettingsPrefixOf(CommandKind kind) {
  switch (kind) {
    case CommandKind::Estimate: return "Estimate-";
    case CommandKind::Align: return "Align-";
    // Scanframes shares the "align-" prefix with Align files, although the Align prefix is written
    // "Align-". The case difference does not matter, because files are found without regard to
    // case.
    case CommandKind::Scanframes: return "align-";
    case CommandKind::Limit: return "limit-";
    case CommandKind::Stack: return "stack-";
    case CommandKind::Wavelet: return "Wavelet-";
    case CommandKind::ToolMask: return "mask-";
    case CommandKind::ToolHistogram: return "histo-";
    case CommandKind::ToolContrast: return "contrast-";
    default: return "";
  }
}

std::string SettingsFileOf(const MacroCommand& c) {
  const std::string prefix = SettingsPrefixOf(c.Kind);
  // For example, a Stack command named "moon" gives "stack-moon.ini". SaveStack, SaveWavelet and
  // the two RGB tools have no prefix, so they have no file.
  return prefix.empty() ? "" : prefix + c.Name + ".ini";
}

std::string SettingsGroupOf(const MacroCommand& c) {
  switch (c.Kind) {
    case CommandKind::Estimate: return "EstimateStorage";
    case CommandKind::Align:
    // Align and Scanframes restore into the same group.
    case CommandKind::Scanframes: return "AlignStorage";
    case CommandKind::Limit: return "LimitStorage";
    case CommandKind::Stack: return "StackStorage";
    case CommandKind::Wavelet: return "WAVELETSTORAGE";
    case CommandKind::ToolMask: return "maskstorage";
    case CommandKind::ToolHistogram: return "HistoStorage";
    case CommandKind::ToolContrast: return "contraststorage";
    default: return "";
  }
}

bool ReadNamedMacro(const std::string& appDir, const std::string& name, std::string& text) {
  // A file not found, in any case, and a failed read both give false.
  const std::string path = FindFileNoCase(appDir, "macro-" + name + ".ini");
  return !path.empty() && platform::ReadWholeFile(path, text);
}

void SaveNamedMacro(const std::string& appDir, const std::string& name, const std::string& text) {
  // Rejects empty names, path separators and the dot names, so the file is always written directly
  // in appDir. The saved text gets a trailing newline.
  if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." || name == "..")
    throw Error("Give the macro a name to save it under");
  platform::WriteFileAtomically((std::filesystem::path(appDir) / ("macro-" + name + ".ini")).string(), text + "\n");
}

}  // namespace lumivane::batch

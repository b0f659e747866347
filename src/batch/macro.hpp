// Macros: the text commands of a batch run, one a line, each recognised by its first
// characters without regard to case ("Estimate-NAME", "Align-NAME", "Scanframes-NAME",
// "LimitN-NAME", "StackN-NAME", "SaveStack-PREFIX", "Wavelet-NAME", "SaveWavelet-PREFIX",
// "Tool-RGBALIGN", "Tool-RGBBALANCE", "Tool-MASK-NAME", "Tool-HISTOGRAM-NAME",
// "Tool-CONTRAST-NAME"); any other line is ignored.
#pragma once
#include <string>
#include <vector>

namespace lumivane::batch {

enum class CommandKind {
  Estimate, Align, Scanframes, Limit, Stack, SaveStack, Wavelet, SaveWavelet,
  ToolRgbAlign, ToolRgbBalance, ToolMask, ToolHistogram, ToolContrast,
};

struct MacroCommand {
  CommandKind Kind = CommandKind::Estimate;
  std::string Line;  // as written
  std::string Name;  // the settings file's name, or the save prefix
  int Frames = 0;    // N of Limit and Stack lines
};

// The commands of a macro text in order; lines matching no command are left out. Throws
// Error("'N' is not a valid integer value") for a Limit or Stack line whose N is no integer.
std::vector<MacroCommand> ParseMacro(const std::string& text);

// The line a command is written as (what the window's ">>" items append): e.g.
// "Estimate-" + name, "Stack" + frames + "-" + name, "Tool-MASK-" + name, "Tool-RGBALIGN".
std::string MacroLine(CommandKind kind, const std::string& name, int frames = 0);

// The start of the names of a command's settings files ("Estimate-", "mask-", ...; "" when the
// command has none).
std::string SettingsPrefixOf(CommandKind kind);
// The settings file a command loads before the first recording ("" when it loads none):
// e.g. "Estimate-" + name + ".ini", found without regard to case.
std::string SettingsFileOf(const MacroCommand& c);
// The settings group the command's file belongs to ("" for none).
std::string SettingsGroupOf(const MacroCommand& c);

// The text of macro `name` of the working folder ("macro-" + name + ".ini", found without
// regard to case); false when there is none.
bool ReadNamedMacro(const std::string& appDir, const std::string& name, std::string& text);
// Keeps `text` as macro `name` of the working folder (through a temporary file); throws Error
// for a name that is no plain file name or a file that cannot be written.
void SaveNamedMacro(const std::string& appDir, const std::string& name, const std::string& text);

}  // namespace lumivane::batch

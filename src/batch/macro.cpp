#include "batch/macro.hpp"

#include <sstream>

#include "platform/error.hpp"
#include "session/text_format.hpp"

namespace lumivane::batch {

namespace {

bool StartsWith(const std::string& lower, const char* prefix) { return lower.rfind(prefix, 0) == 0; }

// The text after the first "-" (the whole rest when there is none).
std::string AfterDash(const std::string& line, size_t from = 0) {
  const size_t dash = line.find('-', from);
  return dash == std::string::npos ? std::string() : line.substr(dash + 1);
}

// N of "LimitN-name" and "StackN-name": from the sixth character up to the first "-".
int FramesOf(const std::string& line) {
  const size_t dash = line.find('-', 5);
  const std::string text = line.size() > 5 ? line.substr(5, dash == std::string::npos ? std::string::npos : dash - 5) : "";
  const auto n = ParseInteger(text);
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
        c.Name = AfterDash(line, 5);
        break;
      case CommandKind::ToolMask:
      case CommandKind::ToolHistogram:
      case CommandKind::ToolContrast:
        c.Name = AfterDash(line, 5);  // after "Tool-NAME-"
        break;
      case CommandKind::ToolRgbAlign:
      case CommandKind::ToolRgbBalance:
        break;
      default:
        c.Name = AfterDash(line);
        break;
    }
    commands.push_back(c);
  }
  return commands;
}

std::string SettingsFileOf(const MacroCommand& c) {
  switch (c.Kind) {
    case CommandKind::Estimate: return "Estimate-" + c.Name + ".ini";
    case CommandKind::Align: return "Align-" + c.Name + ".ini";
    case CommandKind::Scanframes: return "align-" + c.Name + ".ini";
    case CommandKind::Limit: return "limit-" + c.Name + ".ini";
    case CommandKind::Stack: return "stack-" + c.Name + ".ini";
    case CommandKind::Wavelet: return "Wavelet-" + c.Name + ".ini";
    case CommandKind::ToolMask: return "mask-" + c.Name + ".ini";
    case CommandKind::ToolHistogram: return "histo-" + c.Name + ".ini";
    case CommandKind::ToolContrast: return "contrast-" + c.Name + ".ini";
    default: return "";
  }
}

std::string SettingsGroupOf(const MacroCommand& c) {
  switch (c.Kind) {
    case CommandKind::Estimate: return "EstimateStorage";
    case CommandKind::Align:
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

}  // namespace lumivane::batch

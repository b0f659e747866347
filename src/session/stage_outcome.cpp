#include "session/stage_outcome.hpp"

#include <filesystem>

namespace lumivane {

std::string SkippedFrameText(const SkippedFrame& f) {
  const std::string name = std::filesystem::path(f.File).filename().string();
  return "Frame " + std::to_string(f.Frame + 1) + (name.empty() ? "" : " (" + name + ")") + ": " + f.Reason;
}

std::string SkippedFramesMessage(const std::vector<SkippedFrame>& skipped, const std::string& stage, size_t lines) {
  const size_t n = skipped.size();
  std::string text = std::to_string(n) + (n == 1 ? " frame" : " frames") + " could not be read and " +
                     (n == 1 ? "was" : "were") + " left out of " + stage + ":";
  for (size_t i = 0; i < n && i < lines; ++i) text += "\n" + SkippedFrameText(skipped[i]);
  if (n > lines) text += "\n... and " + std::to_string(n - lines) + " more";
  return text;
}

}  // namespace lumivane

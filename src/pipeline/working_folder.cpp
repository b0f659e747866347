/*
 * Creates the working folder and copies in each shipped file whose name it lacks in any letter
 * case.
 */
#include "pipeline/working_folder.hpp"

#include <filesystem>

#include "session/settings_groups.hpp"

namespace lumivane::pipeline {

namespace fs = std::filesystem;

int MakeWorkingFolder(const std::string& folder, const std::string& shipped) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return 0;
  int copied = 0;
  // The folder is made first, so a missing shipped folder still leaves it made, with 0 copies.
  if (shipped.empty() || !fs::is_directory(shipped, ec)) return 0;
  for (const fs::directory_entry& e : fs::directory_iterator(shipped, ec)) {
    if (!e.is_regular_file(ec)) continue;
    const std::string name = e.path().filename().string();
    // A name already present in any case is skipped, keeping the user's copy.
    if (!FindFileNoCase(folder, name).empty()) continue;
    if (fs::copy_file(e.path(), fs::path(folder) / name, fs::copy_options::skip_existing, ec)) ++copied;
  }
  return copied;
}

}  // namespace lumivane::pipeline

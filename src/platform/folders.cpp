/*
 * Resolves the per-user configuration and cache folders from XDG variables, HOME or the temporary
 * folder, and finds files shipped beside the program or in its share folder.
 */
#include "platform/folders.hpp"

#include <cstdlib>
#include <filesystem>

namespace lumivane::platform {

namespace fs = std::filesystem;

namespace {

// An XDG variable counts only when it holds an absolute path.
fs::path BaseFolder(const char* variable, const char* homeRelative) {
  // An empty or relative XDG value is ignored, falling back to HOME.
  if (const char* v = std::getenv(variable); v && *v && fs::path(v).is_absolute()) return v;
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / homeRelative;
  return fs::temp_directory_path();
}

}  // namespace

std::string ConfigFolder() { return (BaseFolder("XDG_CONFIG_HOME", ".config") / "lumivane").string(); }

std::string CacheFolder() {
  fs::path dir = BaseFolder("XDG_CACHE_HOME", ".cache") / "lumivane";
  std::error_code ec;
  fs::create_directories(dir, ec);
  // When the cache folder cannot be made, scratch files go to the system temporary folder itself.
  if (ec || !fs::is_directory(dir)) dir = fs::temp_directory_path();
  return dir.string();
}

std::string ShippedPath(const std::string& name) {
  std::error_code ec;
  // The running program's path comes from /proc/self/exe; without it nothing shipped is found.
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  for (const fs::path& p : {program.parent_path() / name, program.parent_path() / ".." / "share" / "lumivane" / name})
    if (fs::exists(p, ec)) return p.lexically_normal().string();
  return "";
}

std::string ShippedPresetsFolder() {
  const std::string folder = ShippedPath("presets");
  std::error_code ec;
  return !folder.empty() && fs::is_directory(folder, ec) ? folder : "";
}

}  // namespace lumivane::platform

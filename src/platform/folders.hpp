// Where a user's files live: settings in the configuration folder, scratch files in the
// cache folder (XDG base directories, with their documented fallbacks).
#pragma once
#include <string>

namespace lumivane::platform {

// $XDG_CONFIG_HOME/lumivane, else ~/.config/lumivane. Not created.
std::string ConfigFolder();
// $XDG_CACHE_HOME/lumivane, else ~/.cache/lumivane, else the system's temporary folder.
// Created when missing.
std::string CacheFolder();
// A file or folder that ships with the program: `name` beside the running program (the build
// tree), else in "../share/lumivane" from it (installed); "" when neither exists.
std::string ShippedPath(const std::string& name);
// The presets that ship with the program (ShippedPath "presets").
std::string ShippedPresetsFolder();

}  // namespace lumivane::platform

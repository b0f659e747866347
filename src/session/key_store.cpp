/*
 * Keeps the program's settings in one file in the user's config folder. It merges that file with
 * the keys the session already holds, fills in missing defaults, and maps a stored file type to a
 * file-dialog filter index. Every key lives in the one section. LoadKeyStore replaces the
 * session's store with the merged result and points it at the config path, so a later SaveKeyStore
 * writes there.
 */
#include "session/key_store.hpp"

#include "platform/folders.hpp"

#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

#include "session/ini_file.hpp"
#include "session/session.hpp"
#include "session/text_format.hpp"

namespace fs = std::filesystem;

namespace lumivane {

namespace {
const char* const kSection = "Files";

struct TypeMap {
  const char* key;
  std::vector<std::pair<const char*, int>> types;
};

const std::vector<TypeMap>& TypeMaps() {
  static const std::vector<TypeMap> maps = {
      {"Lasttype", {{"AVI", 1}, {"MPG", 1}, {"MPEG", 1}, {"BMP", 2}, {"FIT", 3}, {"JPG", 4}, {"TIF", 5}, {"PNG", 6}, {"SER", 7}}},
      {"Laststacksavetype", {{"BMP", 1}, {"JPG", 2}, {"FIT", 4}, {"TIF", 6}, {"PNG", 7}}},
      {"Lastwaveletsavetype", {{"BMP", 1}, {"JPG", 2}, {"FIT", 3}, {"TIF", 4}, {"PNG", 5}}},
      {"LastDarkFlattype", {{"BMP", 1}, {"FTL", 2}, {"FIT", 3}, {"PNG", 4}}},
      {"LastReferencetype", {{"BMP", 1}, {"PNG", 2}, {"JPG", 3}}},
      {"LastResizetype", {{"BMP", 1}, {"JPG", 2}, {"PNG", 3}}},
  };
  return maps;
}
}  // namespace

std::string KeyStorePath() { return (fs::path(platform::ConfigFolder()) / "lumivane.ini").string(); }

void LoadKeyStore(Session& s, bool writeDefaults) {
  const std::string path = KeyStorePath();
  IniFile loaded(path);
  // A missing file leaves the store empty; the return value is not needed.
  loaded.Load();
  // Keys the session already set (an open recording) win over the file's.
  for (const auto& key : s.KeyStore.Keys(kSection)) loaded.Set(kSection, key, *s.KeyStore.Get(kSection, key));
  s.KeyStore = loaded;
  s.KeyStore.SetPath(path);
  if (!writeDefaults) return;
  bool changed = false;
  auto def = [&](const char* key, const std::string& value) {
    if (!s.KeyStore.Get(kSection, key)) {
      s.KeyStore.Set(kSection, key, value);
      changed = true;
    }
  };
  def("Dir", s.AppDir);
  def("Lasttype", "AVI");
  def("Laststacksavetype", "BMP");
  def("Lastwaveletsavetype", "BMP");
  def("LastDarkFlattype", "BMP");
  def("LastReferencetype", "BMP");
  def("LastResizetype", "BMP");
  def("SaveDir", s.AppDir);
  // The file is written only when a default was added, so a file that already has every key is not
  // rewritten.
  if (changed) {
    std::error_code ec;
    // Directory errors go into ec instead of throwing; Save then throws if the file cannot be
    // written.
    fs::create_directories(fs::path(path).parent_path(), ec);
    s.KeyStore.Save();
  }
}

void SaveKeyStore(const Session& s) {
  std::error_code ec;
  fs::create_directories(fs::path(s.KeyStore.Path()).parent_path(), ec);
  s.KeyStore.Save();
}

int FilterIndexOfType(const std::string& key, const std::string& type) {
  // Both mask keys give 1 for BMP and 2 for any other type.
  if (EqualsNoCase(key, "LastSaveMask") || EqualsNoCase(key, "LastloadMask")) return EqualsNoCase(type, "BMP") ? 1 : 2;
  for (const auto& m : TypeMaps())
    if (EqualsNoCase(m.key, key))
      for (const auto& [t, index] : m.types)
        if (EqualsNoCase(t, type)) return index;
  // 0 means the key or the type is in no table: Lasttype with MPG gives 1, and Lasttype with GIF
  // gives 0.
  return 0;
}

int FilterIndexOfKey(const IniFile& keys, const std::string& key) {
  auto v = keys.Get(kSection, key);
  return v ? FilterIndexOfType(key, *v) : 0;
}

}  // namespace lumivane

/*
 * Parses, queries and writes settings text, held as ordered sections of ordered key/value pairs.
 * Each list has a hash index beside it from the lower-cased name to its position in the vector.
 * Load and Parse rebuild everything from scratch. SectionFor and Section::Set append new names at
 * the end and pop them again if the index insert throws, so the vector and its index stay in step.
 * Remove is the only call that shifts positions, and it renumbers the index after erasing.
 */
#include "session/ini_file.hpp"

#include <sstream>

#include "platform/atomic_file.hpp"
#include "platform/regular_file.hpp"
#include "session/text_format.hpp"

namespace lumivane {

bool IniFile::Load() {
  Clear();
  std::string text;
  if (!platform::ReadWholeFile(path_, text)) return false;
  Parse(text);
  return true;
}

void IniFile::Parse(const std::string& text) {
  Clear();
  std::istringstream in(text);
  std::string raw;
  // The section of the header read last (sections are added only where it is set, so it
  // stays valid); the unnamed one is added at its first key.
  Section* current = nullptr;
  bool first = true;
  while (std::getline(in, raw)) {
    std::string_view line = Trim(raw);
    // Only the first line can carry the byte order mark.
    if (first) {  // a UTF-8 byte order mark
      first = false;
      if (line.size() >= 3 && line.substr(0, 3) == "\xEF\xBB\xBF") line = Trim(line.substr(3));
    }
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      auto close = line.find(']');
      // A header without ']' is skipped, and the section read before it stays current, so the keys
      // that follow go there.
      if (close == std::string_view::npos) continue;
      // The name is the text between '[' and the first ']'; anything after the ']' is dropped.
      current = &SectionFor(std::string(Trim(line.substr(1, close - 1))));
      continue;
    }
    auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    // Keys before any header go to the unnamed section.
    if (!current) current = &SectionFor("");
    // Only the first '=' splits the line, so a value may contain '='; a key repeated in one
    // section overwrites the earlier value.
    current->Set(std::string(Trim(line.substr(0, eq))), std::string(Trim(line.substr(eq + 1))));
  }
}

std::string IniFile::Text() const {
  std::string out;
  // Keys outside any section come first, without a header.
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& s : sections_) {
      if (s.name.empty() != (pass == 0)) continue;
      if (!s.name.empty()) out += "[" + s.name + "]\n";
      for (const auto& p : s.pairs) out += p.key + "=" + p.value + "\n";
      // Every section, the unnamed one included, ends with a blank line.
      out += "\n";
    }
  return out;
}

void IniFile::Save() const { platform::WriteFileAtomically(path_, Text()); }

IniFile::Section* IniFile::FindSection(const std::string& name) {
  auto it = sectionIndex_.find(ToLower(name));
  // A pointer into sections_ stays valid only until the next append, which may reallocate the
  // vector.
  return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

const IniFile::Section* IniFile::FindSection(const std::string& name) const {
  auto it = sectionIndex_.find(ToLower(name));
  return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

IniFile::Section& IniFile::SectionFor(const std::string& name) {
  std::string lower = ToLower(name);
  if (auto it = sectionIndex_.find(lower); it != sectionIndex_.end()) return sections_[it->second];
  sections_.push_back({name, {}, {}});
  try {
    // The index stores size() - 1, the position of the section just pushed.
    sectionIndex_.emplace(std::move(lower), sections_.size() - 1);
  } catch (...) {
    sections_.pop_back();
    throw;
  }
  return sections_.back();
}

const IniFile::Pair* IniFile::Section::Find(const std::string& key) const {
  auto it = keyIndex.find(ToLower(key));
  return it == keyIndex.end() ? nullptr : &pairs[it->second];
}

std::optional<std::string> IniFile::Get(const std::string& section, const std::string& key) const {
  if (const Section* s = FindSection(section))
    if (const Pair* p = s->Find(key)) return p->value;
  return std::nullopt;
}

std::string IniFile::Get(const std::string& section, const std::string& key, const std::string& fallback) const {
  auto v = Get(section, key);
  // A stored empty value is returned as it is, not replaced by the fallback.
  return v ? *v : fallback;
}

void IniFile::Set(const std::string& section, const std::string& key, const std::string& value) {
  SectionFor(section).Set(key, value);
}

void IniFile::Section::Set(const std::string& key, const std::string& value) {
  std::string lower = ToLower(key);
  if (auto it = keyIndex.find(lower); it != keyIndex.end()) {
    pairs[it->second].value = value;  // the first spelling of the key stays
    return;
  }
  pairs.push_back({key, value});
  try {
    keyIndex.emplace(std::move(lower), pairs.size() - 1);
  } catch (...) {
    pairs.pop_back();
    throw;
  }
}

bool IniFile::Remove(const std::string& section, const std::string& key) {
  Section* s = FindSection(section);
  if (!s) return false;
  auto it = s->keyIndex.find(ToLower(key));
  if (it == s->keyIndex.end()) return false;
  // The position is copied before erase, because erasing the entry invalidates the iterator.
  const std::size_t at = it->second;
  s->keyIndex.erase(it);
  s->pairs.erase(s->pairs.begin() + static_cast<std::ptrdiff_t>(at));
  // Erasing shifts the later pairs down by one, so index entries above the removed position drop
  // by one: removing position 2 of 5 turns 3 and 4 into 2 and 3.
  for (auto& [lower, position] : s->keyIndex)
    if (position > at) --position;
  return true;
}

bool IniFile::HasSection(const std::string& section) const { return FindSection(section) != nullptr; }

std::vector<std::string> IniFile::Sections() const {
  std::vector<std::string> out;
  for (const auto& s : sections_) out.push_back(s.name);
  return out;
}

std::vector<std::string> IniFile::Keys(const std::string& section) const {
  std::vector<std::string> out;
  if (const Section* s = FindSection(section))
    for (const auto& p : s->pairs) out.push_back(p.key);
  return out;
}

}  // namespace lumivane

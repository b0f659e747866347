// A small DNG as a camera would write it: one uncompressed 16-bit CFA strip with the
// pattern, the white level and the colour matrix of linear sRGB, for the camera RAW tests.
#pragma once
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace lumivane::test {

// `samples` row by row (w x h); `pattern` the top-left 2 x 2 cell, for example "RGGB".
inline void WriteDng(const std::string& path, int w, int h, const std::vector<std::uint16_t>& samples, const char* pattern,
                     int whiteLevel) {
  struct Entry {
    std::uint16_t Tag, Type;
    std::uint32_t Count;
    std::vector<std::uint8_t> Bytes;
  };
  auto le = [](std::vector<std::uint8_t>& out, std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  std::vector<Entry> entries;
  auto shorts = [&](std::uint16_t tag, std::vector<std::uint32_t> v) {
    Entry e{tag, 3, static_cast<std::uint32_t>(v.size()), {}};
    for (auto x : v) le(e.Bytes, x, 2);
    entries.push_back(e);
  };
  auto longs = [&](std::uint16_t tag, std::vector<std::uint32_t> v) {
    Entry e{tag, 4, static_cast<std::uint32_t>(v.size()), {}};
    for (auto x : v) le(e.Bytes, x, 4);
    entries.push_back(e);
  };
  auto bytes = [&](std::uint16_t tag, std::vector<std::uint8_t> v) {
    entries.push_back({tag, 1, static_cast<std::uint32_t>(v.size()), v});
  };
  auto ascii = [&](std::uint16_t tag, const std::string& s) {
    std::vector<std::uint8_t> v(s.begin(), s.end());
    v.push_back(0);
    entries.push_back({tag, 2, static_cast<std::uint32_t>(v.size()), v});
  };
  auto rationals = [&](std::uint16_t tag, std::uint16_t type, std::vector<std::int32_t> v) {  // pairs
    Entry e{tag, type, static_cast<std::uint32_t>(v.size() / 2), {}};
    for (auto x : v) le(e.Bytes, static_cast<std::uint32_t>(x), 4);
    entries.push_back(e);
  };
  std::vector<std::uint8_t> cfa;
  for (int i = 0; i < 4; ++i) cfa.push_back(pattern[i] == 'R' ? 0 : pattern[i] == 'G' ? 1 : 2);
  const std::uint32_t stripBytes = static_cast<std::uint32_t>(w) * h * 2;
  longs(254, {0});
  longs(256, {static_cast<std::uint32_t>(w)});
  longs(257, {static_cast<std::uint32_t>(h)});
  shorts(258, {16});
  shorts(259, {1});
  shorts(262, {32803});
  ascii(271, "Lumivane");
  ascii(272, "Test sensor");
  longs(273, {0});  // the strip's offset, filled in below
  shorts(274, {1});
  shorts(277, {1});
  longs(278, {static_cast<std::uint32_t>(h)});
  longs(279, {stripBytes});
  shorts(284, {1});
  shorts(33421, {2, 2});
  bytes(33422, cfa);
  bytes(50706, {1, 4, 0, 0});
  ascii(50708, "Lumivane Test sensor");
  longs(50717, {static_cast<std::uint32_t>(whiteLevel)});
  // XYZ to linear sRGB (D65): the sensor's colours are sRGB's, so a developed grey stays grey.
  rationals(50721, 10, {32406, 10000, -15372, 10000, -4986, 10000, -9689, 10000, 18758, 10000, 415, 10000,
                        557, 10000, -2040, 10000, 10570, 10000});
  rationals(50728, 5, {1, 1, 1, 1, 1, 1});
  shorts(50778, {21});
  // Layout: header, IFD, the values that do not fit in four bytes, the strip.
  const std::uint32_t ifdSize = 2 + 12 * static_cast<std::uint32_t>(entries.size()) + 4;
  std::uint32_t extra = 8 + ifdSize;
  std::vector<std::uint32_t> at(entries.size());
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].Bytes.size() > 4) {
      at[i] = extra;
      extra += static_cast<std::uint32_t>((entries[i].Bytes.size() + 1) & ~size_t{1});
    }
  const std::uint32_t stripAt = extra;
  for (auto& e : entries)
    if (e.Tag == 273) e.Bytes.clear(), le(e.Bytes, stripAt, 4);
  std::vector<std::uint8_t> out = {'I', 'I', 42, 0};
  le(out, 8, 4);
  le(out, entries.size(), 2);
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    le(out, e.Tag, 2);
    le(out, e.Type, 2);
    le(out, e.Count, 4);
    if (e.Bytes.size() > 4) {
      le(out, at[i], 4);
    } else {
      std::vector<std::uint8_t> v = e.Bytes;
      v.resize(4, 0);
      out.insert(out.end(), v.begin(), v.end());
    }
  }
  le(out, 0, 4);
  for (const Entry& e : entries)
    if (e.Bytes.size() > 4) {
      out.insert(out.end(), e.Bytes.begin(), e.Bytes.end());
      if (e.Bytes.size() % 2) out.push_back(0);
    }
  for (std::uint16_t v : samples) le(out, v, 2);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

}  // namespace lumivane::test

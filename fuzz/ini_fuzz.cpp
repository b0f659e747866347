// Settings files: parsed, every key looked up, the text written and parsed again, and a few
// edits made; the text written from what was read must hold as many keys.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.hpp"
#include "platform/error.hpp"
#include "session/ini_file.hpp"

using namespace lumivane;
using lumivane::fuzz::Expect;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    IniFile ini;
    ini.Parse(text);
    std::size_t keys = 0;
    for (const std::string& section : ini.Sections()) {
      Expect(ini.HasSection(section), "a listed section is found");
      for (const std::string& key : ini.Keys(section)) {
        Expect(ini.Get(section, key).has_value(), "a listed key has a value");
        ++keys;
      }
    }
    // Written and read again, the same keys come back. Not checked when the written text
    // starts with the bytes of a UTF-8 byte order mark (a key outside any section that
    // begins with them): reading takes that mark off the first line.
    const std::string written = ini.Text();
    if (written.compare(0, 3, "\xEF\xBB\xBF") != 0) {
      IniFile again;
      again.Parse(written);
      std::size_t keysAgain = 0;
      for (const std::string& section : again.Sections()) keysAgain += again.Keys(section).size();
      Expect(keysAgain == keys, "the written text holds as many keys as were read");
    }

    ini.Set("Fuzz", "Key", "value");
    Expect(ini.Get("fuzz", "KEY", "") == "value", "keys are matched without regard to case");
    Expect(ini.Remove("FUZZ", "key"), "a key set can be removed");
  } catch (const Error& e) {
    fuzz::Refused(e);
  }
  return 0;
}

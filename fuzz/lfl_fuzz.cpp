// Frame list files: every name read is a path without line ends, and a list that reads names
// at least one.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.hpp"
#include "input/frame_list_file.hpp"
#include "platform/error.hpp"

using namespace lumivane;
using lumivane::fuzz::Expect;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzz::WriteScratch(data, size, ".lfl");
  try {
    const auto names = input::ReadFrameListFile(path);
    Expect(!names.empty(), "a list that reads names a frame");
    for (const std::string& n : names)
      Expect(!n.empty() && n.find('\n') == std::string::npos && n.find('\0') == std::string::npos,
             "a name is one line of text");
  } catch (const Error& e) {
    fuzz::Refused(e);
  }
  return 0;
}

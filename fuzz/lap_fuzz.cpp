// Alignment point files: read for a 640 x 480 frame with the full point table, and for a
// 3 x 2 frame taking at most 2 points.
#include <cstddef>
#include <cstdint>

#include "align/lap_file.hpp"
#include "fuzz_support.hpp"
#include "platform/error.hpp"

using namespace lumivane;
using lumivane::fuzz::Expect;

namespace {

void Check(const align::LapContents& c, int width, int height, int limit) {
  Expect(static_cast<int>(c.Points.size()) <= limit, "at most `limit` points are taken");
  Expect(c.Frame >= 0, "the reference frame is not negative");
  for (const AlignPoint& p : c.Points)
    Expect(p.X >= 0 && p.X < static_cast<float>(width) && p.Y >= 0 && p.Y <= static_cast<float>(height),
           "points lie inside the frame");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzz::WriteScratch(data, size, ".LAP");
  try {
    Check(align::ReadLap(path, 640, 480), 640, 480, kMaxAlignPoints);
    Check(align::ReadLap(path, 3, 2, 2), 3, 2, 2);
  } catch (const Error& e) {
    fuzz::Refused(e);
  }
  return 0;
}

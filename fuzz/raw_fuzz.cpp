// Camera RAW stills through LibRaw: the sensor's mosaic and the developed picture.
#include <cstddef>
#include <cstdint>

#include "codecs/camera_raw.hpp"
#include "fuzz_support.hpp"
#include "platform/error.hpp"

using namespace lumivane;
using lumivane::fuzz::Expect;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzz::WriteScratch(data, size, ".dng");
  try {
    // The mosaic and the developed picture are read in separate try blocks, so a refused mosaic
    // still lets the picture be tried on the same input.
    const codecs::CameraRawMosaic m = codecs::ReadCameraRawMosaic(path);
    Expect(m.Samples.Width() >= 1 && m.Samples.Height() >= 1, "RAW mosaic is not empty");
    Expect(m.Pattern >= 0 && m.Pattern <= 3 && m.Bits >= 1 && m.Bits <= 16, "RAW pattern and depth are in range");
  } catch (const Error& e) {
    fuzz::Refused(e);
  }
  try {
    const codecs::CameraRawPicture p = codecs::ReadCameraRawPicture(path);
    // The developed picture and its samples must match in both width and height, or the run
    // aborts.
    Expect(p.Samples.Width() == p.Picture.Width() && p.Samples.Height() == p.Picture.Height(),
           "RAW picture and samples are one size");
  } catch (const Error& e) {
    fuzz::Refused(e);
  }
  return 0;
}

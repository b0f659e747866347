// TIFF files: read with the full 16-bit scale, and a 16-bit grey file once more with a small
// scale (the other division of the picture's levels).
#include <cstddef>
#include <cstdint>

#include "codecs/tiff_codec.hpp"
#include "fuzz_support.hpp"
#include "platform/error.hpp"

using namespace lumivane;
using lumivane::fuzz::Expect;

namespace {

void Check(const codecs::TiffImage& image) {
  const int w = image.Picture.Width(), h = image.Picture.Height();
  Expect(w >= 1 && h >= 1, "TIFF picture is not empty");
  Expect(image.Pixels16.Width() == w && image.Pixels16.Height() == h, "TIFF 16-bit image is W x H");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzz::WriteScratch(data, size, ".tif");
  try {
    codecs::TiffImage image;
    std::uint16_t scaleMax = 0;
    codecs::ReadTIFF(image, path, scaleMax);
    Check(image);
    if (image.BitsPerPixel == 16) {
      codecs::TiffImage again;
      std::uint16_t small = 1;
      codecs::ReadTIFF(again, path, small);
      Check(again);
    }
  } catch (const Error& e) {
    fuzz::Refused(e);
  }
  return 0;
}

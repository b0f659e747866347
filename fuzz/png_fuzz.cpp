// PNG files.
#include <cstddef>
#include <cstdint>

#include "codecs/png_codec.hpp"
#include "fuzz_support.hpp"
#include "platform/error.hpp"

using namespace lumivane;
using lumivane::fuzz::Expect;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzz::WriteScratch(data, size, ".png");
  try {
    const codecs::PngImage image = codecs::ReadPNG(path);
    const int w = image.Picture.Width(), h = image.Picture.Height();
    Expect(w >= 1 && h >= 1, "PNG picture is not empty");
    // The samples are compared with the picture size only when SixteenBit is set; for other images
    // their size is not checked.
    if (image.SixteenBit)
      Expect(image.Samples.Width() == w && image.Samples.Height() == h, "16-bit PNG samples are W x H");
  } catch (const Error& e) {
    // A refusal with an Error is an expected outcome; any other exception is not caught here.
    fuzz::Refused(e);
  }
  return 0;
}

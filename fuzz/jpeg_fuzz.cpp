// JPEG files through libjpeg-turbo.
#include <cstddef>
#include <cstdint>

#include "codecs/jpeg_reader.hpp"
#include "fuzz_support.hpp"
#include "platform/error.hpp"

using namespace lumivane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzz::WriteScratch(data, size, ".jpg");
  try {
    // Any Error thrown while decoding counts as a refusal; a picture that is returned must be at
    // least 1 x 1, or the run aborts.
    const Bitmap24 picture = codecs::ReadJPEG(path);
    fuzz::Expect(picture.Width() >= 1 && picture.Height() >= 1, "JPEG picture is not empty");
  } catch (const Error& e) {
    fuzz::Refused(e);
  }
  return 0;
}

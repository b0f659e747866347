// Video files through the video reader (FFmpeg demuxing and decoding, our index handling and
// the stored-sample unpacking): the input is opened as an .avi file in both reading modes,
// and at most three frames are read in each (first, second, last addressable), so one input
// stays fast whatever its header announces.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.hpp"
#include "input/video_reader.hpp"
#include "platform/error.hpp"

using namespace lumivane;
using lumivane::fuzz::Expect;

namespace {

void ReadSome(const std::string& path, input::VideoMode mode) {
  input::VideoReader reader;
  try {
    reader.Open(path, mode);
  } catch (const Error& e) {
    fuzz::Refused(e);
    return;
  }
  const input::VideoStreamInfo& info = reader.Info();
  Expect(info.Width >= 1 && info.Height >= 1, "an opened stream has a frame size");
  Expect(info.LastFrame >= 0 && info.LastFrame < 50000, "the last addressable frame is 0 .. 49999");
  Bitmap24 picture;
  Image16 deep;
  const int frames[3] = {0, 1, info.LastFrame};
  for (int i = 0; i < 3; ++i) {
    const int k = frames[i];
    if (k > info.LastFrame || (i == 2 && k <= 1)) continue;
    try {
      reader.ReadFrame(k, picture, info.HiVideo ? &deep : nullptr);
      Expect(picture.Width() >= 1 && picture.Height() >= 1, "a frame read is not empty");
    } catch (const Error& e) {
      fuzz::Refused(e);
    }
  }
  try {
    reader.ReadFrame(info.LastFrame + 1, picture, nullptr);
    Expect(false, "a frame past the last one is refused");
  } catch (const Error&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzz::WriteScratch(data, size, ".avi");
  ReadSome(path, input::VideoMode::Stream);
  ReadSome(path, input::VideoMode::Indexed);
  return 0;
}

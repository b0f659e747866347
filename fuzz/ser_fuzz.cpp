// SER recordings: the header checks, then the first, second and last frame opened (a few
// reads, so one input stays fast whatever frame count it announces), with both views, and
// the first frame's view and grey picture alone.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz_support.hpp"
#include "input/ser_reader.hpp"
#include "platform/error.hpp"

using namespace lumivane;
using lumivane::fuzz::Expect;

namespace {

void CheckFrame(const input::SerHeader& h, const FloatPlane& raw, const input::SerFrameStats& s) {
  Expect(raw.Width() == h.Width && raw.Height() == h.Height, "SER frame plane is W x H");
  Expect(s.Min >= 0 && s.Min <= s.Max && s.Max < (1 << h.PixelDepth), "SER samples lie in 0 .. 2^depth - 1");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzz::WriteScratch(data, size, ".ser");
  try {
    const input::SerHeader parsed = input::ParseSerHeader(path);
    input::SerFile file;
    file.Open(path);
    const input::SerHeader& h = file.Header();
    Expect(h.FrameCount == parsed.FrameCount, "the header reads the same twice");
    Expect(h.FrameCount >= 1 && h.FrameCount <= input::kSerMaxFrames, "SER frame count in 1 .. kSerMaxFrames");
    Expect(h.FrameOffset(h.FrameCount) <= h.FileBytes, "the opened frames lie inside the file");
    Expect(h.FileBytes == size, "the header records the file size");

    FloatPlane raw;
    Bitmap24 view;
    CheckFrame(h, raw, file.ReadFrame(0, raw, view, false));
    Expect(view.Width() == h.Width && view.Height() == h.Height, "SER view is W x H");
    if (h.FrameCount > 1) CheckFrame(h, raw, file.ReadFrame(1, raw, view, true));
    // The view alone (and for grey files the grey picture alone), as alignment reads them:
    // the same as the view beside the samples.
    {
      Bitmap24 alone;
      const input::SerFrameStats s = file.ReadView(0, alone, false);
      const input::SerFrameStats t = file.ReadFrame(0, raw, view, false);
      Expect(s.Min == t.Min && s.Max == t.Max, "the view alone has the frame's range");
      Expect(alone.Bytes() == view.Bytes() && std::equal(view.Data(), view.Data() + view.Bytes(), alone.Data()),
             "the view alone is the view beside the samples");
      if (!h.Colour()) {
        Plane<std::uint8_t> grey;
        file.ReadGrey(0, grey, false);
        Expect(grey.Width() == h.Width && grey.Height() == h.Height, "the grey picture is W x H");
        for (int y = 0; y < h.Height; ++y)
          for (int x = 0; x < h.Width; ++x) Expect(grey(x, y) == view.Pixel(x, y)[1], "the grey picture is the view's");
      }
    }
    if (h.FrameCount > 2) {
      const input::SerFrameStats s = file.ReadFrame(h.FrameCount - 1, raw);
      CheckFrame(h, raw, s);
      input::SerViewBitmap(raw, input::SerViewRange(s.Max, h.PixelDepth, false), view);
    }
    (void)input::SerOpenWarnings(file);
    // Past the last frame opened: refused with an Error, never read.
    try {
      file.ReadFrame(h.FrameCount, raw);
      Expect(false, "a frame past the count is refused");
    } catch (const Error&) {
    }
  } catch (const Error& e) {
    fuzz::Refused(e);
  }
  return 0;
}

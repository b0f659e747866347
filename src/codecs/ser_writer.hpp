// Writing SER recordings: the 178-byte header, then the frames back to back (top row first,
// 8-bit samples as bytes, deeper samples as little-endian 16-bit words with the header's
// endian flag 0, as cameras write them), grey (ColorID 0) or three samples a pixel in the
// order blue, green, red (ColorID 101). The frame count is written into the header when the
// file is finished; the file appears under its name only then.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace lumivane::platform {
class AtomicWriter;
}

namespace lumivane::codecs {

struct SerLayout {
  int Width = 0, Height = 0;
  bool Colour = false;  // three samples a pixel (B G R), else one
  int Bits = 8;         // significant bits a sample, 8..16; above 8 a sample is a 16-bit word
  std::string Observer, Instrument, Telescope;  // header texts, cut to 40 characters
};

class SerWriter {
 public:
  // Starts the file (throws lumivane::Error for a bad layout or a file that cannot be made).
  SerWriter(const std::string& path, const SerLayout& layout);
  ~SerWriter();
  SerWriter(const SerWriter&) = delete;
  SerWriter& operator=(const SerWriter&) = delete;

  // One frame: Height rows of Width x (1 or 3) samples, bytes at 8 bits, words otherwise.
  void Add(const void* samples);
  // Writes the frame count and puts the file in place.
  void Finish();
  int Frames() const { return frames_; }
  std::uint64_t FrameBytes() const;

 private:
  SerLayout layout_;
  std::unique_ptr<platform::AtomicWriter> file_;
  int frames_ = 0;
};

}  // namespace lumivane::codecs

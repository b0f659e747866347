// Writing AVI videos through FFmpeg with the encoders users can play back: uncompressed
// 24-bit ("DIB "), uncompressed grey ("Y800"), lossless FFV1 and Motion JPEG. Every frame
// is a key frame at its position; the file is written beside its name and renamed into
// place when finished, so a failed or cancelled export never leaves half a video under it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lumivane::input {

// The four-character codes of the encoders offered, "DIB " first.
const std::vector<std::string>& VideoWriterCodes();

struct VideoLayout {
  int Width = 0, Height = 0;
  bool Colour = false;      // frames of B G R bytes, else one grey byte a pixel
  std::string Fourcc = "DIB ";
  int Quality = 7500;       // 0..10000: Motion JPEG's quality; the others are lossless
  int FrameRate = 25;       // frames per second, 1..1000
};

class VideoWriter {
 public:
  // Opens the encoder and the file; throws lumivane::Error with the design's texts ("Failed
  // to create AVI file", "Cannot make compressed stream. ", ...) and FFmpeg's reason.
  VideoWriter(const std::string& path, const VideoLayout& layout);
  ~VideoWriter();
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  // One frame, rows top to bottom, Width x (3 or 1) bytes a row.
  void Add(const std::uint8_t* samples);
  // Flushes the encoder, closes the file and puts it in place.
  void Finish();
  int Frames() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace lumivane::input

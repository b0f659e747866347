// Writing AVI files: RIFF 'AVI ' with hdrl (avih, one strl with strh and strf =
// BITMAPINFOHEADER + colour table), movi with one '00db' chunk a frame, and an idx1.
// Frames are written as they come; the counts and sizes the headers announce are filled
// in at the end. The simulator writes "Y800" recordings (8-bit grey, rows top to bottom,
// no row padding) with it; the reader tests build every other stored layout with it,
// including the odd ones (no index, a start frame, a stream that is not video).
// Files are limited to 4 GB (no OpenDML extension).
#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "atomic_output.hpp"

namespace lumivane::simulate {

// A four-character code as the little-endian number stored in the file.
constexpr std::uint32_t Fcc(const char* s) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(s[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[3])) << 24;
}

// The one video stream of the file.
struct AviFormat {
  int Width = 4, Height = 2;
  int BitCount = 8;
  std::uint32_t Compression = 0;  // biCompression (and strh handler); 0 = uncompressed DIB
  bool NegativeHeight = false;    // a top-down DIB
  std::vector<std::uint8_t> Palette;  // colour table bytes (B, G, R, 0 per entry)
  std::uint32_t Start = 0;        // strh dwStart
  bool WriteIndex = true;
  std::string StreamType = "vids";
};

// "Y800" frames of w x h: one byte a sample, rows top to bottom, w bytes a row.
AviFormat Y800Format(int width, int height);

// Writes an AVI to a seekable stream: the headers at once, frames as they come, the index
// and every count and size on Finish. Throws Error when the file would pass 4 GB.
class AviWriter {
 public:
  // `name` names the file in messages.
  AviWriter(std::ostream& out, const AviFormat& format, std::string name = "AVI file");
  AviWriter(const AviWriter&) = delete;
  AviWriter& operator=(const AviWriter&) = delete;

  // One stored frame, as many bytes as the format needs (not checked: tests write odd ones).
  void WriteFrame(const std::uint8_t* bytes, std::size_t size);
  void WriteFrame(const std::vector<std::uint8_t>& bytes) { WriteFrame(bytes.data(), bytes.size()); }
  void Finish();
  int Frames() const { return static_cast<int>(index_.size()); }

 private:
  void Put(const std::uint8_t* bytes, std::size_t size);
  void Put(const std::vector<std::uint8_t>& bytes) { Put(bytes.data(), bytes.size()); }
  void Patch(std::uint64_t at, std::uint32_t value);

  std::ostream& out_;
  std::string name_;
  std::uint64_t base_ = 0, size_ = 0;  // where the file starts in the stream; bytes written
  bool writeIndex_ = true, finished_ = false;
  std::uint32_t largest_ = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> index_;  // offset from 'movi', size
  // Fields filled in on Finish (offsets from the start of the file).
  std::uint64_t riffSize_ = 0, totalFrames_ = 0, avihBuffer_ = 0, strhLength_ = 0, strhBuffer_ = 0,
                strfImageSize_ = 0, moviSize_ = 0, moviTag_ = 0;
};

// A whole file in memory: the format and the stored bytes of every frame.
struct AviContent : AviFormat {
  std::vector<std::vector<std::uint8_t>> Frames;
};
std::vector<std::uint8_t> MakeAvi(const AviContent& content);
// The same written to `path` through a temporary file.
void WriteAviFile(const std::string& path, const AviContent& content);
// Bytes of an AVI (made by MakeAvi, then cut or damaged) written through a temporary file.
void WriteAviBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// A "Y800" recording written frame by frame to a temporary file beside `path`, renamed into
// place on Close. Destroyed without Close, it leaves whatever `path` held.
class Y800AviFile {
 public:
  Y800AviFile(const std::string& path, int width, int height);
  // CV_16U samples 0 .. 255 (or CV_8U) of the file's size.
  void WriteFrame(const cv::Mat& samples);
  void Close();

 private:
  int width_, height_;
  AtomicOutput file_;
  AviWriter avi_;
  std::vector<std::uint8_t> frame_;
};

}  // namespace lumivane::simulate

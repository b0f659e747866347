/*
 * Writes a SER recording through an AtomicWriter. The constructor checks the layout and writes the
 * whole header with the frame count left at zero. Add appends one frame's bytes as they are and
 * counts it. Finish writes the count into the header and commits. After Finish the writer holds no
 * file, so Add throws and a second Finish returns at once.
 */
#include "codecs/ser_writer.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <string_view>

#include "platform/atomic_file.hpp"
#include "platform/error.hpp"
#include "session/limits.hpp"

namespace lumivane::codecs {

namespace {

constexpr int kHeaderBytes = 178;
constexpr int kFrameCountOffset = 38;

// Stores v low byte first whatever the machine's order; 101 (0x65) becomes the bytes 0x65, 0, 0,
// 0.
void PutInt32(char* at, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<char>((u >> (8 * i)) & 0xff);
}

// Copies at most 40 bytes and adds no terminator; a shorter text leaves the zeroed header bytes
// after it in place.
void PutText(char* at, const std::string& text) {
  std::memcpy(at, text.data(), std::min<size_t>(text.size(), 40));
}

}  // namespace

SerWriter::SerWriter(const std::string& path, const SerLayout& layout) : layout_(layout) {
  if (layout.Width < 1 || layout.Height < 1 || layout.Width > kMaxFrameDim || layout.Height > kMaxFrameDim ||
      layout.Bits < 8 || layout.Bits > 16)
    throw Error("A SER recording of " + std::to_string(layout.Width) + "x" + std::to_string(layout.Height) + " at " +
                std::to_string(layout.Bits) + " bits cannot be written");
  file_ = std::make_unique<platform::AtomicWriter>(path);
  char header[kHeaderBytes] = {};
  std::memcpy(header, "LUCAM-RECORDER", 14);
  PutInt32(header + 18, layout.Colour ? 101 : 0);
  PutInt32(header + 22, 0);
  PutInt32(header + 26, layout.Width);
  PutInt32(header + 30, layout.Height);
  PutInt32(header + 34, layout.Bits);
  PutText(header + 42, layout.Observer);
  PutText(header + 82, layout.Instrument);
  PutText(header + 122, layout.Telescope);
  file_->Write(std::string_view(header, sizeof header));
}

SerWriter::~SerWriter() = default;

std::uint64_t SerWriter::FrameBytes() const {
  // A 640x480 colour frame at 12 bits is 640 × 480 × 3 × 2 = 1,843,200 bytes; Add writes exactly
  // this many bytes from the caller's pointer.
  return static_cast<std::uint64_t>(layout_.Width) * layout_.Height * (layout_.Colour ? 3 : 1) * (layout_.Bits > 8 ? 2 : 1);
}

void SerWriter::Add(const void* samples) {
  if (!file_) throw Error("The SER recording is already finished");
  if (frames_ == std::numeric_limits<std::int32_t>::max()) throw Error("A SER recording holds no more frames");
  // Samples are kept in memory in the machine's order; the file's words are little-endian.
  static_assert(std::endian::native == std::endian::little, "SER words are written as they are in memory");
  file_->Write(std::string_view(static_cast<const char*>(samples), FrameBytes()));
  ++frames_;
}

void SerWriter::Finish() {
  if (!file_) return;
  char count[4];
  PutInt32(count, frames_);
  file_->WriteAt(kFrameCountOffset, std::string_view(count, 4));
  file_->Commit();
  file_.reset();
}

}  // namespace lumivane::codecs

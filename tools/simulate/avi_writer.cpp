/*
 * Builds AVI files in three steps. The constructor assembles the whole header in a Bytes buffer,
 * records the file offset of each field that is known only at the end, and writes the buffer;
 * WriteFrame appends one '00db' chunk per frame and records its offset and size; Finish appends
 * idx1 and seeks back to patch the recorded fields. MakeAvi runs this on a string stream, while
 * Y800AviFile drives an AviWriter over an AtomicOutput stream and commits it on Close.
 */
#include "avi_writer.hpp"

#include <algorithm>
#include <limits>
#include <sstream>

#include "platform/atomic_file.hpp"
#include "platform/error.hpp"

namespace lumivane::simulate {
namespace {

// Little-endian bytes of a header, with the chunk and list sizes filled in as they close.
class Bytes {
 public:
  std::vector<std::uint8_t> v;
  void U8(std::uint8_t x) { v.push_back(x); }
  void U16(std::uint16_t x) { U8(x & 0xFF); U8(x >> 8); }
  void U32(std::uint32_t x) { U16(x & 0xFFFF); U16(x >> 16); }
  void Tag(const char* s) { v.insert(v.end(), s, s + 4); }
  void Raw(const std::vector<std::uint8_t>& b) { v.insert(v.end(), b.begin(), b.end()); }
  std::uint64_t Here() const { return v.size(); }
  // Starts a chunk or list; returns the position of its size field.
  std::size_t Open(const char* tag) { Tag(tag); U32(0); return v.size() - 4; }
  // The size counts only the bytes after the size field. For example, Open on an empty buffer
  // returns 4, and with 40 bytes of data the size of 48 gives n = 48 - 4 - 4 = 40. An odd length
  // gets a pad byte that is not counted, as RIFF chunks are word aligned.
  void Close(std::size_t sizePos) {
    const std::uint32_t n = static_cast<std::uint32_t>(v.size() - sizePos - 4);
    for (int i = 0; i < 4; ++i) v[sizePos + i] = static_cast<std::uint8_t>(n >> (8 * i));
    if (v.size() % 2) U8(0);
  }
};

// In idx1 this marks each entry as a key frame; in avih the second constant announces that the
// file has an index.
constexpr std::uint32_t kIndexFlagKeyFrame = 0x10;
constexpr std::uint32_t kAvihHasIndex = 0x10;

}  // namespace

AviFormat Y800Format(int width, int height) {
  AviFormat f;
  f.Width = width;
  f.Height = height;
  f.BitCount = 8;
  f.Compression = Fcc("Y800");
  return f;
}

AviWriter::AviWriter(std::ostream& out, const AviFormat& s, std::string name)
    : out_(out), name_(std::move(name)), writeIndex_(s.WriteIndex) {
  if (s.StreamType.size() != 4) throw Error("An AVI stream type has four characters");
  // All recorded offsets are counted from where the AVI starts in the stream, and Patch adds base_
  // back, so the file may begin after other data. A failed tellp (-1) is taken as 0.
  const std::streamoff start = out_.tellp();
  base_ = start < 0 ? 0 : static_cast<std::uint64_t>(start);
  Bytes b;
  riffSize_ = b.Open("RIFF");
  b.Tag("AVI ");
  const std::size_t hdrl = b.Open("LIST");
  b.Tag("hdrl");
  const std::size_t avih = b.Open("avih");
  b.U32(40000);  // microseconds a frame
  b.U32(0);
  b.U32(0);
  b.U32(s.WriteIndex ? kAvihHasIndex : 0);
  // The position of a zero placeholder that Finish overwrites with the frame count.
  totalFrames_ = b.Here();
  b.U32(0);
  b.U32(0);
  b.U32(1);  // streams
  avihBuffer_ = b.Here();
  b.U32(0);
  b.U32(static_cast<std::uint32_t>(s.Width));
  b.U32(static_cast<std::uint32_t>(s.Height));
  for (int i = 0; i < 4; ++i) b.U32(0);
  b.Close(avih);
  const std::size_t strl = b.Open("LIST");
  b.Tag("strl");
  const std::size_t strh = b.Open("strh");
  b.Tag(s.StreamType.c_str());
  b.U32(s.Compression);
  b.U32(0);
  b.U16(0);
  b.U16(0);
  b.U32(0);
  b.U32(1);   // scale
  b.U32(25);  // rate
  b.U32(s.Start);
  strhLength_ = b.Here();
  b.U32(0);
  strhBuffer_ = b.Here();
  b.U32(0);
  b.U32(0xFFFFFFFF);  // quality: the default
  b.U32(0);
  b.U16(0);
  b.U16(0);
  b.U16(static_cast<std::uint16_t>(s.Width));
  b.U16(static_cast<std::uint16_t>(s.Height));
  b.Close(strh);
  const std::size_t strf = b.Open("strf");
  b.U32(40);
  b.U32(static_cast<std::uint32_t>(s.Width));
  // A negative biHeight marks the frame rows as stored top to bottom.
  b.U32(static_cast<std::uint32_t>(s.NegativeHeight ? -s.Height : s.Height));
  b.U16(1);
  b.U16(static_cast<std::uint16_t>(s.BitCount));
  b.U32(s.Compression);
  strfImageSize_ = b.Here();
  b.U32(0);
  b.U32(0);
  b.U32(0);
  // Colours used: one per four palette bytes.
  b.U32(static_cast<std::uint32_t>(s.Palette.size() / 4));
  b.U32(0);
  b.Raw(s.Palette);
  b.Close(strf);
  b.Close(strl);
  b.Close(hdrl);
  moviSize_ = b.Open("LIST");
  // idx1 offsets are counted from the 'movi' tag.
  moviTag_ = b.Here();
  b.Tag("movi");
  Put(b.v);
}

void AviWriter::Put(const std::uint8_t* bytes, std::size_t size) {
  out_.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  if (!out_) throw Error("Cannot write \"" + name_ + "\"");
  size_ += size;
}

void AviWriter::Patch(std::uint64_t at, std::uint32_t value) {
  char le[4];
  for (int i = 0; i < 4; ++i) le[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  out_.seekp(static_cast<std::streamoff>(base_ + at));
  out_.write(le, 4);
}

void AviWriter::WriteFrame(const std::uint8_t* bytes, std::size_t size) {
  if (finished_) throw Error("\"" + name_ + "\" is already finished");
  // RIFF sizes and index offsets are 32-bit: the frame, its index entry and the index
  // header must still fit.
  const std::uint64_t after = size_ + 8 + size + 1 + 16 * (index_.size() + 1) + 8;
  if (after > std::numeric_limits<std::uint32_t>::max())
    throw Error("\"" + name_ + "\" would pass 4 GB, the most an AVI file without OpenDML holds; write a SER");
  const auto n = static_cast<std::uint32_t>(size);
  // size_ is still the position of this chunk's tag, so its distance from 'movi' is the index
  // offset.
  index_.emplace_back(static_cast<std::uint32_t>(size_ - moviTag_), n);
  largest_ = std::max(largest_, n);
  Bytes head;
  head.Tag("00db");
  head.U32(n);
  Put(head.v);
  Put(bytes, size);
  // Frame chunks of odd size get a pad byte, which n does not count.
  if (size % 2) Put({0});
}

void AviWriter::Finish() {
  if (finished_) return;
  finished_ = true;
  const auto frames = static_cast<std::uint32_t>(index_.size());
  // Taken before idx1 is written, so the movi list ends at the last frame and leaves the index
  // out.
  const std::uint64_t moviEnd = size_;
  if (writeIndex_) {
    Bytes idx;
    const std::size_t at = idx.Open("idx1");
    for (const auto& [offset, size] : index_) {
      idx.Tag("00db");
      idx.U32(kIndexFlagKeyFrame);
      idx.U32(offset);
      idx.U32(size);
    }
    idx.Close(at);
    Put(idx.v);
  }
  // Each Patch leaves the put position inside the header, and the seek back to size_ returns it to
  // the end. Only the final check below reports a failed write.
  Patch(riffSize_, static_cast<std::uint32_t>(size_ - riffSize_ - 4));
  Patch(moviSize_, static_cast<std::uint32_t>(moviEnd - moviSize_ - 4));
  Patch(totalFrames_, frames);
  // The largest frame serves as every suggested buffer size and as the image size.
  Patch(avihBuffer_, largest_);
  Patch(strhLength_, frames);
  Patch(strhBuffer_, largest_);
  Patch(strfImageSize_, largest_);
  out_.seekp(static_cast<std::streamoff>(base_ + size_));
  if (!out_) throw Error("Cannot write \"" + name_ + "\"");
}

std::vector<std::uint8_t> MakeAvi(const AviContent& content) {
  // Both directions are opened because Patch seeks back into the written bytes.
  std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
  AviWriter avi(out, content);
  for (const auto& f : content.Frames) avi.WriteFrame(f);
  avi.Finish();
  const std::string s = out.str();
  return {s.begin(), s.end()};
}

void WriteAviFile(const std::string& path, const AviContent& content) { WriteAviBytes(path, MakeAvi(content)); }

void WriteAviBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  platform::WriteFileAtomically(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

Y800AviFile::Y800AviFile(const std::string& path, int width, int height)
    : width_(width), height_(height), file_(path), avi_(file_.Stream(), Y800Format(width, height), path),
      frame_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {}

void Y800AviFile::WriteFrame(const cv::Mat& samples) {
  if ((samples.type() != CV_16U && samples.type() != CV_8U) || samples.cols != width_ || samples.rows != height_)
    throw Error("A Y800 frame must be " + std::to_string(width_) + " x " + std::to_string(height_) + " samples");
  // bytes wraps frame_ without copying, and copyTo and convertTo keep a destination of matching
  // size and type, so they fill frame_.
  cv::Mat bytes(height_, width_, CV_8U, frame_.data());
  if (samples.type() == CV_8U) {
    samples.copyTo(bytes);
  } else {
    double top = 0;
    cv::minMaxLoc(samples, nullptr, &top);
    // Values above 255 are refused instead of being saturated by convertTo.
    if (top > 255) throw Error("Y800 samples have 8 bits");
    samples.convertTo(bytes, CV_8U);
  }
  avi_.WriteFrame(frame_);
  if (!file_.Stream()) throw Error("Cannot write \"" + file_.Path() + "\"");
}

void Y800AviFile::Close() {
  // Finish runs before Commit so the patched headers are in the file before it is renamed; a
  // second Close does nothing.
  if (file_.Committed()) return;
  avi_.Finish();
  file_.Commit();
}

}  // namespace lumivane::simulate

/*
 * Stores and restores the alignment results of every point in every frame as fixed 56-byte
 * records, written byte by byte in little-endian order. PutInt32 and GetInt32 move one 32-bit
 * word. Encode and Decode place a PointShift's fields at fixed offsets, with floats carried as
 * their bit patterns. The two public functions wrap those records with a header record, and both
 * must keep the same order: the header first, then each frame's points 1..n.
 */
#include "files/project_data_file.hpp"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <vector>

#include "platform/atomic_file.hpp"
#include "platform/error.hpp"
#include "platform/regular_file.hpp"

namespace lumivane::files {

namespace {

// A PointShift that grows or shrinks stops the build until the record layout changes with it.
static_assert(sizeof(PointShift) == kProjectRecordBytes, "a record is the point's result as it is kept");

// The least significant byte goes first; a negative value goes through its unsigned bit pattern,
// so -1 becomes four 0xFF bytes.
void PutInt32(char* at, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

std::int32_t GetInt32(const char* at) {
  std::uint32_t u = 0;
  // Each byte is read as unsigned char first, so a byte above 0x7F is not sign-extended into the
  // higher bits.
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(static_cast<unsigned char>(at[i])) << (8 * i);
  return static_cast<std::int32_t>(u);
}

// The record of a result, little-endian whatever the machine.
void Encode(const PointShift& p, char* out) {
  // Floats travel as raw bits, which only mean the same number on machines with IEEE 754 floats.
  static_assert(std::numeric_limits<float>::is_iec559);
  std::memset(out, 0, kProjectRecordBytes);
  auto put_float = [&](int at, float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    PutInt32(out + at, static_cast<std::int32_t>(u));
  };
  PutInt32(out + 0, p.ShiftX);
  PutInt32(out + 4, p.ShiftY);
  put_float(8, p.StackShiftX);
  put_float(12, p.StackShiftY);
  put_float(16, p.Quality);
  put_float(20, p.Difference);
  put_float(24, p.RawShiftX);
  put_float(28, p.RawShiftY);
  put_float(32, p.TrackedShiftX);
  put_float(36, p.TrackedShiftY);
  put_float(40, p.AreaBrightness);
  out[44] = static_cast<char>(p.Replaced);
  // The three padding bytes are stored as they stand, so Decode gives them back unchanged.
  std::memcpy(out + 45, p.Padding, 3);
  PutInt32(out + 48, p.QualityRank);
  PutInt32(out + 52, p.Reserved);
}

PointShift Decode(const char* in) {
  PointShift p;
  auto get_float = [&](int at) {
    const auto u = static_cast<std::uint32_t>(GetInt32(in + at));
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  };
  p.ShiftX = GetInt32(in + 0);
  p.ShiftY = GetInt32(in + 4);
  p.StackShiftX = get_float(8);
  p.StackShiftY = get_float(12);
  p.Quality = get_float(16);
  p.Difference = get_float(20);
  p.RawShiftX = get_float(24);
  p.RawShiftY = get_float(28);
  p.TrackedShiftX = get_float(32);
  p.TrackedShiftY = get_float(36);
  p.AreaBrightness = get_float(40);
  p.Replaced = static_cast<std::uint8_t>(in[44]);
  std::memcpy(p.Padding, in + 45, 3);
  p.QualityRank = GetInt32(in + 48);
  p.Reserved = GetInt32(in + 52);
  return p;
}

}  // namespace

void WriteProjectData(const std::string& path, const FramePointResults& results, int frames, int points) {
  if (frames < 1 || points < 1) throw Error("There are no alignment results to keep");
  // Columns must exceed points because point k comes from column k and column 0 is not written;
  // for example, 3 points need at least 4 columns.
  if (points >= kAlignPointSlots || results.Rows() < frames || results.Columns() <= points)
    throw Error("The project cannot hold " + std::to_string(frames) + " frames of " + std::to_string(points) + " points");
  platform::AtomicWriter out(path);
  std::vector<char> block(static_cast<size_t>(points) * kProjectRecordBytes);
  // The header keeps the counts minus one: 3 frames of 2 points are stored as 2 and 1.
  PutInt32(block.data(), frames - 1);
  PutInt32(block.data() + 4, points - 1);
  std::memset(block.data() + 8, 0, kProjectRecordBytes - 8);
  out.Write({block.data(), static_cast<size_t>(kProjectRecordBytes)});
  for (int f = 0; f < frames; ++f) {
    const PointShift* row = results.Row(f);
    // One buffer is reused for every frame, and point k lands at offset (k - 1) * 56.
    for (int k = 1; k <= points; ++k) Encode(row[k], block.data() + static_cast<size_t>(k - 1) * kProjectRecordBytes);
    out.Write({block.data(), block.size()});
  }
  out.Commit();
}

void ReadProjectData(const std::string& path, int frames, int points, FramePointResults& results) {
  platform::CheckRegularFile(path, platform::kAnySize);  // a FIFO would block the stream's opening
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error("Cannot read the project data \"" + path + "\"");
  char header[kProjectRecordBytes];
  if (!in.read(header, kProjectRecordBytes)) throw Error("\"" + path + "\" is not a project data file: it is too short");
  // The value is widened before adding 1, so a stored 2147483647 cannot overflow and a stored
  // negative count shows up as below 1.
  const long long fileFrames = static_cast<long long>(GetInt32(header)) + 1;
  const long long filePoints = static_cast<long long>(GetInt32(header + 4)) + 1;
  if (fileFrames < 1 || filePoints < 1 || filePoints >= kAlignPointSlots)
    throw Error("\"" + path + "\" is not a project data file: its header is damaged");
  if (fileFrames != frames || filePoints != points)
    throw Error("The project data \"" + path + "\" holds " + std::to_string(fileFrames) + " frames of " +
                std::to_string(filePoints) + " points; the recording has " + std::to_string(frames) + " frames and the project " +
                std::to_string(points) + " points");
  in.seekg(0, std::ios::end);
  const auto size = static_cast<long long>(in.tellg());
  // For 3 frames of 2 points this is (1 + 6) * 56 = 392 bytes; the product is taken in long long
  // so a large header cannot overflow it.
  const long long expected = (1 + fileFrames * filePoints) * kProjectRecordBytes;
  if (size != expected)
    throw Error("The project data \"" + path + "\" is " + (size < expected ? "cut short" : "longer than its header says") +
                ": " + std::to_string(size) + " bytes instead of " + std::to_string(expected));
  // Back to the first frame record, since the size check left the stream at the end.
  in.seekg(kProjectRecordBytes);
  // One row more than frames is allocated; only rows 0..frames-1 are filled here.
  FramePointResults read(frames + 1, points + 1);
  std::vector<char> block(static_cast<size_t>(points) * kProjectRecordBytes);
  for (int f = 0; f < frames; ++f) {
    if (!in.read(block.data(), static_cast<std::streamsize>(block.size()))) throw Error("Cannot read the project data \"" + path + "\"");
    PointShift* row = read.Row(f);
    for (int k = 1; k <= points; ++k) {
      row[k] = Decode(block.data() + static_cast<size_t>(k - 1) * kProjectRecordBytes);
      if (!PlausibleResult(row[k]))
        throw Error("The project data \"" + path + "\" is damaged: frame " + std::to_string(f) + ", point " +
                    std::to_string(k) + " holds values no alignment gives");
    }
    row[0] = row[1];
  }
  results = std::move(read);
}

}  // namespace lumivane::files

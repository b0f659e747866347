// Stored video samples (the AVI reader's uncompressed path) straight into the unpacker. The
// input is an 8-byte layout followed by the sample bytes:
//   bytes 0-1  width - 1 (little-endian, taken modulo 1024)
//   bytes 2-3  height - 1 (the same)
//   byte  4    bit count: below 240 one of 8, 12, 16, 24, 32, 48 (modulo 6), else the byte
//              itself (counts the unpacker does not know)
//   byte  5    bit 0 top-down, bit 1 full-depth frame wanted, bit 2 the first 1024 sample
//              bytes are also the colour table, bits 3-4 how the row stride is chosen:
//              0 as the video reader does (StoredRowStride), 1 the padded DIB row,
//              2 bytes 6-7, 3 StoredRowStride plus byte 6
//   bytes 6-7  stride operand
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_support.hpp"
#include "input/dib_unpack.hpp"

using namespace lumivane;
using lumivane::fuzz::Expect;

namespace {

constexpr std::size_t kLayoutBytes = 8;
constexpr int kBitCounts[6] = {8, 12, 16, 24, 32, 48};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kLayoutBytes) return 0;
  input::SampleLayout l;
  l.Width = 1 + (data[0] | data[1] << 8) % 1024;
  l.Height = 1 + (data[2] | data[3] << 8) % 1024;
  l.BitCount = data[4] < 240 ? kBitCounts[data[4] % 6] : data[4];
  const std::uint8_t flags = data[5];
  l.TopDown = (flags & 1) != 0;
  const bool wantDeep = (flags & 2) != 0;
  const std::size_t operand = static_cast<std::size_t>(data[6] | data[7] << 8);

  // The sample in a buffer of its own size, so that any read past it is seen.
  const std::size_t n = size - kLayoutBytes;
  std::vector<std::uint8_t> sample(data + kLayoutBytes, data + size);

  input::DibPalette palette = input::GreyPalette();
  if ((flags & 4) && n >= palette.size()) std::memcpy(palette.data(), sample.data(), palette.size());

  switch ((flags >> 3) & 3) {
    case 0: l.Stride = input::StoredRowStride(l.Width, l.Height, l.BitCount, n); break;
    case 1: l.Stride = input::DibRowStride(l.Width, l.BitCount); break;
    case 2: l.Stride = operand; break;
    default: l.Stride = input::StoredRowStride(l.Width, l.Height, l.BitCount, n) + data[6]; break;
  }
  if (((flags >> 3) & 3) == 0 && l.Stride != 0) {
    Expect(l.Stride * static_cast<std::size_t>(l.Height) <= n, "StoredRowStride fits the sample");
  }

  Bitmap24 picture;
  Image16 deep;
  std::vector<std::uint16_t> scratch;
  // Twice into the same images: the second pass reuses them (and clears the deep margin).
  for (int pass = 0; pass < 2; ++pass) {
    input::UnpackSample(l, sample.data(), n, palette, picture, wantDeep ? &deep : nullptr, scratch);
  }
  const std::size_t rowNeed = l.BitCount == 12 ? 0 : static_cast<std::size_t>(l.Width) * (l.BitCount / 8);
  const bool accepted = l.Stride >= rowNeed && l.Stride <= n / static_cast<std::size_t>(l.Height);
  if (accepted) {
    Expect(picture.Width() == l.Width && picture.Height() == l.Height, "the picture is W x H");
    const bool deepCount = l.BitCount != 8 && l.BitCount != 24 && l.BitCount != 32;
    if (wantDeep && deepCount)
      Expect(deep.Width() == l.Width + 1 && deep.Height() == l.Height + 1, "the deep frame is (W + 1) x (H + 1)");
  } else {
    Expect(picture.Width() == 0, "a layout the sample cannot hold leaves the picture alone");
  }

  // One packed 12-bit row over the first bytes, with as many bytes as there are.
  std::vector<std::uint16_t> row(static_cast<std::size_t>(l.Width));
  input::UnpackPacked12Row(sample.data(), std::min(n, l.Stride), l.Width, row.data());
  (void)input::IsStoredSampleBitCount(l.BitCount);
  return 0;
}

// Broken, truncated and malicious files: every reader must throw an Error that names the
// file, without reading or writing outside its buffers (run under the sanitizers).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "codec_test_support.hpp"
#include "test_jpeg_encoder.hpp"
#include "codecs/bmp_reader.hpp"
#include "codecs/fits_reader.hpp"
#include "codecs/jpeg_reader.hpp"
#include "codecs/png_codec.hpp"
#include "codecs/tiff_codec.hpp"
#include "platform/error.hpp"
#include "platform/regular_file.hpp"

namespace lumivane::codecs {
namespace {

using testing::Bytes;
using testing::Put;
using testing::TiffBuilder;

// Picks which reader ReadAny calls. CaseName turns the enumerator's integer value into an index
// into its own name list, so the order here must stay Tiff, Png, Bmp, Jpeg, Fits.
enum class Format { Tiff, Png, Bmp, Jpeg, Fits };

// Calls the reader for one format and throws its result away, so every test here judges a reader
// only by whether it throws. ReadTIFF fills an image and a scale passed in by reference, so both
// are set up locally first.
void ReadAny(Format format, const std::string& path) {
  switch (format) {
    case Format::Tiff: {
      TiffImage image;
      std::uint16_t scale = 0;
      ReadTIFF(image, path, scale);
      break;
    }
    case Format::Png: ReadPNG(path); break;
    case Format::Bmp: ReadBMP(path); break;
    case Format::Jpeg: ReadJPEG(path); break;
    case Format::Fits: ReadFITS(path); break;
  }
}

// One case of the parameterised test. make builds the file's bytes only when that case runs.
// message only has to appear somewhere in the error text, alongside the file's path.
struct HostileCase {
  const char* name;
  Format format;
  std::function<Bytes()> make;
  const char* message;  // part of the expected message
};

// Keeps at most the first size bytes. Because of std::min, a size past the end leaves the file
// whole instead of padding it. For example, cutting a valid TIFF to 7 gives the short header of
// tiff_seven_bytes.
Bytes Cut(Bytes b, size_t size) {
  b.resize(std::min(size, b.size()));
  return b;
}
// Overwrites bytes in place, starting at offset at. vector::at throws std::out_of_range if the
// patch would run past the end, so a fixture that shrank makes its case fail loudly instead of
// writing past the buffer.
Bytes Patch(Bytes b, size_t at, std::initializer_list<std::uint8_t> bytes) {
  for (std::uint8_t v : bytes) b.at(at++) = v;
  return b;
}

// --- TIFF: a 4 x 3 grey image of one uncompressed strip -------------------------------------
TiffBuilder Grey() { return TiffBuilder::Image(4, 3, 1, 8, 1, Bytes(12, 77)); }

// A 16 x 4 grey image compressed by libtiff's LZW encoder (see tiff_codec_test.cpp).
const Bytes kLzw = {0x80, 0x00, 0x20, 0x40, 0xA8, 0x20, 0x52, 0x0C, 0x1E, 0x84, 0x0A, 0x21, 0x43, 0x20, 0x0C,
                    0x34, 0x17, 0x0F, 0x0A, 0xC4, 0x43, 0xF1, 0x31, 0x4C, 0x54, 0x67, 0x02, 0x00, 0x41, 0x01,
                    0x50, 0x60, 0xA4, 0x20, 0x3D, 0x0A, 0x14, 0x43, 0x21, 0xD1, 0x08, 0x94, 0x52, 0x2D, 0x01};
// Sets tag 259, the compression, to 5 (LZW), so the 16 x 4 strip goes through the LZW decoder
// instead of being copied.
Bytes LzwTiff(Bytes strip) {
  TiffBuilder t = TiffBuilder::Image(16, 4, 1, 8, 1, strip);
  return t.Short(259, 5).Build();
}

// --- PNG: a valid 2 x 2 RGB file; chunk IHDR starts at 8, IDAT at 33 ------------------------
Bytes GoodPng() { return testing::MakePng(2, 2, 8, 2, Bytes{0, 1, 2, 3, 4, 5, 6, 0, 7, 8, 9, 10, 11, 12}); }
// Builds a 2 x 2 PNG whose IHDR matches GoodPng's, so the only wrong part is the IDAT payload.
// IHDR holds width and height 2 as four-byte words, then depth 8, colour type 2 and three zero
// bytes.
Bytes PngWithIdat(const Bytes& idat) {
  Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  Put(ihdr, 2, 4, true);
  Put(ihdr, 2, 4, true);
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  testing::PutChunk(file, "IHDR", ihdr);
  testing::PutChunk(file, "IDAT", idat);
  testing::PutChunk(file, "IEND", {});
  return file;
}

// --- BMP: a 2 x 2 24-bit file (header 54 bytes, rows of 8 bytes) ----------------------------
Bytes GoodBmp(std::uint16_t bitCount = 24, std::uint32_t compression = 0) {
  // The header is written field by field: file size and reserved as 0, the pixel-data offset, the
  // 40-byte info header size, width 2, height 2, one plane, the depth and the compression.
  Bytes b = {'B', 'M'};
  Put(b, 0, 4, false);
  Put(b, 0, 4, false);
  // Depths of 8 bits or fewer get a full colour table of 2^bitCount entries. For example, 8 bits
  // gives 256 entries, which is 1024 bytes.
  const std::uint32_t colours = bitCount <= 8 ? 1u << bitCount : 0;
  // The pixel-data offset follows the 54 header bytes and the four-byte table entries. With the
  // default 24 bits there is no table, so the offset is 54; with 8 bits it is 54 + 1024 = 1078.
  Put(b, 54 + 4 * colours, 4, false);
  Put(b, 40, 4, false);
  Put(b, 2, 4, false);
  Put(b, 2, 4, false);
  Put(b, 1, 2, false);
  Put(b, bitCount, 2, false);
  Put(b, compression, 4, false);
  for (int i = 0; i < 5; ++i) Put(b, 0, 4, false);  // image size, resolution, colours
  // Fills the colour table and 16 pixel bytes with 0x55. At 24 bits a 2-pixel row is 6 bytes,
  // padded to 8, and two rows make the 16.
  b.resize(b.size() + 4 * colours + 16, 0x55);
  return b;
}

// --- JPEG: a 16 x 16 grey file of libjpeg's encoder ------------------------------------------
Bytes GoodJpeg() {
  Bytes grey(16 * 16);
  for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<std::uint8_t>(i * 7);
  return testing::EncodeJpeg(16, 16, testing::JpegInput::Grey, grey);
}

// Every case starts from a fixture that AreReadableBeforeTheyAreBroken shows decodes when whole,
// so the error comes from the one cut or patch. TIFF bytes 2..3 hold 42 and bytes 4..7 the
// directory offset. In the BMP, offset 10 holds the pixel-data offset, 14 the info header size, 18
// the width and 22 the height. PNG IHDR data starts at 16 and its CRC at 29.
const HostileCase kCases[] = {
    {"tiff_empty", Format::Tiff, [] { return Bytes{}; }, "Invalid TIFF header"},
    {"tiff_seven_bytes", Format::Tiff, [] { return Cut(Grey().Build(), 7); }, "Invalid TIFF header"},
    {"tiff_not_42", Format::Tiff, [] { return Patch(Grey().Build(), 2, {43}); }, "Invalid TIFF header"},
    {"tiff_unknown_byte_order", Format::Tiff, [] { return Patch(Grey().Build(), 0, {'I', 'M'}); }, "Invalid TIFF header"},
    {"tiff_directory_beyond_end", Format::Tiff, [] { return Patch(Grey().Build(), 4, {0, 0xFF, 0xFF, 0xFF}); }, "truncated"},
    {"tiff_directory_cut", Format::Tiff, [] { return Cut(Grey().Build(), 8 + 12 + 40); }, "truncated"},
    {"tiff_zero_width", Format::Tiff, [] { return Grey().Short(256, 0).Build(); }, "Invalid TIFF header: no dimension"},
    {"tiff_no_width", Format::Tiff, [] { auto t = Grey(); t.fields.erase(256); return t.Build(); },
     "Invalid TIFF header: no dimension"},
    {"tiff_zero_height", Format::Tiff, [] { return Grey().Short(257, 0).Build(); }, "Invalid TIFF header: no dimension"},
    {"tiff_64_bits", Format::Tiff, [] { return Grey().Short(277, 4).Set(258, 3, {16, 16, 16, 16}).Build(); },
     "unsupported TIFF format"},
    {"tiff_2_bits", Format::Tiff, [] { return Grey().Short(258, 2).Build(); }, "unsupported TIFF format"},
    {"tiff_tiled", Format::Tiff, [] { return Grey().Short(322, 16).Build(); }, "unsupported TIFF format"},
    {"tiff_jpeg_compressed", Format::Tiff, [] { return Grey().Short(259, 7).Build(); }, "unsupported TIFF format"},
    {"tiff_huge_dimensions", Format::Tiff, [] { return Grey().Long(256, 65535).Long(257, 65535).Build(); },
     "unsupported TIFF format"},
    {"tiff_strip_beyond_end", Format::Tiff, [] { return Grey().Long(273, 100000).Build(); }, "strip 0 lies outside the file"},
    {"tiff_strip_offset_wraps", Format::Tiff, [] { return Grey().Long(273, 0xFFFFFFF8).Build(); }, "lies outside the file"},
    {"tiff_strip_count_short", Format::Tiff, [] { return Grey().Long(279, 5).Build(); }, "fewer bytes"},
    {"tiff_no_strips", Format::Tiff, [] { auto t = Grey(); t.fields.erase(273); return t.Build(); }, "no strip offsets"},
    {"tiff_too_few_strips", Format::Tiff, [] { return Grey().Short(278, 1).Build(); }, "1 strips for 3"},
    {"tiff_strip_array_outside", Format::Tiff,
     [] { return Cut(Grey().Short(278, 1).Set(273, 4, {8, 12, 16}).Set(279, 4, {4, 4, 4}).Build(), 8 + 12 + 2 + 9 * 12 + 4 + 6); },
     "points outside the file"},
    {"tiff_palette_without_map", Format::Tiff, [] { return Grey().Short(262, 3).Build(); }, "colour map"},
    {"tiff_lzw_truncated", Format::Tiff, [] { return LzwTiff(Bytes(kLzw.begin(), kLzw.begin() + 20)); },
     "LZW data ends early"},
    {"tiff_lzw_garbage", Format::Tiff, [] { return LzwTiff({0x80, 0x3F, 0xF0, 0x00, 0x12, 0x34}); }, "corrupt LZW data"},
    {"tiff_lzw_count_beyond_end", Format::Tiff, [] {
       TiffBuilder t = TiffBuilder::Image(16, 4, 1, 8, 1, kLzw);
       // The strip itself is valid LZW, but tag 279 claims 1000 bytes for it, far past the end of
       // this small file.
       return t.Short(259, 5).Long(279, 1000).Build();
     }, "lies outside the file"},
    {"tiff_deflate_garbage", Format::Tiff, [] { return Grey().Short(259, 8).Build(); }, "corrupt Deflate data"},
    // A few hundred bytes claiming 64 megapixels: refused before anything is allocated.
    {"tiff_compressed_far_too_short", Format::Tiff, [] {
       TiffBuilder t = TiffBuilder::Image(16, 4, 1, 8, 1, kLzw);
       // At 8000 x 8000 with 8000 rows per strip there is one strip of 64 million samples, backed
       // by the same few dozen compressed bytes. The expected message names the claimed size.
       return t.Short(259, 5).Long(256, 8000).Long(257, 8000).Long(278, 8000).Build();
     }, "far too short for a 8000x8000 image"},

    {"png_empty", Format::Png, [] { return Bytes{}; }, "not a PNG file"},
    {"png_signature_only", Format::Png, [] { return Cut(GoodPng(), 8); }, "truncated"},
    {"png_cut_in_idat", Format::Png, [] { return Cut(GoodPng(), 50); }, "truncated"},
    {"png_no_iend", Format::Png, [] { return Cut(GoodPng(), GoodPng().size() - 12); }, "truncated"},
    {"png_ihdr_crc", Format::Png, [] { auto b = GoodPng(); b[29] ^= 1; return b; }, "CRC"},
    {"png_idat_crc", Format::Png, [] { auto b = GoodPng(); b[b.size() - 13] ^= 0x10; return b; }, "CRC"},
    {"png_broken_zlib", Format::Png, [] { return PngWithIdat({0x78, 0x9C, 0xFF, 0xFF, 0xFF, 0x00, 0x12}); }, "broken PNG"},
    {"png_too_little_data", Format::Png, [] { return PngWithIdat(testing::Deflate({0, 1, 2, 3, 4, 5, 6})); }, "broken PNG"},
    {"png_zero_width", Format::Png, [] {
       auto b = GoodPng();
       // Zeroes the four width bytes at offset 16.
       b = Patch(b, 16, {0, 0, 0, 0});
       // The CRC covers the chunk type and data: 17 bytes from offset 12, which are 4 type bytes
       // plus 13 IHDR bytes. It is stored big-endian at 12 + 17 = 29, so the CRC check passes and
       // only the zero width is left to refuse.
       const uLong crc = crc32(0L, b.data() + 12, 17);
       return Patch(b, 29, {std::uint8_t(crc >> 24), std::uint8_t(crc >> 16), std::uint8_t(crc >> 8), std::uint8_t(crc)});
     }, "broken PNG"},

    {"bmp_empty", Format::Bmp, [] { return Bytes{}; }, "not a BMP file"},
    {"bmp_header_cut", Format::Bmp, [] { return Cut(GoodBmp(), 30); }, "header is truncated"},
    {"bmp_header_size_huge", Format::Bmp, [] { return Patch(GoodBmp(), 14, {0xFF, 0xFF, 0xFF, 0x7F}); }, "header is truncated"},
    {"bmp_header_size_odd", Format::Bmp, [] { return Patch(GoodBmp(), 14, {20, 0, 0, 0}); }, "header size"},
    {"bmp_huge_width", Format::Bmp, [] { return Patch(GoodBmp(), 18, {0xFF, 0xFF, 0xFF, 0x7F}); }, "too large"},
    {"bmp_negative_width", Format::Bmp, [] { return Patch(GoodBmp(), 18, {0xFE, 0xFF, 0xFF, 0xFF}); }, "no image size"},
    {"bmp_smallest_height", Format::Bmp, [] { return Patch(GoodBmp(), 22, {0, 0, 0, 0x80}); }, "too large"},
    {"bmp_data_beyond_end", Format::Bmp, [] { return Patch(GoodBmp(), 10, {0xF0, 0xFF, 0xFF, 0xFF}); }, "pixel data"},
    {"bmp_pixels_cut", Format::Bmp, [] { return Cut(GoodBmp(), 54 + 12); }, "pixel data"},
    {"bmp_palette_cut", Format::Bmp, [] { return Cut(GoodBmp(8), 54 + 100); }, "colour table"},
    {"bmp_rle8", Format::Bmp, [] { return GoodBmp(8, 1); }, "RLE"},
    {"bmp_bitfields_24", Format::Bmp, [] { return GoodBmp(24, 3); }, "bit fields"},
    {"bmp_depth_7", Format::Bmp, [] { return GoodBmp(7); }, "depth"},

    {"jpeg_empty", Format::Jpeg, [] { return Bytes{}; }, "not a JPEG file"},
    {"jpeg_start_only", Format::Jpeg, [] { return Bytes{0xFF, 0xD8, 0xFF}; }, "broken JPEG"},
    {"jpeg_cut_in_header", Format::Jpeg, [] { return Cut(GoodJpeg(), 100); }, "broken JPEG"},
    {"jpeg_cut_in_data", Format::Jpeg, [] { return Cut(GoodJpeg(), GoodJpeg().size() - 20); }, "broken JPEG"},
    {"jpeg_far_too_short", Format::Jpeg, [] {
       Bytes b = GoodJpeg();
       // Looks for the 0xFF 0xC0 frame header. After the marker come two length bytes and one
       // precision byte, so i + 5 starts the height and then the width. The bound i + 8 keeps the
       // four patched bytes inside the file.
       for (size_t i = 0; i + 8 < b.size(); ++i)
         if (b[i] == 0xFF && b[i + 1] == 0xC0) return Patch(b, i + 5, {0x0F, 0xA0, 0x0F, 0xA0});  // 4000 x 4000
       // If no such header is found, the file is returned whole, and the test then fails with "no
       // error".
       return b;
     }, "far too short for a 4000x4000 picture"},
    {"jpeg_garbage", Format::Jpeg, [] { return Bytes{0xFF, 0xD8, 0x12, 0x34, 0x56, 0xFF, 0xC0, 0xFF, 0xFF, 0x00}; },
     "broken JPEG"},
};

// ScratchDir supplies Write and Path in a folder of its own; each test gets one HostileCase as its
// parameter.
class HostileFiles : public testing::ScratchDir, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileFiles, ThrowAnErrorNamingTheFile) {
  const HostileCase& c = GetParam();
  // Naming the file after the case makes the path in the message specific to this case.
  const std::string path = Write(std::string(c.name) + ".bin", c.make());
  try {
    ReadAny(c.format, path);
    // Reaching this line means the reader accepted the broken file. An exception of any type other
    // than Error is not caught here and fails the test too.
    FAIL() << "no error";
  } catch (const Error& e) {
    const std::string message = e.what();
    // The path must appear in the message as well as the case's fragment, so a message that only
    // gives the reason fails.
    EXPECT_NE(message.find(path), std::string::npos) << message;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

// Case names become the test names, so each one must be unique within kCases.
INSTANTIATE_TEST_SUITE_P(Cases, HostileFiles, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostileFilesFixtures, AreReadableBeforeTheyAreBroken) {
  // The cut and patched cases above mean something only if the whole files decode.
  const std::string dir = ::testing::TempDir();
  // One fixture for each cut or patched base file: both TIFF builds, the PNG, the 24- and 8-bit
  // BMPs and the JPEG.
  const std::pair<Format, Bytes> files[] = {{Format::Tiff, Grey().Build()},
                                            {Format::Tiff, LzwTiff(kLzw)},
                                            {Format::Png, GoodPng()},
                                            {Format::Bmp, GoodBmp()},
                                            {Format::Bmp, GoodBmp(8)},
                                            {Format::Jpeg, GoodJpeg()}};
  for (const auto& [format, bytes] : files) {
    // All fixtures share one path, and each is removed after its read.
    const std::string path = dir + "lumivane_fixture.bin";
    // The temporary stream is flushed and closed at the end of this statement, before the reader
    // opens the path.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    EXPECT_NO_THROW(ReadAny(format, path));
    std::remove(path.c_str());
  }
}

class MissingFiles : public testing::ScratchDir, public ::testing::WithParamInterface<Format> {};

TEST_P(MissingFiles, ThrowAnErrorNamingTheFile) {
  // A path inside the scratch folder that nothing ever writes, so opening it fails with the
  // system's "No such file" reason.
  const std::string path = Path("absent.file");
  try {
    ReadAny(GetParam(), path);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("No such file"), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Readers, MissingFiles,
                         ::testing::Values(Format::Tiff, Format::Png, Format::Bmp, Format::Jpeg, Format::Fits));

// What is not a regular file is refused before anything is read (opening a FIFO would block
// for ever, /dev/zero never ends), and a picture read whole larger than the most a picture
// may be is refused before memory is taken for it (a sparse file: it costs no disk).
enum class Special { Fifo, DevZero, LinkToDevZero, OverLimit };

// One reader paired with one kind of file that is not an ordinary picture file.
struct SpecialCase {
  Format format;
  Special special;
};

// Five formats times four kinds, minus FITS over the limit, makes 19 cases.
std::vector<SpecialCase> SpecialCases() {
  std::vector<SpecialCase> cases;
  for (Format f : {Format::Tiff, Format::Png, Format::Bmp, Format::Jpeg, Format::Fits})
    for (Special s : {Special::Fifo, Special::DevZero, Special::LinkToDevZero, Special::OverLimit})
      if (!(f == Format::Fits && s == Special::OverLimit)) cases.push_back({f, s});  // FITS is read in parts
  return cases;
}

// Indexes both name lists by enumerator value, so they must follow the order of Format and
// Special.
std::string CaseName(const SpecialCase& c) {
  const char* formats[] = {"tiff", "png", "bmp", "jpeg", "fits"};
  const char* specials[] = {"fifo", "dev_zero", "link_to_dev_zero", "over_the_limit"};
  return std::string(formats[static_cast<int>(c.format)]) + "_" + specials[static_cast<int>(c.special)];
}

class SpecialFiles : public testing::ScratchDir, public ::testing::WithParamInterface<SpecialCase> {};

TEST_P(SpecialFiles, AreRefusedWithTheReason) {
  std::string path = Path("frame.pic");
  std::string reason = "not a regular file";
  switch (GetParam().special) {
    case Special::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
    // The device is opened by its own path, so the message names /dev/zero.
    case Special::DevZero: path = "/dev/zero"; break;
    // path stays the link's name, so the expected message names the link, not /dev/zero.
    case Special::LinkToDevZero: std::filesystem::create_symlink("/dev/zero", path); break;
    case Special::OverLimit:
      Write("frame.pic", GoodBmp());
      // Extends the BMP to one byte past the limit without writing data, making a sparse file of
      // kPictureFileLimit.Bytes + 1 bytes.
      ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(platform::kPictureFileLimit.Bytes + 1)), 0);
      // The text spells the limit out, so it holds only while kPictureFileLimit stays at 512 MB.
      reason = "larger than 512 MB, the most a picture may be";
      break;
  }
  try {
    ReadAny(GetParam().format, path);
    FAIL() << "no error";
  } catch (const Error& e) {
    // The whole message is compared exactly, including the quotes around the path.
    EXPECT_EQ(std::string(e.what()), "Cannot read \"" + path + "\": " + reason);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SpecialFiles, ::testing::ValuesIn(SpecialCases()),
                         [](const auto& info) { return CaseName(info.param); });

}  // namespace
}  // namespace lumivane::codecs

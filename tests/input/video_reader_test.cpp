/*
 * Exercises VideoReader on AVI files written by the simulate writer into temporary paths, on files
 * made by ffmpeg when /usr/bin/ffmpeg exists, and on recordings under LUMIVANE_TESTDATA when that
 * variable is set. The helpers build a grey pattern that depends on x, y and the frame number. Any
 * decoded frame can therefore be checked pixel by pixel against the frame index that was asked
 * for. GreyFrame gives the upright, unpadded form of the pattern and GreyDib the padded, bottom-up
 * form. Many tests open each file once per mode in kModes, and every test calls Open before Info
 * or ReadFrame. Failures are checked by the exact text of the thrown Error, which ErrorOf
 * captures.
 */
#include "input/video_reader.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "avi_writer.hpp"
#include "platform/error.hpp"

namespace lumivane::input {
namespace {

using simulate::AviContent;
using simulate::Fcc;

// Files made by the tests; removed when the test program ends.
struct TempFiles {
  // Every path handed out by TempPath. The same name is handed out again by several tests, so a
  // path can appear more than once, and the return value of std::remove is ignored.
  std::vector<std::string> paths;
  // Runs when the static instance in TempPath is destroyed at program exit, so files stay on disk
  // for the whole run.
  ~TempFiles() {
    for (const std::string& p : paths) std::remove(p.c_str());
  }
};

std::string TempPath(const std::string& name) {
  // This is a function-local static: it is built on the first call and destroyed once, after all
  // tests have run.
  static TempFiles files;
  // The process id keeps two concurrent runs of the binary apart. Within one run the same name
  // gives the same path, so a later test overwrites an earlier file. For example, pid 1234 and
  // "cut.avi" give TempDir() + "lumivane_vr_1234_cut.avi".
  std::string path = ::testing::TempDir() + "lumivane_vr_" + std::to_string(getpid()) + "_" + name;
  files.paths.push_back(path);
  return path;
}

std::string WriteAvi(const std::string& name, const AviContent& content) {
  const std::string path = TempPath(name);
  simulate::WriteAviFile(path, content);
  return path;
}

// The message of the Error `f` throws ("" when it throws nothing).
template <class F>
std::string ErrorOf(F&& f) {
  // Only Error is caught; any other exception type propagates out of ErrorOf and fails the test.
  try {
    f();
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

// The cast to uint8_t wraps the result modulo 256. For example, x=2, y=1, frame=1 gives 14+13+29 =
// 56. Neighbouring pixels differ by 7 or 13 and consecutive frames by 29, so a shifted row or a
// wrong frame shows up as a mismatch.
std::uint8_t Grey(int x, int y, int frame) { return static_cast<std::uint8_t>(x * 7 + y * 13 + frame * 29); }

// Stored 8-bit frame (rows top to bottom, no padding) of the grey test pattern.
std::vector<std::uint8_t> GreyFrame(int w, int h, int frame) {
  // The size is computed in size_t so that w*h is not formed in int.
  std::vector<std::uint8_t> f(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) f[static_cast<std::size_t>(y) * w + x] = Grey(x, y, frame);
  return f;
}

// The same frame as padded DIB rows, bottom to top.
std::vector<std::uint8_t> GreyDib(int w, int h, int frame) {
  // Rounds the row length up to a multiple of 4 bytes: w=5 gives 8, and w=4 gives 4.
  const int stride = (w + 3) / 4 * 4;
  // The buffer is zero-filled, so the padding bytes at the end of each row stay 0.
  std::vector<std::uint8_t> f(static_cast<std::size_t>(stride) * h, 0);
  for (int r = 0; r < h; ++r)
    for (int x = 0; x < w; ++x) f[static_cast<std::size_t>(r) * stride + x] = Grey(x, h - 1 - r, frame);
  return f;
}

std::vector<std::uint8_t> GreyPaletteBytes() {
  std::vector<std::uint8_t> p;
  // Builds 256 four-byte entries whose first three bytes all equal i, so index i maps to grey
  // level i and the palette lookup returns the index unchanged.
  for (int i = 0; i < 256; ++i) p.insert(p.end(), {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0});
  return p;
}

void ExpectGreyPattern(const Bitmap24& pic, int w, int h, int frame) {
  ASSERT_EQ(pic.Width(), w);
  ASSERT_EQ(pic.Height(), h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = pic.Pixel(x, y);
      const std::uint8_t v = Grey(x, y, frame);
      // An ASSERT inside a void helper returns at the first bad pixel, so a broken frame reports
      // one mismatch instead of w*h of them.
      ASSERT_TRUE(p[0] == v && p[1] == v && p[2] == v)
          << "frame " << frame << " pixel " << x << "," << y << ": " << int(p[0]) << " want " << int(v);
    }
}

// Frame i is pattern i in DIB layout with the grey palette. Compression is left at its default,
// which the first test expects to be read as "vidsDIB ".
AviContent GreyDibAvi(int w, int h, int frames) {
  AviContent s;
  s.Width = w;
  s.Height = h;
  s.BitCount = 8;
  s.Palette = GreyPaletteBytes();
  for (int i = 0; i < frames; ++i) s.Frames.push_back(GreyDib(w, h, i));
  return s;
}

// Loops over this array so each check runs once with the Stream reader and once with the Indexed
// reader.
const VideoMode kModes[] = {VideoMode::Stream, VideoMode::Indexed};

TEST(VideoReader, Y800IsUprightAndAnEightBitDibIsBottomUp) {
  // The eight bytes are read as two rows of four, which needs no padding. The test expects 4x2 at
  // 8 bits from AviContent's defaults. As Y800 the first stored row is the top row (10..40); as a
  // DIB the rows are bottom-up, so the top row is 50..80.
  const std::vector<std::uint8_t> bytes = {10, 20, 30, 40, 50, 60, 70, 80};
  AviContent y800;
  y800.Compression = Fcc("Y800");
  y800.Frames = {bytes};
  AviContent dib;
  dib.Palette = GreyPaletteBytes();
  dib.Frames = {bytes};
  struct Case {
    AviContent content;
    const char* codecText;
    bool topDownGrey;
    std::uint8_t row0[4];
  };
  const Case cases[] = {
      {y800, "vidsY800", true, {10, 20, 30, 40}},
      {dib, "vidsDIB ", false, {50, 60, 70, 80}},
  };
  for (const Case& c : cases) {
    const std::string path = WriteAvi("orient.avi", c.content);
    VideoReader r;
    r.Open(path, VideoMode::Stream);
    EXPECT_EQ(r.Info().CodecText, c.codecText);
    // Only the Y800 case is expected to report RawCodec; the palette DIB case expects false.
    EXPECT_EQ(r.Info().RawCodec, c.topDownGrey);
    EXPECT_EQ(r.Info().TopDownGrey, c.topDownGrey);
    EXPECT_EQ(r.Info().BitCount, 8);
    EXPECT_FALSE(r.Info().HiVideo);
    EXPECT_EQ(r.Info().Width, 4);
    EXPECT_EQ(r.Info().Height, 2);
    Bitmap24 pic;
    r.ReadFrame(0, pic, nullptr);
    for (int x = 0; x < 4; ++x) {
      // Only bytes 0 and 2 are compared; with the grey palette all three channels hold the same
      // value.
      EXPECT_EQ(pic.Pixel(x, 0)[0], c.row0[x]) << c.codecText;
      EXPECT_EQ(pic.Pixel(x, 0)[2], c.row0[x]) << c.codecText;
    }
  }
}

TEST(VideoReader, EightBitDibHonoursItsColourTable) {
  AviContent s;
  s.Width = 3;
  s.Height = 1;
  // Entry i is (i, 255-i, i/2) in bytes 0, 1 and 2, so the test also fixes which palette byte
  // lands in which pixel byte. For example, index 100 gives 100, 155, 50.
  for (int i = 0; i < 256; ++i) s.Palette.insert(s.Palette.end(), {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i / 2), 0});
  // Three pixel indices plus one zero byte make up the 4-byte row stride.
  s.Frames = {{0, 100, 255, 0}};
  VideoReader r;
  r.Open(WriteAvi("pal.avi", s), VideoMode::Stream);
  Bitmap24 pic;
  r.ReadFrame(0, pic, nullptr);
  const int values[] = {0, 100, 255};
  for (int x = 0; x < 3; ++x) {
    EXPECT_EQ(pic.Pixel(x, 0)[0], values[x]);
    EXPECT_EQ(pic.Pixel(x, 0)[1], 255 - values[x]);
    EXPECT_EQ(pic.Pixel(x, 0)[2], values[x] / 2);
  }
}

// The two files hold the same picture, stored in opposite row orders.
TEST(VideoReader, TopDownAndBottomUpDibsGiveTheSamePicture) {
  const int w = 5, h = 3;
  AviContent up, down;
  up.Width = down.Width = w;
  up.Height = down.Height = h;
  up.BitCount = down.BitCount = 24;
  // NegativeHeight marks rows stored top first. fd is filled top row first and fu bottom row
  // first, so both decode to the same picture.
  down.NegativeHeight = true;
  // For w=5 at 3 bytes per pixel: (15+3)/4*4 = 16, so each row has 1 padding byte.
  const int stride = (w * 3 + 3) / 4 * 4;
  std::vector<std::uint8_t> fu(stride * h), fd(stride * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        const std::uint8_t v = static_cast<std::uint8_t>(x * 40 + y * 9 + c * 3);
        fd[y * stride + x * 3 + c] = v;
        fu[(h - 1 - y) * stride + x * 3 + c] = v;
      }
  up.Frames = {fu};
  down.Frames = {fd};
  Bitmap24 a, b;
  VideoReader r;
  r.Open(WriteAvi("up.avi", up), VideoMode::Stream);
  r.ReadFrame(0, a, nullptr);
  // The same reader is opened again with another file and the other mode, so the test also covers
  // reopening.
  r.Open(WriteAvi("down.avi", down), VideoMode::Indexed);
  r.ReadFrame(0, b, nullptr);
  EXPECT_EQ(a, b);
  // Pixel (0,0), byte 1 is 0*40 + 0*9 + 1*3 = 3.
  EXPECT_EQ(a.Pixel(0, 0)[1], 3);
  // Pixel (4,2), byte 2 is 160 + 18 + 6 = 184, which is the bottom-right pixel.
  EXPECT_EQ(a.Pixel(4, 2)[2], 4 * 40 + 2 * 9 + 6);
}

TEST(VideoReader, SixteenBitGreyFillsOnlyTheMiddleDeepSample) {
  AviContent s;
  s.Width = 3;
  s.Height = 2;
  s.BitCount = 16;
  // Rows of 6 bytes padded to 8; every sample 0x1234.
  s.Frames = {{0x34, 0x12, 0x34, 0x12, 0x34, 0x12, 0, 0, 0x34, 0x12, 0x34, 0x12, 0x34, 0x12, 0, 0}};
  VideoReader r;
  r.Open(WriteAvi("grey16.avi", s), VideoMode::Stream);
  EXPECT_TRUE(r.Info().HiVideo);
  EXPECT_EQ(r.Info().BitCount, 16);
  Bitmap24 pic;
  Image16 deep;
  r.ReadFrame(0, pic, &deep);
  // The deep image is expected to be one column and one row larger than the 3x2 frame; only the
  // inner 3x2 is checked.
  ASSERT_EQ(deep.Width(), 4);
  ASSERT_EQ(deep.Height(), 3);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      // The grey sample goes into byte 1 only; bytes 0 and 2 stay zero.
      EXPECT_EQ(deep.Pixel(x, y)[0], 0);
      EXPECT_EQ(deep.Pixel(x, y)[1], 4660);
      EXPECT_EQ(deep.Pixel(x, y)[2], 0);
      // The 8-bit picture receives the high byte of each sample, 0x12.
      EXPECT_EQ(pic.Pixel(x, y)[0], 0x12);
      EXPECT_EQ(pic.Pixel(x, y)[1], 0x12);
    }
}

TEST(VideoReader, FortyEightBitFramesFillTheDeepFrameBottomUp) {
  AviContent s;
  s.Width = 1;
  s.Height = 2;
  s.BitCount = 48;
  // Stored bottom row first, rows of 6 bytes padded to 8.
  s.Frames = {{1, 0x10, 2, 0x20, 3, 0x30, 0, 0, 4, 0x40, 5, 0x50, 6, 0x60, 0, 0}};
  VideoReader r;
  r.Open(WriteAvi("rgb48.avi", s), VideoMode::Stream);
  EXPECT_TRUE(r.Info().HiVideo);
  Bitmap24 pic;
  Image16 deep;
  r.ReadFrame(0, pic, &deep);
  EXPECT_EQ(deep.Pixel(0, 0)[0], 0x4004);
  EXPECT_EQ(deep.Pixel(0, 0)[2], 0x6006);
  EXPECT_EQ(deep.Pixel(0, 1)[1], 0x2002);
  // The 8-bit picture gets each sample's high byte: 0x4004 gives 0x40, and 0x3003 gives 0x30.
  EXPECT_EQ(pic.Pixel(0, 0)[0], 0x40);
  EXPECT_EQ(pic.Pixel(0, 1)[2], 0x30);
}

// In the first group, bytes AB CD EF give 0xABC0 and 0xEFD0: the nibbles of the middle byte extend
// the outer bytes, and each result sits in the top 12 bits of a 16-bit sample.
TEST(VideoReader, PackedTwelveBitRowsUnpack) {
  struct Case {
    int width;
    std::vector<std::uint8_t> row;  // one stored row, repeated for both rows
    std::vector<std::uint16_t> want;
  };
  const Case cases[] = {
      {5, {0xAB, 0xCD, 0xEF, 0x12, 0x34, 0x56, 0x78, 0x9A}, {0xABC0, 0xEFD0, 0x1230, 0x5640, 0x9A70}},
      {4, {0xAB, 0xCD, 0xEF, 0x12, 0x34, 0x56, 0, 0}, {0xABC0, 0xEFD0, 0x1230, 0x5640}},
  };
  for (const Case& c : cases) {
    AviContent s;
    s.Width = c.width;
    s.Height = 2;
    s.BitCount = 12;
    std::vector<std::uint8_t> frame = c.row;
    frame.insert(frame.end(), c.row.begin(), c.row.end());
    s.Frames = {frame};
    VideoReader r;
    r.Open(WriteAvi("p12.avi", s), VideoMode::Stream);
    EXPECT_TRUE(r.Info().HiVideo);
    EXPECT_EQ(r.Info().BitCount, 12);
    Bitmap24 pic;
    Image16 deep;
    r.ReadFrame(0, pic, &deep);
    ASSERT_EQ(pic.Width(), c.width);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < c.width; ++x) {
        EXPECT_EQ(deep.Pixel(x, y)[1], c.want[x]) << "width " << c.width << " x " << x;
        // Each 8-bit pixel is expected to be the top byte of its deep sample; for example, 0xABC0
        // gives 0xAB.
        EXPECT_EQ(pic.Pixel(x, y)[0], c.want[x] >> 8);
      }
  }
}

TEST(VideoReader, ThirtySixBitStreamsAreRefused) {
  AviContent s;
  s.Width = 2;
  s.Height = 2;
  s.BitCount = 36;
  s.Frames = {std::vector<std::uint8_t>(24, 0)};
  VideoReader r;
  // The refusal happens in Open itself, and the reader must be left closed.
  const std::string msg = ErrorOf([&] { r.Open(WriteAvi("b36.avi", s), VideoMode::Stream); });
  EXPECT_NE(msg.find("36-bit video streams are not supported"), std::string::npos) << msg;
  EXPECT_FALSE(r.IsOpen());
}

TEST(VideoReader, FrameNumbersBeyondTheLastAreWrong) {
  for (VideoMode mode : kModes) {
    VideoReader r;
    r.Open(WriteAvi("count.avi", GreyDibAvi(6, 4, 3)), mode);
    EXPECT_EQ(r.Info().FrameCount, 3);
    EXPECT_EQ(r.Info().LastFrame, 2);
    Bitmap24 pic;
    // Frame 3 is one past LastFrame 2 and -1 is below zero. Both must give this exact text, and
    // the reader must still read frame 2 correctly afterwards.
    EXPECT_EQ(ErrorOf([&] { r.ReadFrame(3, pic, nullptr); }), " Frame number wrong. ");
    EXPECT_EQ(ErrorOf([&] { r.ReadFrame(-1, pic, nullptr); }), " Frame number wrong. ");
    r.ReadFrame(2, pic, nullptr);
    ExpectGreyPattern(pic, 6, 4, 2);
  }
}

TEST(VideoReader, AStreamStartOffsetKeepsEveryFrameReachable) {
  AviContent s = GreyDibAvi(4, 2, 4);
  // With a stream start of 3, frame k must still give pattern k in both modes. The reader's frame
  // numbers therefore start at the first stored frame.
  s.Start = 3;
  for (VideoMode mode : kModes) {
    VideoReader r;
    r.Open(WriteAvi("start.avi", s), mode);
    EXPECT_EQ(r.Info().FrameCount, 4);
    Bitmap24 pic;
    for (int k = 0; k < 4; ++k) {
      r.ReadFrame(k, pic, nullptr);
      ExpectGreyPattern(pic, 4, 2, k);
    }
  }
}

// Rows of 7 bytes with no padding. A reader that assumed 4-byte alignment (stride 8) would shift
// each later row by one more byte.
TEST(VideoReader, UnpaddedEightBitRowsDoNotShear) {
  AviContent s;
  s.Width = 7;
  s.Height = 3;
  s.Compression = Fcc("K3CC");
  // K3CC rows are DIB rows: bottom to top; these are written without padding.
  std::vector<std::uint8_t> f;
  for (int r = 0; r < 3; ++r)
    for (int x = 0; x < 7; ++x) f.push_back(Grey(x, 2 - r, 0));
  s.Frames = {f};
  VideoReader r;
  r.Open(WriteAvi("k3cc.avi", s), VideoMode::Stream);
  EXPECT_TRUE(r.Info().RawCodec);
  EXPECT_FALSE(r.Info().TopDownGrey);
  Bitmap24 pic;
  r.ReadFrame(0, pic, nullptr);
  ExpectGreyPattern(pic, 7, 3, 0);
}

TEST(VideoReader, OpenFailuresUseTheReaderMessages) {
  const std::string text = TempPath("notavideo.avi");
  {
    std::ofstream f(text);
    f << "this is not a video file at all\n";
  }
  AviContent unknown = GreyDibAvi(4, 2, 1);
  unknown.Compression = Fcc("ZZZZ");
  AviContent unprintable = GreyDibAvi(4, 2, 1);  // a raw mosaic's tag: bytes that are no letters
  unprintable.Compression = Fcc("\x01RG\x08");
  struct Case {
    std::string path;
    std::string want;
  };
  // The cases are, in order: a path that was never written, a text file, an unknown tag, and a tag
  // that is not letters. The last two expect the message to include the stream type and the tag.
  const Case cases[] = {
      {TempPath("missing.avi"), "Failed to open AVI file: FILEOPEN ERROR"},
      {text, "Failed to open AVI file: BADFORMAT ERROR"},
      {WriteAvi("zzzz.avi", unknown), "Failed to start AVI decompression, codec:vidsZZZZ"},
      {WriteAvi("unprintable.avi", unprintable), "Failed to start AVI decompression, codec:vids[01]RG[08]"},
  };
  for (const Case& c : cases) {
    VideoReader r;
    EXPECT_EQ(ErrorOf([&] { r.Open(c.path, VideoMode::Stream); }), c.want) << c.path;
    // Every failed Open must leave the reader closed.
    EXPECT_FALSE(r.IsOpen());
  }
}

TEST(VideoReader, AFileWithoutVideoHasNoStream) {
  AviContent audio = GreyDibAvi(4, 2, 1);
  // The only stream is marked as audio, so there is no video stream to find.
  audio.StreamType = "auds";
  VideoReader r;
  const std::string msg = ErrorOf([&] { r.Open(WriteAvi("auds.avi", audio), VideoMode::Stream); });
  // rfind with position 0 checks that the message starts with this text; the rest of the message
  // is not checked.
  EXPECT_EQ(msg.rfind("Failed to open AVI", 0), 0u) << msg;
}

// Every read of a damaged file either gives the right frame or raises Error.
void ReadAllOrFail(const std::string& path, int w, int h, int frames, int* failures) {
  for (VideoMode mode : kModes) {
    VideoReader r;
    try {
      r.Open(path, mode);
    } catch (const Error&) {
      ++*failures;
      continue;
    }
    Bitmap24 pic;
    // Mixes valid frames with frames and frames+1, which are past the end, then reads 0 again to
    // check that the reader recovers after a failed read.
    for (int k : {0, 1, frames - 1, 2, frames, frames + 1, 0}) {
      try {
        r.ReadFrame(k, pic, nullptr);
        // A read past the end that returns without an Error fails the test here.
        ASSERT_LT(k, frames);
        ExpectGreyPattern(pic, w, h, k);
      } catch (const Error&) {
        ++*failures;
      }
    }
  }
}

TEST(VideoReader, TruncatedAndCorruptFilesRaiseErrors) {
  const int w = 16, h = 8, n = 6;
  const std::vector<std::uint8_t> good = simulate::MakeAvi(GreyDibAvi(w, h, n));
  // Assumes the file ends with the n frame chunks (w*h bytes of data plus an 8-byte header each),
  // followed by an index of 8 + 16*n bytes, with 4 more bytes before the frames. For 16x8x6 this
  // gives size - 816 - 104 - 4.
  const std::size_t moviStart = good.size() - n * (w * h + 8) - (8 + 16 * n) - 4;

  // Cut in the middle of movi: the later frames are gone.
  {
    // Keeps two whole frame chunks and 40 bytes of the third.
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + moviStart + 2 * (w * h + 8) + 40);
    const std::string path = TempPath("cut.avi");
    simulate::WriteAviBytes(path, cut);
    int failures = 0;
    ReadAllOrFail(path, w, h, n, &failures);
    EXPECT_GT(failures, 0);
    VideoReader r;
    r.Open(path, VideoMode::Stream);
    Bitmap24 pic;
    // Frame 1 lies wholly within the kept bytes, so the Stream reader must decode it.
    r.ReadFrame(1, pic, nullptr);
    ExpectGreyPattern(pic, w, h, 1);
    EXPECT_EQ(ErrorOf([&] { r.ReadFrame(n - 1, pic, nullptr); }).empty(),
              r.Info().LastFrame < n - 1);
  }
  // Other cuts, including inside the headers.
  for (std::size_t len : {std::size_t{12}, std::size_t{100}, std::size_t{200}, moviStart,
                          moviStart + 9, good.size() - 20}) {
    // The lengths cut inside the RIFF header, inside the stream headers, at the start of the frame
    // data, 9 bytes into it, and just before the end. Only the checks inside ReadAllOrFail apply;
    // no failure count is required.
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + len);
    const std::string path = TempPath("cut2.avi");
    simulate::WriteAviBytes(path, cut);
    int failures = 0;
    ReadAllOrFail(path, w, h, n, &failures);
  }
  // Index entries pointing anywhere, with any sizes.
  std::mt19937 rng(7);
  for (int round = 0; round < 8; ++round) {
    std::vector<std::uint8_t> bad = good;
    // The index entries are the last 16*n bytes of the file.
    const std::size_t idx = good.size() - 16 * n;
    for (int i = 0; i < n; ++i)
      for (int b = 8; b < 16; ++b) bad[idx + 16 * i + b] = static_cast<std::uint8_t>(rng());
    const std::string path = TempPath("badidx.avi");
    simulate::WriteAviBytes(path, bad);
    int failures = 0;
    ReadAllOrFail(path, w, h, n, &failures);
  }
  // Flipped bytes in the headers.
  for (int round = 0; round < 24; ++round) {
    std::vector<std::uint8_t> bad = good;
    // Flips bits in one byte between offset 12 and the frame data. The mask 1..255 is never 0, so
    // the byte always changes.
    bad[12 + rng() % (moviStart - 12)] ^= static_cast<std::uint8_t>(1 + rng() % 255);
    const std::string path = TempPath("flip.avi");
    simulate::WriteAviBytes(path, bad);
    for (VideoMode mode : kModes) {
      VideoReader r;
      try {
        r.Open(path, mode);
        Bitmap24 pic;
        // The loop is capped at 8 frames, so a damaged header that claims a huge LastFrame cannot
        // make it run long. Only an Error may escape; any other exception fails the test.
        for (int k = 0; k <= r.Info().LastFrame && k < 8; ++k) r.ReadFrame(k, pic, nullptr);
      } catch (const Error&) {
      }
    }
  }
}

// Reads every frame in order, then in a shuffled order with repeats, in both modes.
void ExpectRandomOrderMatchesSequential(const std::string& path) {
  // The reference frames are read in order by the Stream reader.
  std::vector<Bitmap24> seq;
  {
    VideoReader r;
    r.Open(path, VideoMode::Stream);
    for (int k = 0; k <= r.Info().LastFrame; ++k) {
      Bitmap24 pic;
      r.ReadFrame(k, pic, nullptr);
      seq.push_back(pic);
    }
  }
  ASSERT_FALSE(seq.empty());
  std::vector<int> order;
  for (int k = 0; k < static_cast<int>(seq.size()); ++k) order.push_back(k);
  std::mt19937 rng(11);
  std::shuffle(order.begin(), order.end(), rng);
  // Appends a repeat of the last shuffled frame, then the final frame, then frame 0. This covers
  // reading the same frame twice and jumping back to the start.
  order.push_back(order.back());
  order.push_back(static_cast<int>(seq.size()) - 1);
  order.push_back(0);
  for (VideoMode mode : kModes) {
    VideoReader r;
    r.Open(path, mode);
    EXPECT_EQ(r.Info().FrameCount, static_cast<int>(seq.size()));
    Bitmap24 pic;
    for (int k : order) {
      SCOPED_TRACE(k);
      r.ReadFrame(k, pic, nullptr);
      // Both modes must match the sequential Stream reads exactly.
      ASSERT_TRUE(pic == seq[k]) << path << " frame " << k << " mode " << static_cast<int>(mode);
    }
  }
}

TEST(VideoReader, RawFramesReadInAnyOrder) {
  // A width of 10 gives a 12-byte stride, so row padding is exercised.
  ExpectRandomOrderMatchesSequential(WriteAvi("order.avi", GreyDibAvi(10, 6, 9)));
}

// --- Files written by the ffmpeg command-line tool ---

bool HaveFfmpeg() { return access("/usr/bin/ffmpeg", X_OK) == 0; }

// Converts raw grey frames of w x h with ffmpeg into `name`; "" when ffmpeg fails.
std::string EncodeGrey(const std::string& raw, const std::string& name, int w, int h, const std::string& outArgs) {
  const std::string out = TempPath(name);
  const std::string cmd = "/usr/bin/ffmpeg -nostdin -loglevel error -y -f rawvideo -pix_fmt gray -video_size " +
                          std::to_string(w) + "x" + std::to_string(h) + " -framerate 25 -i '" + raw +
                          "' " + outArgs + " '" + out + "'";
  // Returns "" on a nonzero exit status; callers stop on an empty path.
  if (std::system(cmd.c_str()) != 0) return "";
  return out;
}

// Writes `frames` frames of the grey pattern as raw bytes and converts them with ffmpeg.
std::string Ffmpeg(const std::string& name, int w, int h, int frames, const std::string& outArgs) {
  // The raw file holds the frames back to back, in the upright unpadded layout that GreyFrame
  // produces.
  const std::string raw = TempPath(name + ".gray");
  {
    std::ofstream f(raw, std::ios::binary);
    for (int i = 0; i < frames; ++i) {
      const std::vector<std::uint8_t> fr = GreyFrame(w, h, i);
      f.write(reinterpret_cast<const char*>(fr.data()), static_cast<std::streamsize>(fr.size()));
    }
  }
  return EncodeGrey(raw, name, w, h, outArgs);
}

TEST(VideoReaderFfmpeg, Y800RowsAreTopDownAndUnpadded) {
  if (!HaveFfmpeg()) { GTEST_SKIP() << "ffmpeg missing"; }
  const int w = 30, h = 20, n = 5;
  const std::string path = Ffmpeg("y800.avi", w, h, n, "-c:v rawvideo -pix_fmt gray");
  ASSERT_FALSE(path.empty());
  for (VideoMode mode : kModes) {
    VideoReader r;
    r.Open(path, mode);
    EXPECT_EQ(r.Info().CodecText, "vidsY800");
    EXPECT_TRUE(r.Info().TopDownGrey);
    EXPECT_EQ(r.Info().FrameCount, n);
    Bitmap24 pic;
    // Reads out of order to check that frames are located and not merely read in sequence.
    for (int k : {0, 3, 4, 1}) {
      r.ReadFrame(k, pic, nullptr);
      ExpectGreyPattern(pic, w, h, k);
    }
  }
  ExpectRandomOrderMatchesSequential(path);
}

TEST(VideoReaderFfmpeg, LosslessCompressedFramesDecodeExactly) {
  if (!HaveFfmpeg()) { GTEST_SKIP() << "ffmpeg missing"; }
  const int w = 32, h = 24, n = 14;
  // With -g 5, keyframes fall every 5 frames. Reading 9 and then 4 forces the reader to go back to
  // an earlier keyframe and decode forward.
  const std::string path = Ffmpeg("ffv1.avi", w, h, n, "-c:v ffv1 -g 5 -pix_fmt gray");
  ASSERT_FALSE(path.empty());
  for (VideoMode mode : kModes) {
    VideoReader r;
    r.Open(path, mode);
    EXPECT_EQ(r.Info().CodecText, "vidsFFV1");
    EXPECT_FALSE(r.Info().RawCodec);
    // The compressed stream is expected to report a BitCount of 0.
    EXPECT_EQ(r.Info().BitCount, 0);
    EXPECT_EQ(r.Info().FrameCount, n);
    Bitmap24 pic;
    for (int k : {0, 1, 2, 9, 4, 13, 12, 7}) {
      r.ReadFrame(k, pic, nullptr);
      ExpectGreyPattern(pic, w, h, k);
    }
    EXPECT_EQ(ErrorOf([&] { r.ReadFrame(n, pic, nullptr); }), " Frame number wrong. ");
  }
  ExpectRandomOrderMatchesSequential(path);
}

// Frames with a distinct brightness each, recognisable after lossy compression.
double Mean(const Bitmap24& pic) {
  double s = 0;
  for (std::size_t i = 0; i < pic.Bytes(); ++i) s += pic.Data()[i];
  return s / static_cast<double>(pic.Bytes());
}

std::string FfmpegLevels(const std::string& name, int w, int h, int frames, const std::string& outArgs) {
  const std::string raw = TempPath(name + ".gray");
  {
    std::ofstream f(raw, std::ios::binary);
    for (int i = 0; i < frames; ++i)
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) f.put(static_cast<char>(20 + 8 * i + (((x / 8 + y / 8) % 2) ? 30 : 0)));
  }
  return EncodeGrey(raw, name, w, h, outArgs);
}

TEST(VideoReaderFfmpeg, LossyStreamsFindEveryFrame) {
  if (!HaveFfmpeg()) { GTEST_SKIP() << "ffmpeg missing"; }
  const int w = 64, h = 48, n = 24;
  struct Case {
    const char* name;
    const char* args;
    const char* codecText;  // nullptr: not checked
  };
  // The mpeg2 case uses B-frames (-bf 2), so decode order differs from display order. The two last
  // cases write MPEG program streams rather than AVI.
  const Case cases[] = {
      {"mjpeg.avi", "-c:v mjpeg -q:v 2 -pix_fmt yuvj420p", "vidsMJPG"},
      {"mpeg4.avi", "-c:v mpeg4 -q:v 2 -g 7 -bf 0", nullptr},
      {"mpeg2.mpg", "-c:v mpeg2video -q:v 2 -g 6 -bf 2 -f mpeg", nullptr},
      {"mpeg1.mpeg", "-c:v mpeg1video -q:v 2 -g 5 -f mpeg", nullptr},
  };
  for (const Case& c : cases) {
    const std::string path = FfmpegLevels(c.name, w, h, n, c.args);
    ASSERT_FALSE(path.empty()) << c.name;
    SCOPED_TRACE(c.name);
    for (VideoMode mode : kModes) {
      SCOPED_TRACE(static_cast<int>(mode));
      VideoReader r;
      r.Open(path, mode);
      if (c.codecText) {
        EXPECT_EQ(r.Info().CodecText, c.codecText);
      }
      EXPECT_EQ(r.Info().FrameCount, n) << c.name;
      Bitmap24 pic;
      for (int k : {0, 1, 17, 5, 23, 22, 6, 0, 12}) {
        r.ReadFrame(k, pic, nullptr);
        ASSERT_EQ(pic.Width(), w);
        // Neighbouring frames differ in mean by 8, so a tolerance of 2.5 rejects an off-by-one
        // frame while allowing for lossy error.
        EXPECT_NEAR(Mean(pic), 20 + 8 * k + 15, 2.5) << c.name << " frame " << k;
      }
      EXPECT_EQ(ErrorOf([&] { r.ReadFrame(n, pic, nullptr); }), " Frame number wrong. ");
    }
    ExpectRandomOrderMatchesSequential(path);
  }
}

// --- Real recordings ---

std::string Recording(const char* name) {
  // An unset or empty variable gives "", which the tests turn into a skip.
  const char* d = std::getenv("LUMIVANE_TESTDATA");
  if (!d || !*d) return "";
  return std::string(d) + "/recordings/" + name;
}

TEST(VideoReaderRecordings, Y800MoonCrop) {
  const std::string path = Recording("moon_crop256_y800_ffmpeg.avi");
  if (path.empty()) { GTEST_SKIP() << "LUMIVANE_TESTDATA not set"; }
  for (VideoMode mode : kModes) {
    VideoReader r;
    r.Open(path, mode);
    EXPECT_EQ(r.Info().CodecText, "vidsY800");
    EXPECT_EQ(r.Info().Width, 256);
    EXPECT_EQ(r.Info().Height, 256);
    EXPECT_EQ(r.Info().FrameCount, 101);
    EXPECT_EQ(r.Info().LastFrame, 100);
    Bitmap24 pic;
    r.ReadFrame(100, pic, nullptr);
    EXPECT_EQ(ErrorOf([&] { r.ReadFrame(101, pic, nullptr); }), " Frame number wrong. ");
  }
  ExpectRandomOrderMatchesSequential(path);
}

TEST(VideoReaderRecordings, TopDownAndBottomUpCropsReadAlike) {
  const std::string down = Recording("moon_crop128_bgr24_topdown_ffmpeg.avi");
  if (down.empty()) { GTEST_SKIP() << "LUMIVANE_TESTDATA not set"; }
  const std::string up = Recording("moon_crop128_bgr24_bottomup_ffmpeg.avi");
  VideoReader a, b;
  a.Open(down, VideoMode::Stream);
  // The top-down file is read by the Stream reader and the bottom-up file by the Indexed reader,
  // so agreement covers both row order and reader mode.
  b.Open(up, VideoMode::Indexed);
  ASSERT_EQ(a.Info().FrameCount, 16);
  ASSERT_EQ(b.Info().FrameCount, 16);
  EXPECT_EQ(a.Info().BitCount, 24);
  Bitmap24 pa, pb;
  for (int k = 0; k < 16; ++k) {
    a.ReadFrame(k, pa, nullptr);
    b.ReadFrame(k, pb, nullptr);
    ASSERT_EQ(pa.Width(), 128);
    ASSERT_TRUE(pa == pb) << "frame " << k;
  }
}

TEST(VideoReaderRecordings, CompressedMoonVideoDecodes) {
  const std::string path = Recording("pss_short_video_moon_divx.avi");
  if (path.empty()) { GTEST_SKIP() << "LUMIVANE_TESTDATA not set"; }
  Bitmap24 seq50;
  {
    VideoReader r;
    r.Open(path, VideoMode::Stream);
    EXPECT_EQ(r.Info().Width, 1280);
    EXPECT_EQ(r.Info().Height, 960);
    EXPECT_EQ(r.Info().FrameCount, 101);
    EXPECT_FALSE(r.Info().RawCodec);
    Bitmap24 pic;
    // Frames 0..50 are read in order, and frame 50 is kept as the reference for the random jumps
    // below.
    for (int k = 0; k <= 50; ++k) r.ReadFrame(k, k == 50 ? seq50 : pic, nullptr);
    // A mean above 5 shows that frame 50 is not a black frame.
    EXPECT_GT(Mean(seq50), 5.0);
  }
  for (VideoMode mode : kModes) {
    VideoReader r;
    r.Open(path, mode);
    Bitmap24 pic;
    // Jumping to 100 and then back to 50 must give the same picture as the sequential read.
    r.ReadFrame(100, pic, nullptr);
    r.ReadFrame(50, pic, nullptr);
    EXPECT_TRUE(pic == seq50);
  }
}

}  // namespace
}  // namespace lumivane::input

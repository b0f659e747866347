// SER recordings: header checks against hostile files, sample values at every depth and
// byte order, the 8-bit view, the colour set-up, frame count cuts, large offsets, slot
// reads in parallel and the real recordings.
#include "input/ser_reader.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "input/video_reader.hpp"
#include "input_fixture.hpp"
#include "platform/error.hpp"

namespace fs = std::filesystem;

namespace lumivane::input {

namespace {

// Defaults describe a valid 4 x 2, 8-bit, single-frame mono file, so each test only changes the
// fields it needs. The designated initialisers used later must name fields in this declaration
// order.
struct SerFields {
  std::string FileId = "LUCAM-RECORDER";
  std::int32_t ColorId = 0;
  std::int32_t LittleEndian = 0;
  std::int32_t Width = 4, Height = 2, Depth = 8;
  std::int32_t Frames = 1;
};

// Writes v as four bytes, lowest first, at offset `at`. Negative values go in as their
// two's-complement bit pattern, which is how the hostile cases get negative widths, depths and
// counts into a header.
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(u >> (8 * i));
}

// Builds a zero-filled header of kSerHeaderBytes bytes. The file id fills at most the first 14
// bytes, and the six 32-bit fields follow from offset 18 at four-byte steps. Bytes not written
// here stay zero.
std::vector<std::uint8_t> Header(const SerFields& f) {
  std::vector<std::uint8_t> b(kSerHeaderBytes, 0);
  std::copy_n(f.FileId.begin(), std::min<std::size_t>(f.FileId.size(), 14), b.begin());
  Put32(b, 18, f.ColorId);
  Put32(b, 22, f.LittleEndian);
  Put32(b, 26, f.Width);
  Put32(b, 30, f.Height);
  Put32(b, 34, f.Depth);
  Put32(b, 38, f.Frames);
  return b;
}

// The ASSERT only ends this helper, not the calling test, so a failed write shows up as a fatal
// failure while the caller carries on.
void WriteBytes(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good());
}

// A whole file: the header and `data` after it.
std::string WriteSer(const fs::path& p, const SerFields& f, const std::vector<std::uint8_t>& data) {
  // Header first, then the sample bytes exactly as given. No check is made that `data` matches the
  // header's frame size, so short or long files can be built on purpose.
  std::vector<std::uint8_t> bytes = Header(f);
  bytes.insert(bytes.end(), data.begin(), data.end());
  WriteBytes(p, bytes);
  return p.string();
}

// 16-bit words stored low byte first.
void PushWord(std::vector<std::uint8_t>& data, std::uint16_t w) {
  // Low byte first, which is the order the readers take when the byte-order flag is anything other
  // than 1.
  data.push_back(static_cast<std::uint8_t>(w & 0xFF));
  data.push_back(static_cast<std::uint8_t>(w >> 8));
}

// Frames of w x h 8-bit samples, sample (x, y) of frame k = (k * 31 + x * 7 + y * 13) & 0xFF.
std::vector<std::uint8_t> Pattern8(int w, int h, int frames) {
  // Frames follow one another, each row by row from the top. Example: frame 2, pixel (1, 1) is (62
  // + 7 + 13) & 0xFF = 82.
  std::vector<std::uint8_t> d;
  for (int k = 0; k < frames; ++k)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) d.push_back(static_cast<std::uint8_t>((k * 31 + x * 7 + y * 13) & 0xFF));
  return d;
}

// An unset or empty LUMIVANE_TESTDATA gives an empty path, which the real-recording tests take as
// the signal to skip.
std::string Recording(const char* name) {
  const char* d = std::getenv("LUMIVANE_TESTDATA");
  if (!d || !*d) return "";
  return std::string(d) + "/recordings/" + name;
}

// Reads the whole file into memory. A missing file gives an empty vector rather than an error.
std::vector<std::uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SerFixture : public InputFixture {
 protected:
  // The SER controls must be registered before any test opens a file, because opening sets debayer
  // and colour-stack controls by name.
  void SetUp() override {
    InputFixture::SetUp();
    RegisterSerControls(s.Controls);
  }
  std::string Path(const char* name) const { return (dir / name).string(); }

  // Holds the main reader and the worker slot readers that the session functions open, read and
  // close.
  SerReaders r;
};

// --- the worked examples -------------------------------------------------------------

// 4 x 2, 12 bits, 3 frames; frame k holds the words ((32 + 4y + x + k) << 4).
std::string TwelveBit(const fs::path& p) {
  // Each sample is stored as (30 + 4y + x + k) << 4, so the 12-bit value sits in the top bits of
  // the word. Frame 0 then holds 30 .. 37 and frame 2 holds 32 .. 39.
  std::vector<std::uint8_t> data;
  for (int k = 0; k < 3; ++k)
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) PushWord(data, static_cast<std::uint16_t>((32 + 4 * y + x + k - 2) << 4));
  SerFields f;
  f.Depth = 12;
  f.Frames = 3;
  return WriteSer(p, f, data);
}

// Frame 2: the samples are 32 .. 39, and the range is the power of two at or above 39, which is
// 64. Grey is round(v * 255 / 65): 32 gives 125.54, so 126, and 39 gives exactly 153, the same in
// all three channels.
TEST_F(SerFixture, TwelveBitFrameTwoGivesSamplesAndView) {
  SerFile file;
  file.Open(TwelveBit(dir / "twelve.ser"));
  FloatPlane raw;
  Bitmap24 view;
  const SerFrameStats st = file.ReadFrame(2, raw, view, false);
  ASSERT_EQ(raw.Width(), 4);
  ASSERT_EQ(raw.Height(), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(raw(x, y), 32 + 4 * y + x) << x << "," << y;
  EXPECT_EQ(st.Min, 32);
  EXPECT_EQ(st.Max, 39);
  EXPECT_EQ(SerViewRange(st.Max, 12, false), 64);
  EXPECT_EQ(view.Pixel(0, 0)[0], 126);
  EXPECT_EQ(view.Pixel(3, 1)[0], 153);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(view.Pixel(3, 1)[c], 153);
}

// Opening a file reads frame 0 into the session straight away, and the view is built from that
// frame's own range of 64.
TEST_F(SerFixture, SessionOpensShowsFrameZeroAndReadsOthers) {
  const std::string p = TwelveBit(dir / "twelve.ser");
  ReadSerHeader(s, r, p);
  EXPECT_TRUE(s.Recording.IsSer);
  EXPECT_EQ(s.FrameW, 4);
  EXPECT_EQ(s.FrameH, 2);
  EXPECT_EQ(s.Recording.SourceBits, 12);
  EXPECT_EQ(r.Main.Header().FrameCount, 3);
  EXPECT_TRUE(SerOpenWarnings(r.Main).empty());
  ASSERT_EQ(s.Work.Bitmap.Width(), 4);
  EXPECT_EQ(s.Work.RawPlane(0, 0), 30);  // frame 0 holds 30 .. 37
  EXPECT_EQ(s.Work.Bitmap.Pixel(0, 0)[1], 118);  // round(30 * 255 / 65)

  ReadSerFrame(s, r, 2);
  EXPECT_EQ(s.Work.RawPlane(3, 1), 39);
  EXPECT_EQ(s.Work.Bitmap.Pixel(3, 1)[2], 153);
}

// Frames 3 and 4 lie past the count of 3, and -1 and 50000 are far outside it. ReadSerFrame leaves
// the bitmap and raw plane untouched for each of them, while SerFile::ReadFrame throws for the
// same kind of frame.
TEST_F(SerFixture, FrameOutsideTheCountLeavesTheImageAsItWas) {
  ReadSerHeader(s, r, TwelveBit(dir / "twelve.ser"));
  ReadSerFrame(s, r, 1);
  const Bitmap24 before = s.Work.Bitmap;
  // Keeps a copy of the samples so each out-of-range read can be compared value by value.
  const std::vector<float> raw(s.Work.RawPlane.Data(), s.Work.RawPlane.Data() + s.Work.RawPlane.Size());
  for (int n : {3, 4, -1, 50000}) {
    ReadSerFrame(s, r, n);
    EXPECT_EQ(s.Work.Bitmap, before) << n;
    EXPECT_TRUE(std::equal(raw.begin(), raw.end(), s.Work.RawPlane.Data())) << n;
  }
  FloatPlane plane;
  EXPECT_THROW(r.Main.ReadFrame(3, plane), Error);
}

// --- sample values by depth and byte order -----------------------------------------------

struct SampleCase {
  // Bits per sample, from 8 to 16.
  int Depth;
  // The header's byte-order flag. Only the value 1 swaps the bytes.
  std::int32_t LittleEndian;
  std::uint8_t First, Second;  // the two stored bytes
  // The sample the reader must give after applying the byte order and the shift down by 16 minus
  // the depth.
  int Expected;
};

// Deep samples are read as a 16-bit word and shifted right by 16 minus the depth, so low bits
// below the depth are dropped. Example: bytes 0xF0 0xFF at 12 bits form 0xFFF0, and 0xFFF0 >> 4
// gives 4095. At 8 bits each byte is a sample and the flag has no effect.
TEST_F(SerFixture, SampleValuesFollowDepthAndByteOrder) {
  const SampleCase cases[] = {
      {16, 1, 0x12, 0x34, 0x1234},       // flag 1: the bytes are swapped
      {16, 0, 0x12, 0x34, 0x3412},       // flag 0: taken as stored, low byte first
      {16, 2, 0x12, 0x34, 0x3412},       // any other flag: as stored
      {16, -1, 0x12, 0x34, 0x3412},
      {12, 0, 0xF0, 0xFF, 4095},         // 0xFFF0 >> 4
      {12, 1, 0xFF, 0xF0, 4095},
      {9, 0, 0xFF, 0xFF, 511},
      {10, 0, 0x00, 0x80, 512},          // 0x8000 >> 6
      {11, 0, 0x3F, 0x00, 1},            // 0x003F >> 5
      {13, 0, 0x07, 0x00, 0},            // low bits below the depth are dropped
      {14, 1, 0x80, 0x00, 0x2000},
      {15, 0, 0x02, 0x00, 1},
      {8, 0, 0xC8, 0x00, 200},           // 8 bits: one byte a sample
      {8, 1, 0xC8, 0x00, 200},           // the flag does not touch bytes
  };
  for (const SampleCase& c : cases) {
    SerFields f;
    f.Depth = c.Depth;
    f.LittleEndian = c.LittleEndian;
    f.Width = 2;
    f.Height = 1;
    // Pixel 0 holds the case's bytes; pixel 1 (8-bit) holds the second byte.
    const std::string p = WriteSer(dir / "sample.ser", f, {c.First, c.Second, c.First, c.Second});
    SerFile file;
    file.Open(p);
    FloatPlane raw;
    file.ReadFrame(0, raw);
    EXPECT_EQ(raw(0, 0), c.Expected) << "depth " << c.Depth << " flag " << c.LittleEndian;
    if (c.Depth == 8) {
      EXPECT_EQ(raw(1, 0), c.Second);
    }
  }
}

// The view alone (what alignment reads) is the view ReadFrame makes, for every depth and
// byte order, at the frame's own range and at the full depth; a colour file's too. The grey
// picture alone holds the view's grey levels. A file
// cut inside a frame is refused the same way.
TEST_F(SerFixture, ViewAloneEqualsTheViewBesideTheSamples) {
  // ColorId 0 is plain mono, 8 is a mosaic id that the colour set-up test shows turns on
  // debayering, and 100 and 101 are three-sample layouts.
  struct Case {
    int Depth, LittleEndian, ColorId;
  };
  // Covers both byte orders at 12 and 16 bits, a mosaic at 10 bits, and the two three-channel
  // layouts, one at each end of the depth range.
  const Case cases[] = {{8, 0, 0}, {12, 0, 0}, {12, 1, 0}, {16, 0, 0}, {16, 1, 0}, {10, 0, 8}, {8, 0, 100}, {16, 1, 101}};
  // A fixed seed keeps the random samples, and so any failure, the same on every run.
  std::mt19937 rng(7);
  for (const Case& c : cases) {
    const int w = 13, h = 5, frames = 2;
    const bool deep = c.Depth > 8;
    const int channels = c.ColorId >= 100 ? 3 : 1;
    std::vector<std::uint8_t> data(static_cast<size_t>(w) * h * frames * channels * (deep ? 2 : 1));
    // The second frame darker: another range for its view.
    std::uniform_int_distribution<int> byte(0, 255);
    // The buffer holds exactly two frames, so its second half is frame 1. Dividing those bytes by
    // 3 lowers that frame's maximum, which gives it a smaller view range than frame 0.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(byte(rng) / (i < data.size() / 2 ? 1 : 3));
    SerFields f{.Width = w, .Height = h, .Depth = c.Depth, .Frames = frames};
    f.LittleEndian = c.LittleEndian;
    f.ColorId = c.ColorId;
    const std::string p = WriteSer(dir / "view.ser", f, data);
    // `full` false takes the frame's own range and true takes 2^depth, so both ways of computing
    // the range are compared.
    for (bool full : {false, true}) {
      // Two separate files are used so that ReadView on b cannot reuse state left by ReadFrame on
      // a.
      SerFile a, b;
      a.Open(p);
      b.Open(p);
      for (int n = 0; n < frames; ++n) {
        FloatPlane raw;
        Bitmap24 both, alone;
        const SerFrameStats sa = a.ReadFrame(n, raw, both, full), sb = b.ReadView(n, alone, full);
        EXPECT_EQ(sa.Min, sb.Min);
        EXPECT_EQ(sa.Max, sb.Max);
        ASSERT_EQ(alone.Bytes(), both.Bytes());
        EXPECT_TRUE(std::equal(both.Data(), both.Data() + both.Bytes(), alone.Data()))
            << "depth " << c.Depth << " colour id " << c.ColorId << " frame " << n << (full ? " full depth" : "");
        // Colour views hold a separate sample in each channel, so no single grey level would match
        // them.
        if (channels == 3) continue;
        Plane<std::uint8_t> grey;
        b.ReadGrey(n, grey, full);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) ASSERT_EQ(grey(x, y), both.Pixel(x, y)[1]) << x << "," << y << " depth " << c.Depth;
      }
    }
  }
  // Four 8-byte frames are announced. Cutting the file to the header, 8 bytes and 3 more after
  // opening leaves frame 0 whole and frame 1 with only 3 of its bytes.
  const std::string cut = WriteSer(dir / "cut.ser", SerFields{.Frames = 4}, Pattern8(4, 2, 4));
  SerFile file;
  file.Open(cut);
  fs::resize_file(cut, kSerHeaderBytes + 8 + 3);
  Bitmap24 view;
  // Frame 0 still lies wholly inside the cut file, so it reads. Frame 1 runs past the new end, and
  // frame 4 is past the count of 4 taken at opening, so both throw.
  EXPECT_NO_THROW(file.ReadView(0, view, false));
  EXPECT_THROW(file.ReadView(1, view, false), Error);
  EXPECT_THROW(file.ReadView(4, view, false), Error);
}

// --- the 8-bit view -------------------------------------------------------------------

TEST(SerView, RangeIsThePowerOfTwoAtOrAboveTheMaximum) {
  // `Full` asks for 2^Depth whatever the maximum. Otherwise the range is the smallest power of two
  // that is at least Max, and never less than 1, so maxima of -5 and 0 still give 1.
  struct Case { int Max, Depth; bool Full; int Range; };
  const Case cases[] = {
      {-5, 8, false, 1}, {0, 8, false, 1}, {1, 8, false, 1}, {2, 8, false, 2}, {3, 8, false, 4},
      {100, 8, false, 128}, {128, 8, false, 128}, {129, 8, false, 256}, {4095, 12, false, 4096},
      {4097, 12, false, 8192}, {65535, 16, false, 65536},
      {3, 12, true, 4096}, {100, 8, true, 256}, {70000, 16, true, 65536}, {0, 9, true, 512},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SerViewRange(c.Max, c.Depth, c.Full), c.Range) << c.Max << " " << c.Depth << " " << c.Full;
}

TEST(SerView, GreyLevelsAreScaledRoundedAndClamped) {
  struct Case { float V; int Range; int Grey; };
  // Grey is round(V * 255 / (Range + 1)). Results above 254 become 255 and results below 1 become
  // 0.
  const Case cases[] = {
      {100, 128, 198},    // round(100 * 255 / 129) = round(197.67)
      {4095, 4096, 255},  // 254.88 rounds to 255
      {2048, 4096, 127},  // full-depth view of a 12-bit sample: 127.47
      {1, 1, 128},        // 127.5, halfway: 128
      {0, 1, 0},
      {1, 256, 1},        // 0.99 rounds to 1, which is not below 1
      {128, 256, 127},    // 127.004
      {255, 256, 253},    // 253.02
      {256, 256, 254},    // 254.008: not above 254
      {257, 256, 255},    // 255.0
      {70000, 256, 255},  // far above: 255
      {-5, 4, 0},         // below 1: 0
  };
  for (const Case& c : cases) {
    // Only pixel (2, 1) is set. The other pixels stay 0 and must come out black.
    FloatPlane raw(3, 2);
    raw(2, 1) = c.V;
    Bitmap24 view;
    SerViewBitmap(raw, c.Range, view);
    ASSERT_EQ(view.Width(), 3);
    ASSERT_EQ(view.Height(), 2);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(view.Pixel(2, 1)[k], c.Grey) << c.V << " / " << c.Range;
    EXPECT_EQ(view.Pixel(0, 0)[0], 0);
  }
}

// --- colour set-up ------------------------------------------------------------------------

TEST_F(SerFixture, ColorIdSetsDebayeringAndPattern) {
  // Pattern is the debayergroup index the header leaves behind, Debayer is whether Avidebay ends
  // up ticked, and Caption is the Colourstack control's caption.
  struct Case { std::int32_t ColorId; int Pattern; bool Debayer; const char* Caption; };
  // Mosaic ids 8, 9, 10 and 11 give pattern indices 1, 0, 3 and 2. Colour id 0 leaves the index at
  // 2, the value the reset gives it.
  const Case cases[] = {
      {0, 2, false, "Colour"},
      {8, 1, true, "Colour(Debayer_Active)"}, {9, 0, true, "Colour(Debayer_Active)"},
      {10, 3, true, "Colour(Debayer_Active)"}, {11, 2, true, "Colour(Debayer_Active)"},
  };
  for (const Case& c : cases) {
    // The reset and the ticked colour stack undo the previous case, so each case shows only what
    // its own header sets.
    s.Controls.Reset("debayergroup");
    s.Controls.SetChecked("Colourstack", true);
    SerFields f;
    f.ColorId = c.ColorId;
    ReadSerHeader(s, r, WriteSer(dir / "colour.ser", f, Pattern8(4, 2, 1)));
    EXPECT_EQ(s.Controls.Index("debayergroup"), c.Pattern) << c.ColorId;
    EXPECT_EQ(s.Controls.Checked("Avidebay"), c.Debayer) << c.ColorId;
    EXPECT_EQ(s.Controls.Info("Colourstack").Caption, c.Caption) << c.ColorId;
    // A file that does not debayer also unticks the colour stack that was ticked beforehand.
    if (!c.Debayer) {
      EXPECT_FALSE(s.Controls.Checked("Colourstack")) << c.ColorId;
    }
  }
  // The last case leaves index 2, and that entry's text is "BG".
  EXPECT_EQ(s.Controls.Text("debayergroup"), "BG");
}

TEST_F(SerFixture, DebayerHandlerRunsForEveryColourFile) {
  int runs = 0;
  bool lastState = false;
  // The handler counts each change notification and records the state the control holds at that
  // moment.
  s.Controls.OnChange("Avidebay", [&](Origin) {
    ++runs;
    lastState = s.Controls.Checked("Avidebay");
  });
  SerFields f;
  f.ColorId = 9;
  const std::string p = WriteSer(dir / "bayer.ser", f, Pattern8(4, 2, 1));
  ReadSerHeader(s, r, p);
  EXPECT_EQ(runs, 1);
  // The handler runs even when the header sets Avidebay to the value it already has.
  ReadSerHeader(s, r, p);  // ticked already: the handler still runs
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(lastState);
  f.ColorId = 0;
  ReadSerHeader(s, r, WriteSer(dir / "mono.ser", f, Pattern8(4, 2, 1)));
  EXPECT_EQ(runs, 3);  // unticked: the handler follows
  EXPECT_FALSE(lastState);
}

// --- hostile files ------------------------------------------------------------------------

struct HostileCase {
  // Shown by SCOPED_TRACE to tell the cases apart.
  const char* Name;
  SerFields Fields;
  // Bytes of 0x5A added after the header.
  std::size_t DataBytes;
  int CutTo;  // the file is cut to this many bytes (-1: not cut)
  // A fragment the error message must contain, along with the file's path.
  const char* Reason;
};

// Starts from the valid defaults and applies one edit. Captureless lambdas convert to the function
// pointer, which keeps each case to a single expression.
SerFields With(void (*edit)(SerFields&)) {
  SerFields f;
  edit(f);
  return f;
}

TEST_F(SerFixture, HostileHeadersAreRefusedNamingTheFile) {
  // The header is kSerHeaderBytes long, so 177 bytes is one short. The default 4 x 2 frame needs 8
  // bytes at 8 bits, 16 at 16 bits and 24 for three samples, so 7, 15 and 23 bytes each stop
  // inside the first frame. Depths are accepted only from 8 to 16, widths up to 4001 and heights
  // up to 6216. The limit cases carry only 8 data bytes, so the size check cannot be what refuses
  // them.
  const HostileCase cases[] = {
      {"empty", SerFields{}, 0, 0, "too short for a SER header"},
      {"truncated header", SerFields{}, 0, 177, "too short for a SER header"},
      {"no frame", SerFields{}, 0, -1, "ends inside the first SER frame"},
      {"part of a frame", SerFields{}, 7, -1, "ends inside the first SER frame"},
      {"width 0", With([](SerFields& f) { f.Width = 0; }), 8, -1, "no frame size"},
      {"height 0", With([](SerFields& f) { f.Height = 0; }), 8, -1, "no frame size"},
      {"negative width", With([](SerFields& f) { f.Width = -4; }), 8, -1, "no frame size"},
      {"huge width", With([](SerFields& f) { f.Width = 0x7FFFFFFF; }), 8, -1, "wider than 4001"},
      {"width 4002", With([](SerFields& f) { f.Width = 4002; f.Height = 1; }), 4002, -1, "wider than 4001"},
      {"huge height", With([](SerFields& f) { f.Height = 0x40000000; }), 8, -1, "taller than 6216"},
      {"depth 0", With([](SerFields& f) { f.Depth = 0; }), 8, -1, "pixel depth of 0 bits"},
      {"depth 7", With([](SerFields& f) { f.Depth = 7; }), 8, -1, "pixel depth of 7 bits"},
      {"depth 17", With([](SerFields& f) { f.Depth = 17; }), 16, -1, "pixel depth of 17 bits"},
      {"depth 32", With([](SerFields& f) { f.Depth = 32; }), 32, -1, "pixel depth of 32 bits"},
      {"negative depth", With([](SerFields& f) { f.Depth = -8; }), 8, -1, "pixel depth of -8 bits"},
      {"RGB frame short", With([](SerFields& f) { f.ColorId = 100; }), 23, -1, "ends inside the first SER frame"},
      {"CMY", With([](SerFields& f) { f.ColorId = 16; }), 8, -1, "CMY mosaic (colour id 16)"},
      {"CMY last", With([](SerFields& f) { f.ColorId = 19; }), 8, -1, "CMY mosaic (colour id 19)"},
      {"colour id 7", With([](SerFields& f) { f.ColorId = 7; }), 8, -1, "unknown SER colour layout (colour id 7"},
      {"colour id 999", With([](SerFields& f) { f.ColorId = 999; }), 8, -1, "unknown SER colour layout (colour id 999"},
      {"negative colour id", With([](SerFields& f) { f.ColorId = -3; }), 8, -1, "unknown SER colour layout"},
      {"no frames announced", With([](SerFields& f) { f.Frames = 0; }), 8, -1, "announces no frames"},
      {"negative count", With([](SerFields& f) { f.Frames = -1; }), 8, -1, "announces no frames"},
      {"16-bit frame short", With([](SerFields& f) { f.Depth = 16; }), 15, -1, "ends inside the first SER frame"},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::uint8_t> bytes = Header(c.Fields);
    bytes.resize(bytes.size() + c.DataBytes, 0x5A);
    // A CutTo of 0 writes an empty file.
    if (c.CutTo >= 0) bytes.resize(static_cast<std::size_t>(c.CutTo));
    const std::string p = Path("hostile.ser");
    WriteBytes(p, bytes);
    try {
      // ParseSerHeader must throw, and its message must contain both the path and the reason.
      ParseSerHeader(p);
      ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(p), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.Reason), std::string::npos) << e.what();
    }
    SerFile file;
    // SerFile::Open refuses the same bytes and leaves the file closed.
    EXPECT_THROW(file.Open(p), Error);
    EXPECT_FALSE(file.IsOpen());
  }
}

TEST_F(SerFixture, WidestAcceptedRowIsTheReaderLimitAndTallFramesReadWhole) {
  // 4001 x 100 16-bit samples, two frames: about 800 kB a frame, read in several blocks.
  const int w = kReaderRowSamples, h = 100;
  // The odd multipliers give a different value to nearly every position. The mask keeps each value
  // inside 16 bits.
  auto sample = [](int k, int x, int y) { return static_cast<std::uint16_t>((x * 3 + y * 1009 + k * 7919) & 0xFFFF); };
  std::vector<std::uint8_t> data;
  for (int k = 0; k < 2; ++k)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) PushWord(data, sample(k, x, y));
  SerFile file;
  file.Open(WriteSer(dir / "wide.ser", SerFields{.Width = w, .Height = h, .Depth = 16, .Frames = 2}, data));
  FloatPlane raw;
  // Frame 1 is read before frame 0 so that backward seeks are checked as well.
  for (int k : {1, 0}) {
    file.ReadFrame(k, raw);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) wrong += raw(x, y) != sample(k, x, y);
    EXPECT_EQ(wrong, 0) << "frame " << k;
  }
}

// The good file is opened first. The refused one must leave the main reader on the good path, keep
// the session's frame size and view, and let frames of the good file still be read.
TEST_F(SerFixture, RefusedFileLeavesTheSessionAndReaderAsTheyWere) {
  const std::string good = TwelveBit(dir / "twelve.ser");
  ReadSerHeader(s, r, good);
  SerFields f;
  f.Depth = 17;
  // A depth of 17 is refused even though the file has 64 data bytes after the header.
  const std::string bad = WriteSer(dir / "bad.ser", f, std::vector<std::uint8_t>(64, 1));
  const Bitmap24 before = s.Work.Bitmap;
  EXPECT_THROW(ReadSerHeader(s, r, bad), Error);
  EXPECT_EQ(r.Main.Path(), good);
  EXPECT_EQ(s.FrameW, 4);
  EXPECT_EQ(s.Work.Bitmap, before);
  ReadSerFrame(s, r, 2);
  EXPECT_EQ(s.Work.RawPlane(3, 1), 39);
}

// A missing file throws nothing here and leaves nothing open or shown.
TEST_F(SerFixture, MissingFileDoesNothing) {
  ReadSerHeader(s, r, Path("absent.ser"));
  EXPECT_FALSE(r.Main.IsOpen());
  EXPECT_FALSE(s.Recording.IsSer);
  EXPECT_TRUE(s.Work.Bitmap.Empty());
  ReadSerFrame(s, r, 0);  // nothing open: nothing read
  // A slot read with nothing to read throws and leaves the slot image empty.
  EXPECT_THROW(ReadSerFrameToSlot(s, r, 3, 0), Error);  // a worker is told, not given nothing
  EXPECT_TRUE(s.Slots[3].SlotImage.Empty());
}

// Same cut as in the view test, checked through ReadFrame, whose message must name the frame it
// failed on.
TEST_F(SerFixture, FileCutAfterOpeningGivesAnErrorNotACrash) {
  const std::string p = WriteSer(dir / "cut.ser", SerFields{.Frames = 4}, Pattern8(4, 2, 4));
  SerFile file;
  file.Open(p);
  fs::resize_file(p, kSerHeaderBytes + 8 + 3);
  FloatPlane raw;
  EXPECT_NO_THROW(file.ReadFrame(0, raw));
  try {
    file.ReadFrame(1, raw);
    ADD_FAILURE() << "read past the end";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("ends inside SER frame 1"), std::string::npos) << e.what();
  }
  // Frame 3 lies wholly past the new end but inside the count taken at opening, so it throws as
  // well.
  EXPECT_THROW(file.ReadFrame(3, raw), Error);
}

// --- frame count cuts ---------------------------------------------------------------------

TEST_F(SerFixture, CountIsCutToTheFramesTheFileHolds) {
  // Ten frames are announced but only three are held.
  const std::string p = WriteSer(dir / "short.ser", SerFields{.Frames = 10}, Pattern8(4, 2, 3));
  ReadSerHeader(s, r, p);
  // AnnouncedFrames is the header's value, FramesInFile is how many whole frames the file length
  // holds, and FrameCount is the smaller of the two.
  const SerHeader& h = r.Main.Header();
  EXPECT_EQ(h.AnnouncedFrames, 10);
  EXPECT_EQ(h.FramesInFile, 3u);
  EXPECT_EQ(h.FrameCount, 3);
  EXPECT_TRUE(h.CutToFileSize());
  EXPECT_FALSE(h.CutToFrameLimit());
  // The warning names the file by its bare name and gives both the held and the announced counts.
  ShowSerOpenWarnings(s, r.Main);
  const auto messages = host.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Title, "File warning");
  EXPECT_EQ(messages[0].Text,
            "The SER file short.ser holds only 3 of the 10 frames its header announces; the missing frames are left out");
  ReadSerFrame(s, r, 2);
  // (2 * 31 + 1 * 7 + 1 * 13) & 0xFF = 82, the pattern's value for frame 2 at (1, 1).
  EXPECT_EQ(s.Work.RawPlane(1, 1), (2 * 31 + 7 + 13) & 0xFF);
  const Bitmap24 before = s.Work.Bitmap;
  // Frame 3 is past the reduced count, so the view is left as it was.
  ReadSerFrame(s, r, 3);
  EXPECT_EQ(s.Work.Bitmap, before);
}

TEST_F(SerFixture, TrailerBeyondTheFramesIsIgnored) {
  std::vector<std::uint8_t> data = Pattern8(4, 2, 2);
  // Sixteen bytes past the last frame are less than a whole frame, so they add no frame and bring
  // no warning.
  data.resize(data.size() + 2 * 8, 0xEE);  // two time stamps
  ReadSerHeader(s, r, WriteSer(dir / "stamps.ser", SerFields{.Frames = 2}, data));
  EXPECT_EQ(r.Main.Header().FrameCount, 2);
  EXPECT_FALSE(r.Main.Header().CutToFileSize());
  EXPECT_TRUE(SerOpenWarnings(r.Main).empty());
}

TEST_F(SerFixture, MoreThanTheFrameLimitOpensTheFirstFiftyThousand) {
  // 1 x 1 8-bit frames: frame k holds k & 0xFF.
  const int held = kSerMaxFrames + 7;
  // One byte per 1 x 1 frame. Frame k holds k & 0xFF, so the frame a read reached can be seen from
  // its value.
  std::vector<std::uint8_t> data(static_cast<std::size_t>(held));
  for (int k = 0; k < held; ++k) data[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(k);
  // 60000 are announced and 50007 are held, so the count is cut by both the file size and the
  // frame limit.
  SerFields f{.Width = 1, .Height = 1, .Frames = 60000};
  ReadSerHeader(s, r, WriteSer(dir / "long.ser", f, data));
  const SerHeader& h = r.Main.Header();
  EXPECT_EQ(h.FrameCount, kSerMaxFrames);
  EXPECT_TRUE(h.CutToFrameLimit());
  EXPECT_TRUE(h.CutToFileSize());
  const auto w = SerOpenWarnings(r.Main);
  // The file-size warning comes first and the frame-limit warning second.
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[1].first, "Too many frames");
  EXPECT_EQ(w[1].second, "Warning : maximum processing limit is 50000 frames ");
  ReadSerFrame(s, r, kSerMaxFrames - 1);
  EXPECT_EQ(s.Work.RawPlane(0, 0), (kSerMaxFrames - 1) & 0xFF);

  // Announced beyond the limit but held within it: only the file warning.
  data.resize(100);
  // The second file still announces 60000 but holds only 100 frames, below the limit, so only the
  // file-size cut applies.
  ReadSerHeader(s, r, WriteSer(dir / "long2.ser", f, data));
  EXPECT_EQ(r.Main.Header().FrameCount, 100);
  const auto w2 = SerOpenWarnings(r.Main);
  ASSERT_EQ(w2.size(), 1u);
  EXPECT_EQ(w2[0].first, "File warning");
}

// --- 64-bit offsets -----------------------------------------------------------------------

TEST_F(SerFixture, FrameBeyondFourGigabytesIsAddressedExactly) {
  // Each frame is 640 * 480 * 2 = 614400 bytes, and 10001 frames are announced.
  SerFields f{.Width = 640, .Height = 480, .Depth = 16, .Frames = 10001};
  const std::string p = Path("sparse.ser");
  WriteBytes(p, Header(f));
  // Frame 10000 starts at 178 + 10000 * 614400 = 6144000178, which is past 2^32 = 4294967296. A
  // 32-bit offset would wrap to the wrong place.
  const std::uint64_t at = 178 + 10000ull * 614400ull;
  ASSERT_EQ(at, 6144000178ull);
  {
    const int fd = ::open(p.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // Extending the file to exactly 10001 frames without writing them needs a file system with
    // sparse files. Unwritten bytes read as zero.
    const bool sized = ::ftruncate(fd, static_cast<off_t>(at + 614400)) == 0;
    // Low byte first, the marker gives the 16-bit samples 0x1234 and 0x5678.
    const std::uint8_t marker[4] = {0x34, 0x12, 0x78, 0x56};
    const bool written = sized && ::pwrite(fd, marker, 4, static_cast<off_t>(at)) == 4;
    ::close(fd);
    // When the sparse file cannot be made, the test is skipped rather than failed.
    if (!written) GTEST_SKIP() << "no sparse files in " << dir;
  }
  ReadSerHeader(s, r, p);
  EXPECT_EQ(r.Main.Header().FrameCount, 10001);
  EXPECT_EQ(r.Main.Header().FrameOffset(10000), at);
  ReadSerFrame(s, r, 10000);
  EXPECT_EQ(s.Work.RawPlane(0, 0), 0x1234);
  EXPECT_EQ(s.Work.RawPlane(1, 0), 0x5678);
  // The sample after the marker was never written, so it reads as zero.
  EXPECT_EQ(s.Work.RawPlane(2, 0), 0);
  ReadSerFrame(s, r, 9999);
  // Frame 9999 lies wholly in the unwritten part.
  EXPECT_EQ(s.Work.RawPlane(0, 0), 0);
}

// --- worker slots -------------------------------------------------------------------------

TEST_F(SerFixture, SlotReadsInParallelMatchMainReads) {
  const int w = 37, h = 23, frames = 12;
  std::vector<std::uint8_t> data;
  for (int k = 0; k < frames; ++k)
    for (int i = 0; i < w * h; ++i) PushWord(data, static_cast<std::uint16_t>(((k * 977 + i * 131) % 4096) << 4));
  SerFields f{.Width = w, .Height = h, .Depth = 12, .Frames = frames};
  ReadSerHeader(s, r, WriteSer(dir / "slots.ser", f, data));

  // Reference views and samples from main reads, taken before any thread starts.
  std::vector<Bitmap24> views(frames);
  std::vector<std::vector<float>> raws(frames);
  for (int k = 0; k < frames; ++k) {
    ReadSerFrame(s, r, k);
    views[static_cast<std::size_t>(k)] = s.Work.Bitmap;
    raws[static_cast<std::size_t>(k)].assign(s.Work.RawPlane.Data(), s.Work.RawPlane.Data() + s.Work.RawPlane.Size());
  }

  // Only slot 0 is connected here. Every other slot opens its reader the first time it reads.
  ConnectSerSlot(s, r, 0, r.Main.Path());  // the driver's connection; the others open on first read
  const int threads = 8;
  // Each thread counts into its own element, so the threads never write to the same counter.
  std::vector<int> mismatches(threads, 0);
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round)
        for (int i = 0; i < frames; ++i) {
          // 5 and 12 share no factor, so each round every thread visits all 12 frames, each thread
          // in a different order.
          const int k = (i * 5 + t) % frames;
          ReadSerFrameToSlot(s, r, t, k);
          const WorkerSlot& ws = s.Slots[static_cast<std::size_t>(t)];
          const auto& expect = raws[static_cast<std::size_t>(k)];
          // Slot t's view, sample count and samples must all match the main read of the same
          // frame.
          if (!(ws.SlotImage == views[static_cast<std::size_t>(k)]) || ws.RawPlane.Size() != expect.size() ||
              !std::equal(expect.begin(), expect.end(), ws.RawPlane.Data()))
            ++mismatches[static_cast<std::size_t>(t)];
        }
    });
  for (auto& th : pool) th.join();
  for (int t = 0; t < threads; ++t) EXPECT_EQ(mismatches[static_cast<std::size_t>(t)], 0) << "slot " << t;
  // Every slot, including those opened lazily, ends up on the main reader's file.
  for (int t = 0; t < threads; ++t) EXPECT_EQ(r.Slots[static_cast<std::size_t>(t)].Path(), r.Main.Path());
  // kWorkerSlots is one past the last slot index and is refused.
  EXPECT_THROW(ReadSerFrameToSlot(s, r, kWorkerSlots, 0), Error);
}

TEST_F(SerFixture, SlotViewKeepsTheDepthWhileStackingWithKeepSerBits) {
  // 12-bit samples 2048 and 100 on one row.
  std::vector<std::uint8_t> data;
  // A 12-bit sample stored in the top bits of its word.
  PushWord(data, 2048 << 4);
  PushWord(data, 100 << 4);
  SerFields f{.Width = 2, .Height = 1, .Depth = 12};
  ReadSerHeader(s, r, WriteSer(dir / "keep.ser", f, data));
  struct Case { bool Stacking, Keep; int Grey0, Grey1; };
  // Only stacking and KeepSerBits together switch the slot view to the full depth. The frame's own
  // range is 2048, because its maximum of 2048 is already a power of two. 2048 * 255 / 2049 =
  // 254.88 gives 255, and 100 * 255 / 2049 = 12.44 gives 12. At full depth the divisor is 4097.
  const Case cases[] = {
      {false, false, 255, 12},  // range 2048: 254.88 and 12.44
      {true, false, 255, 12},
      {false, true, 255, 12},
      {true, true, 127, 6},     // range 4096: 127.47 and 6.22
  };
  for (const Case& c : cases) {
    s.StackingActive = c.Stacking;
    s.SlotKeepsSerBits = c.Keep;  // KeepSerBits, as the stack reads it when it starts
    ReadSerFrameToSlot(s, r, 5, 0);
    EXPECT_EQ(s.Slots[5].SlotImage.Pixel(0, 0)[0], c.Grey0) << c.Stacking << c.Keep;
    EXPECT_EQ(s.Slots[5].SlotImage.Pixel(1, 0)[0], c.Grey1) << c.Stacking << c.Keep;
    // The samples stay the same whichever range the view uses.
    EXPECT_EQ(s.Slots[5].RawPlane(0, 0), 2048);
  }
  ReadSerFrame(s, r, 0);  // the main view never keeps the depth
  EXPECT_EQ(s.Work.Bitmap.Pixel(0, 0)[0], 255);
}

TEST_F(SerFixture, SlotZeroConnectionSetsColourAndFrameSize) {
  // Colour id 10 maps to pattern index 3 with debayering on, as in the colour set-up test.
  SerFields f{.ColorId = 10, .Width = 6, .Height = 4};
  const std::string p = WriteSer(dir / "conn.ser", f, Pattern8(6, 4, 2));
  // A slot other than 0 reads frame 0 into itself on connecting but leaves the session's size and
  // controls alone. (5 * 7 + 3 * 13) & 0xFF = 74.
  ConnectSerSlot(s, r, 3, p);
  EXPECT_EQ(s.FrameW, 0);  // other slots leave the session alone
  EXPECT_FALSE(s.Controls.Checked("Avidebay"));
  EXPECT_EQ(s.Slots[3].RawPlane(5, 3), (5 * 7 + 3 * 13) & 0xFF);
  // Connecting slot 0 takes on the tasks of opening: it sets the frame size and the colour
  // controls.
  ConnectSerSlot(s, r, 0, p);
  EXPECT_EQ(s.FrameW, 6);
  EXPECT_EQ(s.FrameH, 4);
  EXPECT_TRUE(s.Controls.Checked("Avidebay"));
  EXPECT_EQ(s.Controls.Index("debayergroup"), 3);
  // A slot that cannot open its file throws.
  EXPECT_THROW(ConnectSerSlot(s, r, 1, Path("absent.ser")), Error);
}

TEST_F(SerFixture, OpeningAnotherFileClosesTheSlotReaders) {
  const std::string a = WriteSer(dir / "a.ser", SerFields{.Frames = 2}, Pattern8(4, 2, 2));
  // A 3 x 3, one-frame file whose every sample is 77.
  const std::string b = WriteSer(dir / "b.ser", SerFields{.Width = 3, .Height = 3}, std::vector<std::uint8_t>(9, 77));
  ReadSerHeader(s, r, a);
  // Opens slot 2's reader on file a lazily.
  ReadSerFrameToSlot(s, r, 2, 1);
  EXPECT_EQ(r.Slots[2].Path(), a);
  // Opening file b closes every slot reader opened on a.
  ReadSerHeader(s, r, b);
  EXPECT_FALSE(r.Slots[2].IsOpen());
  // The refused read leaves slot 2 with the 4-wide plane read from a.
  EXPECT_THROW(ReadSerFrameToSlot(s, r, 2, 1), Error);  // b has one frame
  EXPECT_EQ(s.Slots[2].RawPlane.Width(), 4);
  // Slot 2 reopens on b the first time it reads.
  ReadSerFrameToSlot(s, r, 2, 0);
  ASSERT_EQ(s.Slots[2].RawPlane.Width(), 3);
  ASSERT_EQ(s.Slots[2].RawPlane.Height(), 3);
  EXPECT_EQ(s.Slots[2].RawPlane(2, 2), 77);
}

// --- real recordings ----------------------------------------------------------------------

TEST_F(SerFixture, RealMoonRecordingMatchesItsBytesAndTheAvi) {
  // A 256 x 256, 8-bit mono recording, checked against its own bytes and against the same frames
  // in an AVI.
  const std::string p = Recording("moon_crop256_mono8.ser");
  if (p.empty()) GTEST_SKIP() << "LUMIVANE_TESTDATA not set";
  const std::vector<std::uint8_t> bytes = ReadAll(p);
  ReadSerHeader(s, r, p);
  const SerHeader& h = r.Main.Header();
  EXPECT_EQ(h.FileId, "LUCAM-RECORDER");
  ASSERT_EQ(h.Width, 256);
  ASSERT_EQ(h.Height, 256);
  ASSERT_EQ(h.PixelDepth, 8);
  ASSERT_EQ(h.FrameCount, 101);
  EXPECT_FALSE(h.CutToFileSize());
  EXPECT_FALSE(s.Controls.Checked("Avidebay"));

  VideoReader avi;
  // The AVI must hold the same frames as the SER, so its first channel equals the SER samples.
  avi.Open(Recording("moon_crop256_y800_ffmpeg.avi"), VideoMode::Stream);
  Bitmap24 aviFrame;
  for (int n : {0, 1, 50, 100}) {
    ReadSerFrame(s, r, n);
    int wrong = 0, max = 0;
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        // 8-bit frames of 65536 bytes each, starting right after the 178-byte header.
        const int v = bytes[178 + static_cast<std::size_t>(n) * 65536 + static_cast<std::size_t>(y) * 256 + x];
        wrong += s.Work.RawPlane(x, y) != static_cast<float>(v);
        max = std::max(max, v);
      }
    EXPECT_EQ(wrong, 0) << "frame " << n;
    avi.ReadFrame(n, aviFrame, nullptr);
    int greyWrong = 0;
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) greyWrong += s.Work.RawPlane(x, y) != aviFrame.Pixel(x, y)[0];
    EXPECT_EQ(greyWrong, 0) << "frame " << n;
    // The view spreads the power of two at or above the frame's maximum.
    int range = 1;
    while (range < max) range *= 2;
    const int v = static_cast<int>(s.Work.RawPlane(10, 20));
    // The same rule as SerViewBitmap: round(v * 255 / (range + 1)), then results above 254 become
    // 255 and results below 1 become 0.
    int g = static_cast<int>(std::nearbyint(v * 255.0 / (range + 1)));
    g = g > 254 ? 255 : g < 1 ? 0 : g;
    EXPECT_EQ(s.Work.Bitmap.Pixel(10, 20)[0], g);
  }
}

TEST_F(SerFixture, RealSixteenBitRecordingFromAnotherCaptureProgram) {
  // Six 16-bit 160 x 120 frames from another capture program, whose byte-order flag is 0.
  const std::string p = Recording("indi199_sim_mono16_160x120x6.ser");
  if (p.empty()) GTEST_SKIP() << "LUMIVANE_TESTDATA not set";
  const std::vector<std::uint8_t> bytes = ReadAll(p);
  ReadSerHeader(s, r, p);
  const SerHeader& h = r.Main.Header();
  EXPECT_EQ(h.FileId, "INDI-RECORDER");
  EXPECT_EQ(h.LittleEndian, 0);
  ASSERT_EQ(h.Width, 160);
  ASSERT_EQ(h.Height, 120);
  ASSERT_EQ(h.PixelDepth, 16);
  ASSERT_EQ(h.FrameCount, 6);
  EXPECT_FALSE(h.CutToFileSize());
  EXPECT_TRUE(SerOpenWarnings(r.Main).empty());
  for (int n = 0; n < 6; ++n) {
    ReadSerFrame(s, r, n);
    int wrong = 0, max = 0;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x) {
        // 19200 samples a frame, two bytes each.
        const std::size_t at = 178 + (static_cast<std::size_t>(n) * 19200 + static_cast<std::size_t>(y) * 160 + x) * 2;
        // Read low byte first, matching flag 0.
        const int v = bytes[at] | bytes[at + 1] << 8;
        wrong += s.Work.RawPlane(x, y) != static_cast<float>(v);
        max = std::max(max, v);
      }
    EXPECT_EQ(wrong, 0) << "frame " << n;
    // The samples only stay between 100 and 199 when they are taken low byte first.
    EXPECT_LE(max, 199) << "frame " << n;  // the simulator's noise: taken low byte first
    EXPECT_GT(max, 100) << "frame " << n;
  }
  // Slots read the same frames.
  ReadSerFrameToSlot(s, r, 7, 5);
  EXPECT_EQ(s.Slots[7].SlotImage, s.Work.Bitmap);
}

}  // namespace

}  // namespace lumivane::input

namespace lumivane::input {

// Three samples a pixel, in the file's order (R G B for colour id 100, B G R for 101), at 8
// and 16 bits: each lands in its own plane at full depth and in its own channel of the view.
TEST_F(SerFixture, RgbAndBgrFramesReadToTheirChannels) {
  struct Case { std::int32_t ColorId; int Depth; };
  // Colour id 100 stores red, green, blue and 101 stores blue, green, red, here at 8, 12 and 16
  // bits.
  for (const Case c : {Case{100, 8}, Case{101, 8}, Case{100, 16}, Case{101, 12}}) {
    SCOPED_TRACE(std::to_string(c.ColorId) + " at " + std::to_string(c.Depth) + " bits");
    SerFields f;
    f.ColorId = c.ColorId;
    f.Depth = c.Depth;
    f.Width = 3;
    f.Height = 2;
    // Pixel (x, y): red 10 + x, green 40 + y, blue 70 + x + y, times 2^(depth - 8).
    const int unit = 1 << (c.Depth - 8);
    std::vector<std::uint8_t> data;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        const int red = (10 + x) * unit, green = (40 + y) * unit, blue = (70 + x + y) * unit;
        // The file's sample order depends on the colour id.
        for (int v : c.ColorId == kSerColourRgb ? std::array{red, green, blue} : std::array{blue, green, red}) {
          if (c.Depth == 8) data.push_back(static_cast<std::uint8_t>(v));
          else PushWord(data, static_cast<std::uint16_t>(v << (16 - c.Depth)));
        }
      }
    const std::string p = WriteSer(dir / "colour.ser", f, data);
    SerFile file;
    file.Open(p);
    std::array<FloatPlane, 3> rgb;
    FloatPlane raw;
    Bitmap24 view;
    // `full` is true here, so the view uses 2^depth as its range.
    const SerFrameStats stats = file.ReadColourFrame(0, rgb, raw, view, true);
    // The smallest sample is red at x = 0 and the largest is blue at (2, 1): 70 + 2 + 1 = 73, each
    // times unit.
    EXPECT_EQ(stats.Min, 10 * unit);
    EXPECT_EQ(stats.Max, 73 * unit);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(rgb[0](x, y), (10 + x) * unit);
        EXPECT_EQ(rgb[1](x, y), (40 + y) * unit);
        EXPECT_EQ(rgb[2](x, y), (70 + x + y) * unit);
        // The single raw plane carries the green samples.
        EXPECT_EQ(raw(x, y), rgb[1](x, y));
        // The view spreads 0 .. 2^depth + 1 over 0 .. 255, each channel its own sample.
        auto shown = [&](int k) { return static_cast<int>(k * unit * 255.0 / ((1 << c.Depth) + 1) + 0.5); };
        // The view holds blue, green, red in channels 0, 1 and 2.
        EXPECT_EQ(view.Pixel(x, y)[2], shown(10 + x));
        EXPECT_EQ(view.Pixel(x, y)[1], shown(40 + y));
        EXPECT_EQ(view.Pixel(x, y)[0], shown(70 + x + y));
      }
    // Opening it ticks the colour stack and leaves debayering off.
    ReadSerHeader(s, r, p);
    EXPECT_TRUE(s.Recording.SerColour);
    EXPECT_FALSE(s.Controls.Checked("Avidebay"));
    EXPECT_TRUE(s.Controls.Checked("Colourstack"));
  }
}

}  // namespace lumivane::input

// FITS image sets through the frame reader: full-depth samples, the stretch flag, the
// luminance name rule and the format error.
#include <gtest/gtest.h>

#include <fstream>

#include "input/frame_reader.hpp"
#include "input/open_recording.hpp"
#include "input/recording_info.hpp"
#include "input_fixture.hpp"

namespace lumivane::input {

namespace {

// A BITPIX 16 file with BZERO 32768: sample (x, y) = first + x + 10 * y.
std::string WriteFits16(const std::filesystem::path& path, int w, int h, int first, int bitpix = 16) {
  // The header is built as 80-character cards and then padded to one 2880-byte block, as FITS lays
  // out its headers.
  std::string header;
  auto card = [&](const std::string& text) {
    std::string c = text;
    c.resize(80, ' ');
    header += c;
  };
  card("SIMPLE  =                    T");
  // Values are right-aligned so they end in column 30: "BITPIX  = " is 10 characters, and 16 gets
  // 18 spaces before it.
  card("BITPIX  = " + std::string(20 - std::to_string(bitpix).size(), ' ') + std::to_string(bitpix));
  card("NAXIS   =                    2");
  card("NAXIS1  = " + std::string(20 - std::to_string(w).size(), ' ') + std::to_string(w));
  card("NAXIS2  = " + std::string(20 - std::to_string(h).size(), ' ') + std::to_string(h));
  card("BZERO   =              32768.0");
  card("END");
  header.resize(2880, ' ');
  std::string data;
  // With BITPIX 64, each sample still holds its value in the first two bytes and zeros in the
  // other six; the reader must refuse the file before it reads these bytes.
  const int bytes = bitpix == 64 ? 8 : 2;
  for (int row = 0; row < h; ++row) {  // FITS rows run bottom-up
    const int y = h - 1 - row;
    for (int x = 0; x < w; ++x) {
      // BZERO is taken off before storing. For first 50000 at (5, 3), 50035 - 32768 = 17267 is
      // written.
      const int v = first + x + 10 * y - 32768;
      // Going through int16 wraps values below BZERO into two's complement. For first 1000 at (0,
      // 0), v = -31768 is stored as 0x83E8.
      const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
      std::string sample(static_cast<size_t>(bytes), '\0');
      // The high byte comes first, because FITS samples are big-endian.
      sample[0] = static_cast<char>(u >> 8);
      sample[1] = static_cast<char>(u & 0xFF);
      data += sample;
    }
  }
  // The data is padded with zeros to a whole number of 2880-byte blocks. The 6 x 4 frame's 48
  // bytes become 2880.
  data.resize((data.size() + 2879) / 2880 * 2880, '\0');
  std::ofstream(path, std::ios::binary) << header << data;
  return path.string();
}

}  // namespace

using FitsSets = InputFixture;

TEST_F(FitsSets, FramesKeepTheirSamplesAfterBzero) {
  s.Controls.SetIndex("Fittifstretch", 1);  // stretch, without asking
  const std::string a = WriteFits16(dir / "m_00.fit", 6, 4, 40000), b = WriteFits16(dir / "m_01.fit", 6, 4, 50000);
  ASSERT_TRUE(OpenFiles(s, {{a, b}, 0}));
  EXPECT_EQ(s.Recording.Source, SourceKind::Fits);
  EXPECT_EQ(s.Frames.FrameCount, 2);
  EXPECT_TRUE(s.Recording.FitsRawStretch);
  EXPECT_TRUE(s.Recording.DeepStretch);
  // Frame 1 is m_01.fit, so values start at 50000.
  ReadFrame(s, 1);
  EXPECT_EQ(s.Work.RawPlane(0, 0), 50000.0f);  // top-left after the row flip
  EXPECT_EQ(s.Work.RawPlane(5, 3), 50035.0f);
  // The range covers frame 1 only: 50000 at (0, 0) up to 50000 + 5 + 10 * 3 at (5, 3).
  EXPECT_EQ(s.Recording.FitsMin, 50000.0);
  EXPECT_EQ(s.Recording.FitsMax, 50035.0);
  // SampleAt(2, 1) gives 50000 + 2 + 10 * 1.
  FrameSample f = SampleAt(s, 2, 1);
  EXPECT_EQ(f.Raw, std::vector<int>{50012});
  SlotReadLog log;
  // A slot read of frame 0 comes from m_00.fit: 40000 + 2 + 10.
  ReadFrameToSlot(s, 4, 0, log);
  EXPECT_EQ(s.Slots[4].RawPlane(2, 1), 40012.0f);
}

TEST_F(FitsSets, LuminanceNamedFramesSwitchOnLrgb) {
  // Index 2 leaves the raw stretch off, again without asking.
  s.Controls.SetIndex("Fittifstretch", 2);
  const std::string l = WriteFits16(dir / "jup_L.fit", 4, 4, 1000), r = WriteFits16(dir / "jup_R.fit", 4, 4, 2000);
  ASSERT_TRUE(OpenFiles(s, {{l, r}, 0}));
  EXPECT_FALSE(s.Recording.FitsRawStretch);
  // The "_L" in jup_L.fit tags frame 0 as luminance, and that tag turns both LRGB boxes on.
  EXPECT_TRUE(s.Recording.LuminanceFrameLoaded);
  EXPECT_TRUE(s.Controls.Checked("LRGB"));
  EXPECT_TRUE(s.Controls.Checked("LRGB2"));
  EXPECT_EQ(s.Frames.FrameChannelTag[0], kTagLuminance);
}

TEST_F(FitsSets, UnsupportedBitpixGivesTheFormatError) {
  // The same file is given twice, so the error comes from the format and not from a mismatch
  // between two files.
  const std::string f = WriteFits16(dir / "d.fits", 4, 4, 0, 64);
  EXPECT_FALSE(OpenFiles(s, {{f, f}, 0}));
  EXPECT_EQ(host.Messages().back().Title, "Fits format error");
  EXPECT_EQ(host.Messages().back().Text, "Unsupported fits format");
  EXPECT_EQ(s.AlignState, AlignStage::Closed);  // nothing was open, nothing changed
}

}  // namespace lumivane::input

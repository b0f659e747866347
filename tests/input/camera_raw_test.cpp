// Camera RAW stills through LibRaw, on DNG files the tests write themselves: the sensor's
// mosaic at its own depth with the pattern the file states, the developed picture, both
// through the session's reading, and files that are not what they claim.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "codecs/camera_raw.hpp"
#include "input/frame_reader.hpp"
#include "input/open_recording.hpp"
#include "input/recording_frames.hpp"
#include "input_fixture.hpp"
#include "platform/error.hpp"
#include "support/dng_writer.hpp"

namespace lumivane::input {

namespace {

constexpr int kW = 64, kH = 48;  // LibRaw takes no smaller files for RAW

// A scene of red 1000, green 2000, blue 3000 seen through `pattern`, at 12 bits.
std::string WriteScene(const std::filesystem::path& path, const char* pattern, int add = 0) {
  std::vector<std::uint16_t> s(kW * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const char c = pattern[(y % 2) * 2 + x % 2];
      s[static_cast<size_t>(y) * kW + x] = static_cast<std::uint16_t>((c == 'R' ? 1000 : c == 'G' ? 2000 : 3000) + add);
    }
  test::WriteDng(path.string(), kW, kH, s, pattern, 4095);
  return path.string();
}

class CameraRaw : public InputFixture {};

}  // namespace

TEST_F(CameraRaw, TheMosaicComesAtItsDepthWithThePatternTheFileStates) {
  struct Case { const char* Pattern; int Want; };
  for (const Case& k : {Case{"GRBG", kBayerGR}, Case{"RGGB", kBayerRG}, Case{"BGGR", kBayerBG}, Case{"GBRG", kBayerGB}}) {
    const codecs::CameraRawMosaic m = codecs::ReadCameraRawMosaic(WriteScene(dir / "m.dng", k.Pattern));
    EXPECT_EQ(m.Pattern, k.Want) << k.Pattern;
    ASSERT_EQ(m.Samples.Width(), kW);
    ASSERT_EQ(m.Samples.Height(), kH);
    EXPECT_EQ(m.Maximum, 4095);
    EXPECT_EQ(m.Bits, 12);
    for (int i = 0; i < 4; ++i) {
      const char c = k.Pattern[i];
      EXPECT_EQ(m.Samples(i % 2 + 6, i / 2 + 4), c == 'R' ? 1000 : c == 'G' ? 2000 : 3000) << k.Pattern << " " << i;
    }
  }
}

TEST_F(CameraRaw, TheDevelopedPictureKeepsTheColoursAtSixteenBits) {
  const codecs::CameraRawPicture p = codecs::ReadCameraRawPicture(WriteScene(dir / "p.dng", "RGGB"));
  ASSERT_EQ(p.Samples.Width(), kW);
  const std::uint16_t* px = p.Samples.Pixel(20, 20);
  EXPECT_NEAR(px[0], 1000 * 65535.0 / 4095, 40);
  EXPECT_NEAR(px[1], 2000 * 65535.0 / 4095, 40);
  EXPECT_NEAR(px[2], 3000 * 65535.0 / 4095, 40);
  EXPECT_EQ(p.Picture.Pixel(20, 20)[2], px[0] >> 8);
  EXPECT_EQ(p.Picture.Pixel(20, 20)[0], px[2] >> 8);
}

// A set of RAW stills opens by name; the frame shown and the workers' frames carry the
// 16-bit samples: LibRaw's picture, or with PURE_RAWDSLR the mosaic debayered here at 12 bits.
TEST_F(CameraRaw, ASetOpensAndReadsInBothModes) {
  const std::vector<std::string> files = {WriteScene(dir / "a.dng", "BGGR"), WriteScene(dir / "b.dng", "BGGR", 40)};
  ASSERT_TRUE(OpenFiles(s, {files, 0})) << s.LastMessage.Text;
  EXPECT_EQ(s.Recording.Source, SourceKind::Raw);
  EXPECT_EQ(s.Frames.FrameCount, 2);
  EXPECT_NEAR(s.Work.DeepFrame.Pixel(20, 20)[0], 1000 * 65535.0 / 4095, 40);
  s.Controls.SetChecked("PURE_RAWDSLR", true, Origin::User);
  ReadFrame(s, 1);
  EXPECT_EQ(s.Recording.SourceBits, 12);
  const std::uint16_t* deep = s.Work.DeepFrame.Pixel(20, 20);
  EXPECT_EQ(deep[0], 1040);
  EXPECT_EQ(deep[1], 2040);
  EXPECT_EQ(deep[2], 3040);
  EXPECT_EQ(s.Work.Bitmap.Pixel(20, 20)[2], 65);  // 1040 x 255 / 4095, rounded
  s.StackingActive = true;
  SlotReadLog log;
  RecordingFrames(s).ReadToSlot(1, 0, log);
  s.StackingActive = false;
  EXPECT_EQ(s.Slots[1].SlotDeepPlanes[0](20, 20), 1000);
  EXPECT_EQ(s.Slots[1].SlotDeepPlanes[2](20, 20), 3000);
}

// Hostile files: cut short, or not RAW at all, are refused with the file named.
TEST_F(CameraRaw, BrokenFilesAreRefusedWithTheirName) {
  const std::string whole = WriteScene(dir / "whole.dng", "RGGB");
  const auto size = std::filesystem::file_size(whole);
  const std::string cut = (dir / "cut.dng").string();
  std::filesystem::copy_file(whole, cut);
  std::filesystem::resize_file(cut, size / 3);
  const std::string text = (dir / "notes.nef").string();
  std::ofstream(text) << "not a raw file at all, only a few words of text";
  for (const std::string& bad : {cut, text}) {
    for (const bool pure : {false, true}) {
      try {
        if (pure) codecs::ReadCameraRawMosaic(bad);
        else codecs::ReadCameraRawPicture(bad);
        ADD_FAILURE() << bad << " was read";
      } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
      }
    }
  }
  EXPECT_FALSE(OpenFiles(s, {{text}, 0}));
}

}  // namespace lumivane::input

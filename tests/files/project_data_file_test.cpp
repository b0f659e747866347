// The project data file: its layout field by field on a tiny case, a round trip, and the
// files it refuses (cut short, too long, counts that disagree) with nothing changed.
#include "files/project_data_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "files_fixture.hpp"
#include "platform/error.hpp"

namespace lumivane::files {
namespace {

class ProjectData : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("lv_l5d_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Path(const std::string& n) const { return (dir / n).string(); }
  std::filesystem::path dir;
};

// Frame f, point k: values that tell every field apart.
FramePointResults Results(int frames, int points) {
  FramePointResults r(frames + 1, points + 1);
  for (int f = 0; f < frames; ++f)
    for (int k = 1; k <= points; ++k) {
      PointShift& p = r(f, k);
      p.ShiftX = f - k;
      p.ShiftY = -3 * f;
      p.StackShiftX = 0.25f * k;
      p.StackShiftY = -0.5f;
      p.Quality = 100.0f + f;
      p.Difference = 1.5f * k;
      p.RawShiftX = 0.125f * f;
      p.RawShiftY = -0.75f;
      p.TrackedShiftX = 2.0f;
      p.TrackedShiftY = 3.0f;
      p.AreaBrightness = 0.5f;
      p.Replaced = static_cast<std::uint8_t>(k == 2);
      p.QualityRank = frames - 1 - f;
    }
  return r;
}

TEST_F(ProjectData, TheLayoutFieldByField) {
  // 100 frames of 3 points: a header with 99 and 2, then 300 records.
  WriteProjectData(Path("p.L5D"), Results(100, 3), 100, 3);
  std::string bytes = Bytes(Path("p.L5D"));
  ASSERT_EQ(bytes.size(), 56u * 301);
  auto int32 = [&](size_t at) {
    std::int32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  auto real = [&](size_t at) {
    float v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  EXPECT_EQ(int32(0), 99);
  EXPECT_EQ(int32(4), 2);
  for (size_t i = 8; i < 56; ++i) EXPECT_EQ(bytes[i], 0) << i;
  const size_t r = 56 * (1 + 7 * 3 + 1);  // frame 7, point 2
  EXPECT_EQ(int32(r + 0), 5);
  EXPECT_EQ(int32(r + 4), -21);
  EXPECT_EQ(real(r + 16), 107.0f);
  EXPECT_EQ(real(r + 20), 3.0f);
  EXPECT_EQ(real(r + 24), 0.875f);
  EXPECT_EQ(real(r + 28), -0.75f);
  EXPECT_EQ(real(r + 32), 2.0f);
  EXPECT_EQ(real(r + 36), 3.0f);
  EXPECT_EQ(real(r + 40), 0.5f);
  EXPECT_EQ(bytes[r + 44], 1);
  EXPECT_EQ(int32(r + 48), 92);

  FramePointResults back;
  ReadProjectData(Path("p.L5D"), 100, 3, back);
  ASSERT_EQ(back.Rows(), 101);
  ASSERT_EQ(back.Columns(), 4);
  const FramePointResults original = Results(100, 3);
  for (int f = 0; f < 100; ++f) {
    for (int k = 1; k <= 3; ++k) ASSERT_EQ(std::memcmp(&back(f, k), &original(f, k), 56), 0) << f << "," << k;
    EXPECT_EQ(std::memcmp(&back(f, 0), &back(f, 1), 56), 0);  // point 1 kept in slot 0 too
  }
}

TEST_F(ProjectData, FilesThatDisagreeAreRefusedWithNothingChanged) {
  WriteProjectData(Path("p.L5D"), Results(10, 2), 10, 2);
  const std::string good = Bytes(Path("p.L5D"));
  // A record (frame 0, point 2) with a shift no frame allows, and one with a quality that is
  // not a number: stacking them would read outside every frame or sort nothing.
  std::string farShift = good, noQuality = good;
  farShift.replace(2 * 56, 4, std::string("\xff\xff\xff\x7f", 4));
  noQuality.replace(2 * 56 + 16, 4, std::string("\x00\x00\xc0\x7f", 4));
  struct Case {
    const char* what;
    std::string bytes;
    int frames, points;
  } cases[] = {
      {"cut short", good.substr(0, good.size() - 30), 10, 2},
      {"longer", good + std::string(56, '\0'), 10, 2},
      {"other frame count", good, 11, 2},
      {"other point count", good, 10, 3},
      {"no header", good.substr(0, 20), 10, 2},
      {"damaged header", std::string("\xff\xff\xff\x7f\x01\x00\x00\x00", 8) + good.substr(8), 10, 2},
      {"shift far outside", farShift, 10, 2},
      {"quality not a number", noQuality, 10, 2},
  };
  for (const Case& c : cases) {
    std::ofstream(Path("bad.L5D"), std::ios::binary) << c.bytes;
    FramePointResults kept(3, 3);
    kept(1, 1).ShiftX = 42;
    EXPECT_THROW(ReadProjectData(Path("bad.L5D"), c.frames, c.points, kept), Error) << c.what;
    EXPECT_EQ(kept.Rows(), 3) << c.what;
    EXPECT_EQ(kept(1, 1).ShiftX, 42) << c.what;
  }
  EXPECT_THROW(ReadProjectData(Path("missing.L5D"), 10, 2, *std::make_unique<FramePointResults>()), Error);
  // Counts the layout cannot hold are refused before anything is written.
  EXPECT_THROW(WriteProjectData(Path("big.L5D"), Results(2, 2), 2, kAlignPointSlots), Error);
  EXPECT_FALSE(std::filesystem::exists(Path("big.L5D")));
}

}  // namespace
}  // namespace lumivane::files

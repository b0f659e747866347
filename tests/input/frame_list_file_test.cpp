// Frame list files: reading them as hostile input, writing the used frames, opening a list
// as a recording, and choosing frames by ranges or by a list.
#include "input/frame_list_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "codecs/bmp_writer.hpp"
#include "input/open_recording.hpp"
#include "input_fixture.hpp"
#include "platform/error.hpp"

namespace fs = std::filesystem;

namespace lumivane::input {

namespace {

class FrameListFixture : public InputFixture {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    const std::string p = (dir / name).string();
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  std::string Bmp(const fs::path& p, int shade) {
    fs::create_directories(p.parent_path());
    Bitmap24 b(40, 30);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) b.Pixel(x, y)[0] = b.Pixel(x, y)[1] = b.Pixel(x, y)[2] = static_cast<std::uint8_t>(shade + x);
    codecs::WriteBMP(p.string(), b);
    return p.string();
  }
};

}  // namespace

TEST_F(FrameListFixture, ListsAreReadLineByLineWithRelativePathsFromTheirFolder) {
  const std::string list = Write("a.lfl", "/data/one.bmp\r\n\r\nsub/two.bmp\n   \n../three.bmp");
  const auto names = ReadFrameListFile(list);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], "/data/one.bmp");
  EXPECT_EQ(names[1], (dir / "sub/two.bmp").string());
  EXPECT_EQ(names[2], (dir.parent_path() / "three.bmp").string());
  // What a list must not be.
  struct Case {
    const char* what;
    std::string text;
  };
  for (const Case& c : {Case{"empty", ""}, Case{"blank lines only", "\n \r\n\n"}, Case{"binary", std::string("a.bmp\0b", 7)}})
    EXPECT_THROW(ReadFrameListFile(Write("bad.lfl", c.text)), Error) << c.what;
  EXPECT_THROW(ReadFrameListFile((dir / "missing.lfl").string()), Error);
  // A long list is read whole (opening cuts it to the frames a session holds).
  std::string many;
  for (int i = 0; i < 100000; ++i) many += "/frames/f" + std::to_string(i) + ".png\n";
  EXPECT_EQ(ReadFrameListFile(Write("long.lfl", many)).size(), 100000u);
}

TEST_F(FrameListFixture, SavedFramesOpenAgainInTheListsOrderFromSeveralFolders) {
  const std::string a = Bmp(dir / "x" / "a.bmp", 10), b = Bmp(dir / "y" / "b.bmp", 60), c = Bmp(dir / "x" / "c.bmp", 110);
  const std::string list = (dir / "pick.lfl").string();
  WriteFrameListFile(list, {c, a, (dir / "x" / "gone.bmp").string(), b});
  ASSERT_TRUE(OpenFiles(s, {{list}, 0}));
  ASSERT_EQ(s.Frames.FrameCount, 4);  // the missing file stays a frame
  EXPECT_EQ(s.Frames.FrameFileNames[0], c);
  EXPECT_EQ(s.Frames.FrameFileNames[3], b);
  EXPECT_TRUE(s.Recording.IndexedSource);
  // Frames 1 and 3 left out: the saved list names the others.
  s.Frames.Entries[1].Excluded = 1;
  s.Frames.Entries[3].Excluded = 1;
  const auto used = UsedFrameNames(s);
  ASSERT_EQ(used.size(), 2u);
  EXPECT_EQ(used[0], c);
  EXPECT_EQ(used[1], (dir / "x" / "gone.bmp").string());
  // A list whose first frame is missing, or that names SER recordings, does not open.
  Session other;
  RegisterInputControls(other.Controls);
  other.SetHost(&host);
  EXPECT_FALSE(OpenFiles(other, {{Write("first_gone.lfl", (dir / "none.bmp").string() + "\n" + a)}, 0}));
  EXPECT_FALSE(OpenFiles(other, {{Write("sers.lfl", (dir / "rec.ser").string() + "\n")}, 0}));
  EXPECT_EQ(other.Frames.FrameCount, 0);
  Session none;
  EXPECT_THROW(UsedFrameNames(none), Error);
}

TEST_F(FrameListFixture, FramesAreChosenByRangesOrByAList) {
  struct Case {
    const char* ranges;
    std::vector<int> chosen;
  };
  for (const Case& c : {Case{"0-2,5", {0, 1, 2, 5}}, Case{" 3 ", {3}}, Case{"1-1,1", {1}}, Case{"0-7", {0, 1, 2, 3, 4, 5, 6, 7}}}) {
    const auto use = FramesOfRanges(c.ranges, 8);
    std::vector<int> got;
    for (int i = 0; i < 8; ++i)
      if (use[static_cast<size_t>(i)]) got.push_back(i);
    EXPECT_EQ(got, c.chosen) << c.ranges;
  }
  for (const char* bad : {"", "3-1", "8", "1,,2", "a-b", "2-", "-3", "1;2", "99999999999"})
    EXPECT_THROW(FramesOfRanges(bad, 8), Error) << bad;

  const std::string a = Bmp(dir / "a.bmp", 10), b = Bmp(dir / "b.bmp", 60), c = Bmp(dir / "c.bmp", 110);
  ASSERT_TRUE(OpenFiles(s, {{a, b, c}, 0}));
  const auto use = FramesOfList(s, {(dir / "sub" / ".." / "c.bmp").string(), a});
  EXPECT_EQ(use, (std::vector<bool>{true, false, true}));
  UseOnlyFrames(s, use);
  EXPECT_EQ(s.Frames.Entries[1].Excluded, 1);
  EXPECT_EQ(s.Frames.Entries[2].Excluded, 0);
  EXPECT_THROW(FramesOfList(s, {"/elsewhere/z.bmp"}), Error);
}

}  // namespace lumivane::input

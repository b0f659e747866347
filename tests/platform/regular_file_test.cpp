/*
 * Checks the reading helpers RegularFile, ReadWholeFile and CheckRegularFile against a 1 MiB
 * limit. A parameterized suite takes each row of kRefused and builds a path that is not an
 * acceptable file: a fifo, a device, a link to a device, a directory, a sparse file one byte over
 * the limit, or a missing name. Every entry point must then throw an Error whose message starts
 * with the quoted path and that row's reason, and the bool form of ReadWholeFile must return
 * false. A second test reads a file of exactly the limit directly, through a symbolic link, by
 * offset and through a released stdio stream.
 */
#include "platform/regular_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "platform/error.hpp"

namespace fs = std::filesystem;

namespace lumivane::platform {
namespace {

// The label "test file" and the limit both appear in the refusal reason expected for the sparse
// case.
constexpr SizeLimit kTestLimit{"test file", kMiB};

class RegularFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("lumivane_regular_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string Path(const std::string& name) const { return (dir / name).string(); }
  fs::path dir;
};

// Something that is not a file of at most kTestLimit, made in `dir`; its path.
struct Refused {
  const char* name;
  std::function<std::string(const fs::path& dir)> make;
  const char* reason;
};

// Each maker returns the path to try; the fifo and sparse makers check their system calls with
// EXPECT_EQ inside the lambda, so a failed setup is reported.
const Refused kRefused[] = {
    {"fifo",
     [](const fs::path& dir) {
       const std::string p = (dir / "frame.png").string();
       EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
       return p;
     },
     "not a regular file"},
    {"device", [](const fs::path&) { return std::string("/dev/zero"); }, "not a regular file"},
    {"link_to_device",
     [](const fs::path& dir) {
       // The link itself resolves to a device, so following the link must still lead to a refusal.
       fs::create_symlink("/dev/zero", dir / "mask.bmp");
       return (dir / "mask.bmp").string();
     },
     "not a regular file"},
    {"directory", [](const fs::path& dir) { return dir.string(); }, "not a regular file"},
    {"sparse_file_over_the_limit",
     [](const fs::path& dir) {
       const std::string p = (dir / "huge.ini").string();
       std::ofstream(p).put('x');
       // truncate grows the one-byte file to one byte past the limit without writing data, so only
       // the size can refuse it.
       EXPECT_EQ(::truncate(p.c_str(), static_cast<off_t>(kTestLimit.Bytes + 1)), 0);
       return p;
     },
     "larger than 1 MB, the most a test file may be"},
    {"missing", [](const fs::path& dir) { return (dir / "absent.ini").string(); }, "No such file"},
};

class RefusedFiles : public RegularFileTest, public ::testing::WithParamInterface<Refused> {};

// Every way in refuses at once, naming the file and the reason; nothing is read.
TEST_P(RefusedFiles, AreRefusedWithTheReason) {
  const std::string path = GetParam().make(dir);
  const std::string expected = "Cannot read \"" + path + "\": " + GetParam().reason;
  // symlink_status does not follow links, so only a name with nothing at all behind it counts as
  // missing; a dangling link would count as present.
  const bool missing = !fs::exists(fs::symlink_status(path));
  std::vector<std::function<void()>> ways = {
      [&] { RegularFile f(path, kTestLimit); },
      [&] { ReadWholeFile(path, kTestLimit); },
  };
  // A missing file is left to the library that opens it by name (its own message).
  if (missing) {
    // For an absent name CheckRegularFile does not throw, so it is added to the ways that must
    // throw only for the other rows.
    EXPECT_NO_THROW(CheckRegularFile(path, kTestLimit));
  } else {
    ways.push_back([&] { CheckRegularFile(path, kTestLimit); });
  }
  for (const auto& way : ways) {
    try {
      way();
      ADD_FAILURE() << "no error for " << path;
    } catch (const Error& e) {
      // rfind(expected, 0) == 0 means the message starts with expected; more text may follow it.
      EXPECT_EQ(std::string(e.what()).rfind(expected, 0), 0u) << e.what();
    }
  }
  std::string bytes = "kept";
  // The bool overload reports the refusal by returning false instead of throwing.
  EXPECT_FALSE(ReadWholeFile(path, bytes, kTestLimit));
}

// The row name becomes the test-name suffix, for example
// Cases/RefusedFiles.AreRefusedWithTheReason/fifo.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedFiles, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

// A file of exactly the limit is read whole, byte for byte, also through a symbolic link;
// a stream over the descriptor reads the same bytes.
TEST_F(RegularFileTest, ReadsAFileUpToTheLimitWhole) {
  std::string content(static_cast<size_t>(kTestLimit.Bytes), '\0');
  // The added i / 251 keeps the pattern from repeating every 256 bytes, so a shifted block would
  // not compare equal; for example, i = 251 gives 1757 + 1 = 1758, stored modulo 256 as 222.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + i / 251);
  const std::string path = Path("full.bin");
  std::ofstream(path, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
  fs::create_symlink(path, dir / "link.bin");
  EXPECT_EQ(ReadWholeFile(path, kTestLimit), content);
  EXPECT_EQ(ReadWholeFile(Path("link.bin"), kTestLimit), content);
  EXPECT_NO_THROW(CheckRegularFile(path, kTestLimit));

  RegularFile file(path, kTestLimit);
  EXPECT_EQ(file.Size(), kTestLimit.Bytes);
  char tail[3];
  // Three bytes starting at Bytes - 3 end exactly at the end of the file; the next call starts one
  // byte later, runs past the end and throws.
  file.ReadAt(tail, sizeof tail, kTestLimit.Bytes - 3);
  EXPECT_EQ(std::string(tail, 3), content.substr(content.size() - 3));
  EXPECT_THROW(file.ReadAt(tail, sizeof tail, kTestLimit.Bytes - 2), Error);  // past the end
  // The released stream is owned and closed by the test; its first bytes are the file's first
  // bytes, so the ReadAt calls left no moved position behind.
  std::FILE* stream = file.ReleaseAsStream();
  ASSERT_NE(stream, nullptr);
  char head[4];
  ASSERT_EQ(std::fread(head, 1, sizeof head, stream), sizeof head);
  EXPECT_EQ(std::string(head, 4), content.substr(0, 4));
  std::fclose(stream);

  // An empty file is within any limit and reads as an empty string, not as an error.
  std::ofstream(Path("empty.ini"));
  EXPECT_EQ(ReadWholeFile(Path("empty.ini"), kTestLimit), "");
}

}  // namespace
}  // namespace lumivane::platform

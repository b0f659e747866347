// What the simulator writes opens through the program's own opening and frame reading and
// gives back, frame by frame, the samples the simulator produced: SER (mono and the four
// Bayer patterns), Y800 AVI and PNG and TIFF image sets. A write that is refused or does not
// finish leaves the file that was there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "avi_writer.hpp"
#include "input/frame_reader.hpp"
#include "input/input_controls.hpp"
#include "input/open_recording.hpp"
#include "input/recording_info.hpp"
#include "platform/error.hpp"
#include "recording.hpp"
#include "session/session.hpp"
#include "support/test_host.hpp"

namespace fs = std::filesystem;

namespace lumivane::simulate {
namespace {

// A colour scene (8-bit B G R) whose channels lie far apart in brightness, with some
// texture, and a white square that saturates every channel. Odd width: no row padding may
// creep in.
cv::Mat ColourScene() {
  cv::Mat m(23, 37, CV_8UC3);
  for (int y = 0; y < m.rows; ++y)
    for (int x = 0; x < m.cols; ++x) {
      const bool white = x >= 4 && x < 12 && y >= 4 && y < 12;
      const double r = 0.75 + 0.1 * std::sin(x / 3.0) * std::cos(y / 4.0);
      const double g = 0.45 + 0.1 * std::sin((x + y) / 5.0);
      const double b = 0.15 + 0.08 * std::cos(x / 4.0);
      m.at<cv::Vec3b>(y, x) = white ? cv::Vec3b(255, 255, 255)
                                    : cv::Vec3b(cv::saturate_cast<uchar>(255 * b), cv::saturate_cast<uchar>(255 * g),
                                                cv::saturate_cast<uchar>(255 * r));
    }
  return m;
}

fs::path TestDir(const std::string& name) {
  return fs::temp_directory_path() / ("lv_sim_" + std::to_string(::getpid()) + "_" + name);
}

std::set<std::string> Listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// The frame read last as R G B samples, as the reader keeps them: the raw plane of a SER,
// the 8-bit picture of a video, the 16-bit samples of PNG and TIFF frames.
cv::Mat ReadBack(Session& s) {
  cv::Mat out(s.FrameH, s.FrameW, CV_16UC3);
  const Image16 deep = s.Recording.Source == SourceKind::Png || s.Recording.Source == SourceKind::Tiff ? input::FullDepthFrame(s) : Image16();
  for (int y = 0; y < out.rows; ++y)
    for (int x = 0; x < out.cols; ++x) {
      cv::Vec3w& o = out.at<cv::Vec3w>(y, x);
      if (s.Recording.Source == SourceKind::Ser) {
        const auto v = cv::saturate_cast<std::uint16_t>(s.Work.RawPlane(x, y));
        o = {v, v, v};
      } else if (s.Recording.Source == SourceKind::Video) {
        const std::uint8_t* p = s.Work.Bitmap.Pixel(x, y);
        o = {p[2], p[1], p[0]};
      } else {
        const std::uint16_t* p = deep.Pixel(x, y);
        o = {p[0], p[1], p[2]};
      }
    }
  return out;
}

struct OutputCase {
  const char* name;
  const char* file;
  BayerPattern bayer;
  int bits;
  bool colourInput;   // else the scene in grey
  SourceKind source;  // as the recording opens
  const char* bayerItem;  // the Bayer pattern the opened recording reports, by the simulator's name ("" for none)
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

class SimulatedRecording : public ::testing::TestWithParam<OutputCase> {
 protected:
  void SetUp() override {
    dir = TestDir(GetParam().name);
    fs::create_directories(dir);
    input::RegisterInputControls(s.Controls);
    s.SetHost(&host);
    s.AppDir = dir.string();
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path dir;
  Session s;
  test::TestHost host;
};

TEST_P(SimulatedRecording, OpensAndReadsBackSampleForSample) {
  const OutputCase& c = GetParam();
  cv::Mat scene = ColourScene();
  if (!c.colourInput) cv::cvtColor(scene, scene, cv::COLOR_BGR2GRAY);
  RecordingSpec spec;
  spec.Output = (dir / c.file).string();
  spec.Bayer = c.bayer;
  spec.Params.Frames = 3;
  spec.Params.Bits = c.bits;
  spec.Params.Oversample = 2;
  spec.Params.BlurSigmaMinPx = 0.3;
  spec.Params.BlurSigmaMaxPx = 0.8;
  std::vector<cv::Mat> written;
  const RecordingResult r = WriteRecording(scene, spec, [&](int n, const cv::Mat& samples) {
    EXPECT_EQ(n, static_cast<int>(written.size()));
    written.push_back(samples.clone());
  });
  ASSERT_EQ(written.size(), 3u);
  const int top = (1 << r.Bits) - 1;
  double max = 0;
  cv::minMaxLoc(written[0], nullptr, &max);
  EXPECT_EQ(max, top) << "full scale reaches the top sample";

  // Only the recording is left in the folder: every temporary file was renamed into place.
  std::set<std::string> expected;
  for (const std::string& f : r.Files) expected.insert(fs::path(f).filename().string());
  EXPECT_EQ(Listing(dir), expected);
  EXPECT_EQ(r.Files.size(), c.source == SourceKind::Ser || c.source == SourceKind::Video ? 1u : 3u);

  ASSERT_TRUE(input::OpenFiles(s, {r.Files, 0}));
  EXPECT_EQ(s.Recording.Source, c.source);
  EXPECT_EQ(s.Frames.FrameCount, 3);
  const input::RecordingInfo info = input::DescribeRecording(s);
  EXPECT_EQ(info.Width, scene.cols);
  EXPECT_EQ(info.Height, scene.rows);
  EXPECT_EQ(info.Bits, r.Bits);
  EXPECT_EQ(info.Bayer, c.bayerItem);

  cv::Scalar cellSum[4];
  for (int n = 0; n < 3; ++n) {
    input::ReadFrame(s, n);
    const cv::Mat back = ReadBack(s);
    cv::Mat want;
    cv::merge(std::vector<cv::Mat>{written[n], written[n], written[n]}, want);
    ASSERT_EQ(back.size(), want.size());
    cv::Mat differs;
    cv::compare(back.reshape(1), want.reshape(1), differs, cv::CMP_NE);
    EXPECT_EQ(cv::countNonZero(differs), 0) << "frame " << n;
    for (int cell = 0; cell < 4; ++cell)
      for (int y = cell / 2; y < back.rows; y += 2)
        for (int x = cell % 2; x < back.cols; x += 2) cellSum[cell] += cv::Scalar(back.at<cv::Vec3w>(y, x)[0], 1);
  }

  // The mosaic carries the scene's colour: each cell of the pattern sees, on average, the
  // channel its letter names (the channels of the test scene lie 0.3 apart).
  if (c.bayer != BayerPattern::None) {
    const cv::Scalar bgr = cv::mean(ColourReference(scene));
    const std::string pattern = BayerName(c.bayer);
    for (int cell = 0; cell < 4; ++cell) {
      const char letter = pattern[static_cast<std::size_t>(cell)];
      const double want = bgr[letter == 'B' ? 0 : letter == 'G' ? 1 : 2];
      EXPECT_NEAR(cellSum[cell][0] / cellSum[cell][1] / top, want, 0.05) << "cell " << cell << " (" << letter << ")";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, SimulatedRecording,
    ::testing::Values(OutputCase{"MonoSer16", "rec.ser", BayerPattern::None, 16, true, SourceKind::Ser, ""},
                      OutputCase{"RggbSer8", "rec.ser", BayerPattern::RGGB, 8, true, SourceKind::Ser, "RGGB"},
                      OutputCase{"GrbgSer16", "rec.ser", BayerPattern::GRBG, 16, true, SourceKind::Ser, "GRBG"},
                      OutputCase{"GbrgSer8FromGrey", "rec.ser", BayerPattern::GBRG, 8, false, SourceKind::Ser, "GBRG"},
                      OutputCase{"BggrSer16", "rec.ser", BayerPattern::BGGR, 16, true, SourceKind::Ser, "BGGR"},
                      OutputCase{"Y800Avi", "rec.avi", BayerPattern::None, 8, true, SourceKind::Video, ""},
                      OutputCase{"PngSet", "rec.png", BayerPattern::None, 16, true, SourceKind::Png, ""},
                      OutputCase{"TiffSet", "rec.TIF", BayerPattern::None, 16, false, SourceKind::Tiff, ""}),
    [](const auto& info) { return std::string(info.param.name); });

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SimulatorWriters, RefusedOrUnfinishedWritesLeaveWhatWasThere) {
  const cv::Mat frame(4, 6, CV_16U, cv::Scalar(200));
  const auto refused = [](const char* name, BayerPattern bayer, int bits) {
    return [=](const fs::path& dir) {
      RecordingSpec spec;
      spec.Output = (dir / name).string();
      spec.Bayer = bayer;
      spec.Params.Bits = bits;
      spec.Params.Frames = 2;
      EXPECT_THROW(WriteRecording(ColourScene(), spec), Error) << name;
      return std::string(name);
    };
  };
  const std::function<std::string(const fs::path&)> writes[] = {
      [&](const fs::path& dir) {  // a SER dropped before Close
        SerWriter ser((dir / "old.ser").string(), 6, 4, 16, BayerPattern::RGGB);
        ser.WriteFrame(frame);
        return std::string("old.ser");
      },
      [&](const fs::path& dir) {  // an AVI dropped before Close
        Y800AviFile avi((dir / "old.avi").string(), 6, 4);
        avi.WriteFrame(frame);
        return std::string("old.avi");
      },
      refused("old.avi", BayerPattern::RGGB, 8),  // a mosaic goes into a SER only
      refused("old.avi", BayerPattern::None, 16),  // Y800 has 8 bits
      refused("old.png", BayerPattern::BGGR, 16),
  };
  const fs::path dir = TestDir("unfinished");
  for (const auto& write : writes) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* name : {"old.ser", "old.avi", "old.png"}) std::ofstream(dir / name) << "what was there";
    const std::string target = write(dir);
    EXPECT_EQ(Contents(dir / target), "what was there") << target;
    EXPECT_EQ(Listing(dir), (std::set<std::string>{"old.ser", "old.avi", "old.png"})) << target;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace lumivane::simulate

// A colour camera's recording through the road: a raw RGGB SER of a tinted scene stacks
// in colour with the scene's tint, and without the checkerboard of the raw mosaic.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "avi_writer.hpp"
#include "pipeline/make_session.hpp"
#include "pipeline/road.hpp"
#include "seeing.hpp"
#include "support/dng_writer.hpp"
#include "support/test_host.hpp"

namespace lumivane::pipeline {
namespace {

namespace fs = std::filesystem;

// The scene: the moon tinted red 1.0, green 0.7, blue 0.4 (B G R, 0 .. 1).
cv::Mat TintedMoon() {
  const cv::Mat moon = cv::imread(std::string(LUMIVANE_SOURCE_DIR) + "/data/skimage_moon.png", cv::IMREAD_GRAYSCALE);
  cv::Mat grey;
  moon.convertTo(grey, CV_32F, 1.0 / 255);
  cv::Mat colour;
  cv::merge(std::vector<cv::Mat>{grey * 0.4, grey * 0.7, grey}, colour);
  return colour;
}

struct StackFigures {
  cv::Scalar Mean;      // B, G, R of the stack's inner part
  double Checkerboard;  // mean |difference| of horizontal neighbours in green
};

StackFigures Figures(const Bitmap24& b) {
  cv::Mat m(b.Height(), b.Width(), CV_8UC3, const_cast<std::uint8_t*>(b.Data()));
  const cv::Mat inner = m(cv::Rect(16, 16, b.Width() - 32, b.Height() - 32));
  cv::Mat g;
  cv::extractChannel(inner, g, 1);
  g.convertTo(g, CV_32F);
  const cv::Mat steps = cv::abs(g.colRange(1, g.cols) - g.colRange(0, g.cols - 1));
  return {cv::mean(inner), cv::mean(steps)[0]};
}

class DebayerRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("lv_debayer_road_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ser = (dir / "rggb.ser").string();
    const cv::Mat scene = TintedMoon();
    simulate::SerWriter w(ser, 160, 160, 8, simulate::BayerPattern::RGGB);
    for (int i = 0; i < 10; ++i) {  // windows moved by whole cells, so the mosaic keeps its phase
      const cv::Mat window = scene(cv::Rect(150 + 2 * (i % 3), 140 + 2 * (i % 4), 160, 160));
      w.WriteFrame(simulate::Quantize(simulate::BayerMosaic(window, simulate::BayerPattern::RGGB), 8));
    }
    w.Close();
  }
  void TearDown() override { fs::remove_all(dir); }

  // The road of `recording`: open and place points, `afterOpen`, align, stack all ten frames.
  Bitmap24 Stack(const std::string& recording, const std::function<void(Session&)>& afterOpen) {
    return Stack(std::vector<std::string>{recording}, afterOpen);
  }
  Bitmap24 Stack(const std::vector<std::string>& recording, const std::function<void(Session&)>& afterOpen) {
    test::TestHost host;
    auto s = MakeSession({dir.string(), &host, false, 2});
    s->Controls.SetInt("Cores", 2);
    s->Controls.SetInt("MatrixEdgesetting", 30);
    RunReport report;
    OpenAndPlacePoints(*s, {recording, "", std::nullopt, ""}, report);
    afterOpen(*s);
    AlignFrames(*s, report);
    s->Controls.SetIndex("LimitMethod", 2);
    s->Controls.SetInt("LimitNoOfFrames", 10);
    LimitAndStack(*s, report);
    EXPECT_GE(s->AlignState, AlignStage::Stacked);
    return s->Stack.StackImage.Display;
  }

  Bitmap24 Stack(bool debayer) {
    return Stack(ser, [debayer](Session& s) {
      EXPECT_TRUE(s.Controls.Checked("Avidebay"));  // a Bayer SER ticks it
      if (debayer) {
        EXPECT_TRUE(s.Controls.Checked("Colourstack"));
      } else {  // the mosaic stacked as grey
        s.Controls.SetChecked("Avidebay", false, Origin::User);
        s.Controls.SetChecked("Colourstack", false, Origin::User);
      }
    });
  }

  fs::path dir;
  std::string ser;
};

TEST_F(DebayerRoad, ARawMosaicStacksInColourWithoutTheCheckerboard) {
  const StackFigures colour = Figures(Stack(true)), mosaic = Figures(Stack(false));
  std::printf("debayered: B G R %.1f %.1f %.1f, steps %.2f; mosaic: %.1f %.1f %.1f, steps %.2f\n", colour.Mean[0],
              colour.Mean[1], colour.Mean[2], colour.Checkerboard, mosaic.Mean[0], mosaic.Mean[1], mosaic.Mean[2],
              mosaic.Checkerboard);
  // The tint comes back: red / green 1 / 0.7, blue / green 0.4 / 0.7.
  EXPECT_NEAR(colour.Mean[2] / colour.Mean[1], 1.0 / 0.7, 0.06);
  EXPECT_NEAR(colour.Mean[0] / colour.Mean[1], 0.4 / 0.7, 0.06);
  // The mosaic stacked as it is: grey, with every other column a different colour's sample.
  EXPECT_NEAR(mosaic.Mean[2], mosaic.Mean[1], 0.5);
  EXPECT_GT(mosaic.Checkerboard, 3 * colour.Checkerboard);
}

// A 16-bit colour camera debayered at its own depth (DebayerFullDepth) stacks in colour
// as well; its stack differs from the one through the 8-bit picture.
TEST_F(DebayerRoad, ASixteenBitMosaicDebayeredAtFullDepthStacksInColour) {
  const std::string deep = (dir / "rggb16.ser").string();
  {
    const cv::Mat scene = TintedMoon();
    simulate::SerWriter w(deep, 160, 160, 16, simulate::BayerPattern::RGGB);
    for (int i = 0; i < 10; ++i) {
      const cv::Mat window = scene(cv::Rect(150 + 2 * (i % 3), 140 + 2 * (i % 4), 160, 160));
      w.WriteFrame(simulate::Quantize(simulate::BayerMosaic(window, simulate::BayerPattern::RGGB), 16));
    }
    w.Close();
  }
  auto stack = [&](bool fullDepth) {
    return Stack(deep, [fullDepth](Session& s) { s.Controls.SetChecked("DebayerFullDepth", fullDepth, Origin::User); });
  };
  const Bitmap24 full = stack(true), eight = stack(false);
  const StackFigures f = Figures(full);
  EXPECT_NEAR(f.Mean[2] / f.Mean[1], 1.0 / 0.7, 0.06);
  EXPECT_NEAR(f.Mean[0] / f.Mean[1], 0.4 / 0.7, 0.06);
  EXPECT_NE(full, eight);
}

// A colour camera that debayers itself writes three samples a pixel (colour id 100, R G B).
TEST_F(DebayerRoad, AnRgbSerStacksInColourAtFullDepth) {
  const std::string rgb = (dir / "rgb.ser").string();
  {
    std::vector<std::uint8_t> bytes(178, 0);
    auto put = [&](size_t at, std::int32_t v) { std::memcpy(bytes.data() + at, &v, 4); };
    std::memcpy(bytes.data(), "LUCAM-RECORDER", 14);
    put(18, 100), put(26, 160), put(30, 160), put(34, 8), put(38, 10);
    const cv::Mat scene = TintedMoon();
    for (int i = 0; i < 10; ++i) {
      cv::Mat window;
      scene(cv::Rect(150 + (i * 3) % 7, 140 + (i * 5) % 9, 160, 160)).convertTo(window, CV_8UC3, 255.0);
      cv::cvtColor(window, window, cv::COLOR_BGR2RGB);
      bytes.insert(bytes.end(), window.datastart, window.dataend);
    }
    std::ofstream(rgb, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  const Bitmap24 stack = Stack(rgb, [](Session& s) {
    EXPECT_FALSE(s.Controls.Checked("Avidebay"));
    EXPECT_TRUE(s.Controls.Checked("Colourstack"));
  });
  const StackFigures f = Figures(stack);
  std::printf("RGB SER stack: B G R %.1f %.1f %.1f\n", f.Mean[0], f.Mean[1], f.Mean[2]);
  EXPECT_NEAR(f.Mean[2] / f.Mean[1], 1.0 / 0.7, 0.03);
  EXPECT_NEAR(f.Mean[0] / f.Mean[1], 0.4 / 0.7, 0.03);
}

// Camera RAW stills (DNG, 12-bit RGGB) stack in colour from the sensor's mosaic debayered
// at its own depth (PURE_RAWDSLR), and from the picture LibRaw develops.
TEST_F(DebayerRoad, CameraRawStillsStackInColour) {
  std::vector<std::string> files;
  const cv::Mat scene = TintedMoon();
  for (int i = 0; i < 8; ++i) {
    const cv::Mat window = scene(cv::Rect(150 + 2 * (i % 3), 140 + 2 * (i % 4), 160, 160));
    cv::Mat mosaic;
    simulate::BayerMosaic(window, simulate::BayerPattern::RGGB).convertTo(mosaic, CV_16U, 4095.0);
    files.push_back((dir / ("moon" + std::to_string(i) + ".dng")).string());
    test::WriteDng(files.back(), 160, 160, std::vector<std::uint16_t>(mosaic.begin<std::uint16_t>(), mosaic.end<std::uint16_t>()),
                   "RGGB", 4095);
  }
  for (const bool pure : {true, false}) {
    const Bitmap24 stack = Stack(files, [&](Session& s) {
      EXPECT_EQ(s.Recording.Source, SourceKind::Raw);
      EXPECT_EQ(s.Frames.FrameCount, 8);
      s.Controls.SetChecked("PURE_RAWDSLR", pure, Origin::User);
      s.Controls.SetChecked("Colourstack", true, Origin::User);
    });
    const StackFigures f = Figures(stack);
    std::printf("camera RAW (%s): B G R %.1f %.1f %.1f, steps %.2f\n", pure ? "mosaic" : "developed", f.Mean[0], f.Mean[1],
                f.Mean[2], f.Checkerboard);
    EXPECT_NEAR(f.Mean[2] / f.Mean[1], 1.0 / 0.7, 0.08) << pure;
    EXPECT_NEAR(f.Mean[0] / f.Mean[1], 0.4 / 0.7, 0.08) << pure;
  }
}

// A raw Bayer AVI (an 8-bit grey "Y800" mosaic) debayers like a SER once Avidebay is ticked.
TEST_F(DebayerRoad, ARawBayerAviStacksInColourOnceDebayerIsTicked) {
  const std::string avi = (dir / "rggb.avi").string();
  {
    const cv::Mat scene = TintedMoon();
    simulate::Y800AviFile w(avi, 160, 160);
    for (int i = 0; i < 10; ++i) {
      const cv::Mat window = scene(cv::Rect(150 + 2 * (i % 3), 140 + 2 * (i % 4), 160, 160));
      w.WriteFrame(simulate::Quantize(simulate::BayerMosaic(window, simulate::BayerPattern::RGGB), 8));
    }
    w.Close();
  }
  const StackFigures f = Figures(Stack(avi, [](Session& s) {
    EXPECT_FALSE(s.Controls.Checked("Avidebay"));  // an AVI says nothing of its pattern
    s.Controls.SetIndex("debayergroup", 1);  // RG
    s.Controls.SetChecked("Avidebay", true, Origin::User);
  }));
  std::printf("Y800 AVI debayered: B G R %.1f %.1f %.1f, steps %.2f\n", f.Mean[0], f.Mean[1], f.Mean[2], f.Checkerboard);
  EXPECT_NEAR(f.Mean[2] / f.Mean[1], 1.0 / 0.7, 0.06);
  EXPECT_NEAR(f.Mean[0] / f.Mean[1], 0.4 / 0.7, 0.06);
  EXPECT_LT(f.Checkerboard, 3.0);
}

}  // namespace
}  // namespace lumivane::pipeline

// Stacking against known truth: identical frames stack to the frame, frames moved by known
// amounts stack back onto the reference, and the geometry table picks the neighbours a
// scan of every point would pick.
#include <random>

#include "avi_writer.hpp"
#include "input/frame_reader.hpp"
#include "codecs/bmp_writer.hpp"
#include "align/frame_selection.hpp"
#include "stack/geometry_table.hpp"
#include "stack_fixture.hpp"

namespace lumivane::stack {
namespace {

cv::Mat Crop(int dx, int dy, int size = 300) { return Moon()(cv::Rect(100 + dx, 100 + dy, size, size)).clone(); }

TEST_F(StackRun, IdenticalFramesStackToTheFrame) {
  const cv::Mat frame = Crop(0, 0);
  OpenFrames({frame, frame, frame, frame});
  AlignAndStack();
  ASSERT_EQ(s.Data.StackSizeW, 300);
  const FloatPlane& g = s.Data.StackPlanes[1];
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 300; ++x) ASSERT_FLOAT_EQ(g(x, y), frame.at<std::uint8_t>(y, x)) << x << "," << y;
  EXPECT_FLOAT_EQ(s.Data.Coverage(150, 150), 4.0f);
  // A new stack puts the crop rectangle on the middle half of the frame.
  EXPECT_EQ(s.Finishing.CropRect.Left, 75);
  EXPECT_EQ(s.Finishing.CropRect.Bottom, 225);
  EXPECT_TRUE(s.StageReached == StagesOpen::All);
  EXPECT_TRUE(s.Wavelet.LayersDirty);
}

TEST_F(StackRun, SixteenBitVideoStacksAtFullDepth) {
  // Grey 16-bit DIB frames (rows bottom up, 2 bytes a sample): the moon times 200 plus a
  // low byte the 8-bit picture cannot hold.
  const cv::Mat frame = Crop(0, 0, 200);
  simulate::AviContent avi;
  avi.Width = avi.Height = 200;
  avi.BitCount = 16;
  std::vector<std::uint8_t> bytes(200 * 200 * 2);
  auto sample = [&](int x, int y) { return frame.at<std::uint8_t>(y, x) * 200 + (x + y) % 7; };
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      const int v = sample(x, y);
      bytes[static_cast<size_t>(((199 - y) * 200 + x) * 2)] = static_cast<std::uint8_t>(v & 255);
      bytes[static_cast<size_t>(((199 - y) * 200 + x) * 2 + 1)] = static_cast<std::uint8_t>(v >> 8);
    }
  avi.Frames.assign(4, bytes);
  const std::string path = (dir / "deep.avi").string();
  simulate::WriteAviFile(path, avi);
  ASSERT_TRUE(input::OpenFiles(s, {{path}, 0}));
  ASSERT_TRUE(s.Recording.HiVideo);
  AlignAndStack();
  const FloatPlane& g = s.Data.StackPlanes[1];
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) ASSERT_FLOAT_EQ(g(x, y), sample(x, y)) << x << "," << y;
  // The source's own range, not 0..255.
  EXPECT_EQ(s.Stack.StackImage.StackLow, 0.0f);
  EXPECT_EQ(s.Stack.StackImage.StackHigh, 65536.0f);
  EXPECT_NEAR(s.Stack.StackImage.Display.Pixel(100, 100)[1], sample(100, 100) * 255.0 / 65536, 1.0);
}

TEST_F(StackRun, MovedFramesStackBackOntoTheReference) {
  const std::vector<cv::Point> shifts = {{0, 0}, {4, -3}, {-6, 2}, {2, 7}, {-3, -5}};
  std::vector<cv::Mat> frames;
  for (const cv::Point& d : shifts) frames.push_back(Crop(d.x, d.y));
  OpenFrames(frames);
  AlignAndStack();
  const cv::Mat ref = Crop(0, 0);
  const FloatPlane& g = s.Data.StackPlanes[1];
  int checked = 0;
  for (int y = 10; y < 290; ++y)
    for (int x = 10; x < 290; ++x) {
      ASSERT_NEAR(g(x, y), ref.at<std::uint8_t>(y, x), 1e-3) << x << "," << y;
      ++checked;
    }
  EXPECT_GT(checked, 70000);
  // The border: a frame whose content lies 6 px to the right covers only part of the edge.
  EXPECT_LT(s.Data.Coverage(2, 150), 5.0f);
  EXPECT_FLOAT_EQ(s.Data.Coverage(150, 150), 5.0f);
  // The shift each frame got is the one it was moved by.
  EXPECT_FLOAT_EQ(s.Alignment.FramePointResults(1, 1).StackShiftX, -4.0f);

  // The stack slider's picture: the frame at the slider, its pixels untouched except for a
  // yellow circle at every point (moved by the point's shift) and a green shift line.
  const int frame = align::FrameAtPosition(s, s.Controls.Slider("StackSlider").Position);
  ASSERT_EQ(s.Stack.StackSliderFrame, frame);
  const Bitmap24& pic = s.Stack.StackSliderPicture;
  input::ReadFrame(s, frame);
  const Bitmap24& shown = s.Work.Bitmap;
  int yellow = 0, other = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 300; ++x) {
      const std::uint8_t* p = pic.Pixel(x, y);
      if (std::equal(p, p + 3, shown.Pixel(x, y))) continue;
      if (p[0] == 0 && p[1] == 255 && p[2] == 255) ++yellow;
      else if (!(p[0] == 0 && p[1] == 255 && p[2] == 0)) ++other;
    }
  EXPECT_GT(yellow, 20 * s.AlignPoints.AlignPointCount);
  EXPECT_EQ(other, 0);
  const PointShift& r = s.Alignment.FramePointResults(frame, 1);
  const AlignPoint& p1 = s.AlignPoints[1];
  const std::uint8_t* right = pic.Pixel(static_cast<int>(p1.X) + r.ShiftX + 5, static_cast<int>(p1.Y) - 1 + r.ShiftY);
  EXPECT_TRUE(right[1] == 255 && right[2] == 255) << "circle of point 1";
}

TEST_F(StackRun, UntickedFramesAreLeftOutOfTheStackExactly) {
  // Six frames moved and brightened by their number; frames 2 and 4 unticked before aligning
  // stack as the four others alone do.
  std::vector<cv::Mat> all;
  for (int i = 0; i < 6; ++i) all.push_back(Crop(2 * i, i) + cv::Scalar(4 * i));
  OpenFrames(all);
  align::SetFrameUsed(s, 2, false);
  align::SetFrameUsed(s, 4, false);
  AlignAndStack();
  EXPECT_EQ(s.Stack.Outcome.Done, 4);
  const FloatPlane without = s.Data.StackPlanes[1];
  OpenFrames({all[0], all[1], all[3], all[5]});
  AlignAndStack();
  EXPECT_EQ(s.Stack.Outcome.Done, 4);
  const FloatPlane& remaining = s.Data.StackPlanes[1];
  ASSERT_EQ(without.Width(), remaining.Width());
  for (int y = 0; y < s.Data.StackSizeH; y += 3)
    for (int x = 0; x < s.Data.StackSizeW; x += 3) ASSERT_NEAR(without(x, y), remaining(x, y), 1e-3) << x << "," << y;
}

TEST_F(StackRun, TaggedChannelsAverageTheirOwnFrames) {
  // 3 red, 5 green and 2 blue frames of the same picture, as files named *_R, *_G, *_B.
  const cv::Mat frame = Crop(0, 0, 200);
  Bitmap24 b(200, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) b.Pixel(x, y)[0] = b.Pixel(x, y)[1] = b.Pixel(x, y)[2] = frame.at<std::uint8_t>(y, x);
  std::vector<std::string> files;
  int i = 0;
  for (auto [tag, count] : {std::pair{"R", 3}, {"G", 5}, {"B", 2}})
    for (int k = 0; k < count; ++k, ++i) {
      files.push_back((dir / ("f" + std::to_string(i) + "_" + tag + ".bmp")).string());
      codecs::WriteBMP(files.back(), b);
    }
  ASSERT_TRUE(input::OpenFiles(s, {files, 0}));
  AlignAndStack();
  ASSERT_TRUE(s.Controls.Checked("Colourstack"));
  for (int ch = 0; ch < 3; ++ch)
    for (int y = 20; y < 180; y += 7)
      for (int x = 20; x < 180; x += 7)
        ASSERT_NEAR(s.Data.StackPlanes[static_cast<size_t>(ch)](x, y), frame.at<std::uint8_t>(y, x), 1e-3)
            << "channel " << ch << " at " << x << "," << y;
}

TEST_F(StackRun, DarkFrameAndFlatFieldWithoutAlignment) {
  std::vector<std::string> files;
  Bitmap24 b(40, 30);
  std::fill(b.Data(), b.Data() + b.Bytes(), 50);
  for (int i = 0; i < 3; ++i) {
    files.push_back((dir / ("c" + std::to_string(i) + ".bmp")).string());
    codecs::WriteBMP(files.back(), b);
  }
  ASSERT_TRUE(input::OpenFiles(s, {files, 0}));
  for (auto& p : s.DarkPlanes) {
    p.Allocate(40, 30);
    p.Fill(10 * 128.0f);  // a dark of grey level 10
  }
  for (auto& p : s.FlatPlanes) {
    p.Allocate(40, 30);
    p.Fill(1.0f);
  }
  s.FlatPlanes[1](5, 5) = 1.25f;
  struct Case {
    bool dark, flat;
    float at55, elsewhere;
  };
  for (const Case c : {Case{true, false, 40, 40}, Case{false, true, 62.5f, 50}, Case{false, false, 50, 50}}) {
    s.Controls.SetChecked("UseDarkframe", c.dark);
    s.Controls.SetChecked("UseFlatfield", c.flat);
    align::do_noalign(s);
    Start_Stacking(s);
    ASSERT_EQ(s.AlignState, AlignStage::Stacked);
    EXPECT_FLOAT_EQ(s.Data.StackPlanes[1](5, 5), c.at55) << c.dark << c.flat;
    EXPECT_FLOAT_EQ(s.Data.StackPlanes[1](20, 20), c.elsewhere) << c.dark << c.flat;
  }
}

// The dark, the flat and each frame's brightness offset reach the sums in every way of
// stacking: (sample - dark) x flat + offset, here with an even dark of 10, a flat of 1.25
// and an offset of 3 on frames moved by known amounts.
TEST_F(StackRun, DarkFlatAndBrightnessOffsetReachEveryStackMode) {
  OpenFrames({Crop(0, 0, 200), Crop(3, -2, 200), Crop(-4, 1, 200), Crop(2, 3, 200)});
  struct Mode {
    const char* name;
    bool resampled, drizzling;
  };
  for (const Mode m : {Mode{"plain", false, false}, Mode{"resampled", true, false}, Mode{"drizzled", false, true}}) {
    s.Controls.SetChecked("Resampled", m.resampled);
    s.Controls.SetChecked("Drizzling", m.drizzling);
    s.Controls.SetChecked("UseDarkframe", false);
    s.Controls.SetChecked("UseFlatfield", false);
    s.Controls.SetChecked("NewIntensBalance", false);
    AlignAndStack();
    const FloatPlane plain = s.Data.StackPlanes[1];
    for (auto& p : s.DarkPlanes) {
      p.Allocate(200, 200);
      p.Fill(10 * 128.0f);
    }
    for (auto& p : s.FlatPlanes) {
      p.Allocate(200, 200);
      p.Fill(1.25f);
    }
    for (auto& e : s.Frames.Entries) e.IntensityOffset = 3.0f;
    s.Controls.SetChecked("UseDarkframe", true);
    s.Controls.SetChecked("UseFlatfield", true);
    s.Controls.SetChecked("NewIntensBalance", true);
    Start_Stacking(s);
    ASSERT_EQ(s.AlignState, AlignStage::Stacked);
    const FloatPlane& calibrated = s.Data.StackPlanes[1];
    ASSERT_EQ(calibrated.Width(), plain.Width()) << m.name;
    int compared = 0;
    for (int y = 30; y < calibrated.Height() - 30; y += 5)
      for (int x = 30; x < calibrated.Width() - 30; x += 5, ++compared)
        ASSERT_NEAR(calibrated(x, y), (plain(x, y) - 10.0f) * 1.25f + 3.0f, 0.02f) << m.name << " at " << x << "," << y;
    EXPECT_GT(compared, 100) << m.name;
    s.DarkPlanes = {};
    s.FlatPlanes = {};
  }
}

// "Only one frame to stack" is asked before anything changes: No keeps the stack there was
// (its planes, size and picture) and the pages as they were.
TEST_F(StackRun, NoToOnlyOneFrameKeepsTheStackThereWas) {
  OpenFrames({Crop(0, 0, 200), Crop(2, 1, 200), Crop(-1, 2, 200)});
  AlignAndStack();
  const FloatPlane before = s.Data.StackPlanes[1];
  const int w = s.Data.StackSizeW, h = s.Data.StackSizeH;
  const auto stage = s.StageReached;
  for (size_t f = 1; f < s.Frames.Entries.size(); ++f) s.Frames.Entries[f].Excluded = 1;
  s.Controls.SetChecked("Resampled", true);  // a stack of another size, were it made
  ASSERT_EQ(s.Data.StackSizeW, w);
  host.Answer(kResultNo);
  const size_t asked = host.Messages().size();
  Start_Stacking(s);
  ASSERT_EQ(host.Messages().size(), asked + 1);
  EXPECT_EQ(host.Messages().back().Text, " Only one frame to stack, continue ??? ");
  EXPECT_EQ(s.AlignState, AlignStage::Stacked);
  EXPECT_TRUE(s.StageReached == stage);
  ASSERT_EQ(s.Data.StackSizeW, w);
  ASSERT_EQ(s.Data.StackSizeH, h);
  for (int y = 0; y < h; y += 3)
    for (int x = 0; x < w; x += 3) ASSERT_EQ(s.Data.StackPlanes[1](x, y), before(x, y)) << x << "," << y;
}

TEST_F(StackRun, NoFramesIsAMessageAndNothingStacked) {
  const cv::Mat frame = Crop(0, 0, 120);
  OpenFrames({frame, frame});
  s.Controls.SetSliderPosition("PreviewSlider", 0);
  align::EstimateAlignpoints(s);
  align::Start_Alignment(s);
  for (auto& e : s.Frames.Entries) e.Excluded = 1;
  Start_Stacking(s);
  EXPECT_EQ(host.Messages().back().Text, "No frames to stack, please change slider(s)");
  EXPECT_NE(s.AlignState, AlignStage::Stacked);
}

TEST(GeometryTable, TheGridFindsWhatAScanOfEveryPointFinds) {
  test::TestHost host;
  for (int seed : {1, 2, 3}) {
    Session s;
    s.SetHost(&host);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> px(-20, 220), py(-10, 170);
    const int n = seed == 3 ? 2 : 60;
    for (int k = 0; k < n; ++k) s.AlignPoints.Append({static_cast<float>(px(rng)), static_cast<float>(py(rng))});
    // Ties: two points at the same distance from many pixels.
    s.AlignPoints.Append({50, 50});
    s.AlignPoints.Append({60, 50});
    s.AlignPoints.Enabled[3] = 0;
    for (int k = 1; k <= s.AlignPoints.AlignPointCount; ++k) s.Alignment.AverageGeometry[k] = {0.5f * (k % 3), -0.25f * (k % 2)};
    const int w = 200, h = 160, K = seed == 3 ? 4 : 3, ox = 3, oy = -2;
    FindNearestAlignPoints(s, {w, h, ox, oy, K, true, 2});
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The reference: the scan, slot by slot, ties to the higher number.
        std::vector<int> chosen;
        std::vector<float> raw;
        for (int slot = 0; slot < K; ++slot) {
          float best = 1.0e9f;
          int pick = 0;
          for (int k = 1; k <= s.AlignPoints.AlignPointCount; ++k) {
            if (!s.AlignPoints.Enabled[static_cast<size_t>(k)] || std::find(chosen.begin(), chosen.end(), k) != chosen.end())
              continue;
            const double qx = s.AlignPoints[k].X - s.Alignment.AverageGeometry[k].X + ox;
            const double qy = s.AlignPoints[k].Y - s.Alignment.AverageGeometry[k].Y + oy;
            const float d2 = static_cast<float>((x - qx) * (x - qx) + (y - qy) * (y - qy));
            if (d2 <= best) best = d2, pick = k;
          }
          if (pick == 0) break;
          chosen.push_back(pick);
          raw.push_back(best > 0 ? 1.0f / best : 1.0f);
        }
        const TPixelGeometry& c = s.Stack.GeometryTable(x, y);
        float sum = 0;
        for (float r : raw) sum += r;
        for (int i = 0; i < K; ++i) {
          const int expect = i < static_cast<int>(chosen.size()) ? chosen[static_cast<size_t>(i)] : 0;
          ASSERT_EQ(c.Points[i], expect) << "seed " << seed << " pixel " << x << "," << y << " slot " << i;
          if (expect) {
            ASSERT_NEAR(c.Weights[i], raw[static_cast<size_t>(i)] / sum, 1e-6);
          }
        }
      }
  }
}

}  // namespace
}  // namespace lumivane::stack

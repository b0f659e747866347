// Dark frames and flat fields read from files, in the units the stacker takes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "codecs/bmp_writer.hpp"
#include "codecs/png_codec.hpp"
#include "input/frame_reader.hpp"
#include "input/recording_frames.hpp"
#include "pipeline/open_recording.hpp"
#include "pipeline/dark_flat.hpp"
#include "pipeline/make_session.hpp"
#include "pipeline/road.hpp"
#include <opencv2/imgcodecs.hpp>
#include "support/test_host.hpp"

namespace lumivane::pipeline {

namespace {

namespace fs = std::filesystem;

// A FITS file of w x h samples of one BITPIX (16 or -32) with BZERO, all `value` (or
// at(i) for the i-th sample in file order).
std::string WriteFits(const fs::path& p, int bitpix, int w, int h, double value, double bzero = 0,
                      const std::function<double(int)>& at = {}) {
  std::string header;
  auto card = [&](const std::string& text) { header += text + std::string(80 - text.size(), ' '); };
  card("SIMPLE  =                    T");
  card("BITPIX  = " + std::string(20 - std::to_string(bitpix).size(), ' ') + std::to_string(bitpix));
  card("NAXIS   =                    2");
  card("NAXIS1  = " + std::string(20 - std::to_string(w).size(), ' ') + std::to_string(w));
  card("NAXIS2  = " + std::string(20 - std::to_string(h).size(), ' ') + std::to_string(h));
  card("BZERO   = " + std::string(20 - std::to_string(static_cast<int>(bzero)).size(), ' ') + std::to_string(static_cast<int>(bzero)));
  card("END");
  header.resize(2880, ' ');
  std::string data;
  for (int i = 0; i < w * h; ++i) {
    if (at) value = at(i);
    if (bitpix == 16) {
      const auto v = static_cast<std::int16_t>(value - bzero);
      data += static_cast<char>((v >> 8) & 0xFF);
      data += static_cast<char>(v & 0xFF);
    } else {
      const float f = static_cast<float>(value - bzero);
      std::uint32_t u;
      std::memcpy(&u, &f, 4);
      for (int k = 3; k >= 0; --k) data += static_cast<char>((u >> (8 * k)) & 0xFF);
    }
  }
  data.resize((data.size() + 2879) / 2880 * 2880, '\0');
  std::ofstream(p, std::ios::binary) << header << data;
  return p.string();
}

class DarkFlat : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("lv_darkflat_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    s = MakeSession({dir.string(), &host, false, 2});
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string Bmp(const char* name, int w, int h, std::uint8_t (*value)(int, int)) {
    Bitmap24 b(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) std::memset(b.Pixel(x, y), value(x, y), 3);
    const std::string p = (dir / name).string();
    codecs::WriteBMP(p, b);
    return p;
  }
  fs::path dir;
  test::TestHost host;
  std::unique_ptr<Session> s;
};

}  // namespace

TEST_F(DarkFlat, DarksLoadIn128thsOfAnEightBitStep) {
  struct Case { std::string Path; int Entry; float Want; };
  Image16 png16(4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      for (int c = 0; c < 3; ++c) png16.Pixel(x, y)[c] = 10 * 257;
  codecs::WritePNG16((dir / "dark16.png").string(), png16);
  const Case cases[] = {
      {Bmp("dark.bmp", 4, 3, [](int, int) -> std::uint8_t { return 10; }), kDarkFlatBmp, 1280},
      {(dir / "dark16.png").string(), kDarkFlatPng, 1280},  // 10 x 257 in 16 bits weighs as 10 in 8
      {WriteFits(dir / "dark.fit", 16, 4, 3, 10), kDarkFlatFits, 1280},
      {WriteFits(dir / "dark32.fit", -32, 4, 3, 10), kDarkFlatFits, 1280},
      {WriteFits(dir / "dark.fitl", 16, 4, 3, 1344), kDarkFlatSpecialFits, 1344},  // 10.5 steps, kept as written
      {WriteFits(dir / "bzero.fit", 16, 4, 3, 40000, 32768), kDarkFlatFits, 40000 * 128.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(DarkFlatEntryForExtension(c.Path), c.Entry);
    ASSERT_TRUE(LoadDarkFrame(*s, c.Path, c.Entry));
    for (const FloatPlane& p : s->DarkPlanes) {
      ASSERT_EQ(p.Width(), 4);
      EXPECT_NEAR(p(2, 1), c.Want, 0.01);
    }
    EXPECT_TRUE(s->Controls.Checked("UseDarkframe"));
    EXPECT_EQ(s->Controls.Info("UseDarkframe").Caption, "Use Darkframe:" + fs::path(c.Path).filename().string());
    EXPECT_TRUE(s->ActiveOptions[kOptionDarkframe]);
  }
  EXPECT_EQ(s->KeyStore.Get("Files", "LastDarkFlattype", ""), "FIT");
}

TEST_F(DarkFlat, AFlatHoldsEachPixelsFactor) {
  // Half the flat at 200, half at 100: the mean 150 gives factors 0.75 and 1.5.
  const std::string flat = Bmp("flat.bmp", 4, 2, [](int x, int) -> std::uint8_t { return x < 2 ? 200 : 100; });
  ASSERT_TRUE(LoadFlatField(*s, flat, kDarkFlatBmp));
  for (const FloatPlane& p : s->FlatPlanes) {
    EXPECT_NEAR(p(0, 0), 0.75, 1e-6);
    EXPECT_NEAR(p(3, 1), 1.5, 1e-6);
  }
  EXPECT_TRUE(s->Controls.Checked("UseFlatfield"));
  EXPECT_EQ(s->Controls.Info("UseFlatfield").Caption, "Use Flatfield:flat.bmp");
  // A flat smaller than the frames is kept at its own size (the stacker leaves the rest).
  ASSERT_TRUE(LoadFlatField(*s, WriteFits(dir / "small.fit", 16, 3, 2, 100), kDarkFlatFits));
  EXPECT_EQ(s->FlatPlanes[1].Width(), 3);
  EXPECT_NEAR(s->FlatPlanes[1](1, 1), 1.0, 1e-6);
}

// Loading a dark or a flat changes nothing about the open recording: a colour recording
// stays a colour stack, its FITS depth stays its own, whatever the file loaded.
TEST_F(DarkFlat, LoadingADarkOrFlatLeavesTheOpenRecordingAsItWas) {
  std::vector<std::string> frames;
  for (int i = 0; i < 2; ++i) {
    frames.push_back((dir / ("c" + std::to_string(i) + ".png")).string());
    ASSERT_TRUE(cv::imwrite(frames.back(), cv::Mat(12, 16, CV_8UC3, cv::Scalar(30, 20, 10 + i))));
  }
  s->Controls.SetChecked("AutoDetectColour", true);
  ASSERT_TRUE(OpenRecording(*s, {frames, 0}));
  ASSERT_TRUE(s->Controls.Checked("Colourstack"));
  const int bitpix = s->Recording.FitsBitpix;
  const std::string fits16 = WriteFits(dir / "dark16.fit", 16, 16, 12, 7), floats = WriteFits(dir / "dark.fitl", -32, 16, 12, 900);
  for (const auto& [path, entry] : {std::pair{fits16, int(kDarkFlatFits)}, std::pair{floats, int(kDarkFlatSpecialFits)}}) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(LoadDarkFrame(*s, path, entry));
    ASSERT_TRUE(LoadFlatField(*s, path, entry));
    EXPECT_TRUE(s->Controls.Checked("Colourstack"));
    EXPECT_EQ(s->Recording.FitsBitpix, bitpix);
  }
  EXPECT_FLOAT_EQ(s->DarkPlanes[2](3, 3), 900);  // a float dark keeps its values
}

// A flat with no light to correct by (black, blank, infinite, denormal) is refused and the
// flat that was loaded stays; one with blanks in part of it leaves the picture as it is
// there and says how many; a dark's blanks take nothing off.
TEST_F(DarkFlat, BlankOrBrokenFlatsAreRefusedAndBlanksCorrectNothing) {
  const std::string good = Bmp("good.bmp", 4, 2, [](int x, int) -> std::uint8_t { return x < 2 ? 200 : 100; });
  ASSERT_TRUE(LoadFlatField(*s, good, kDarkFlatBmp));
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    std::string path;
    int entry;
  } refused[] = {
      {"black", Bmp("black.bmp", 4, 2, [](int, int) -> std::uint8_t { return 0; }), kDarkFlatBmp},
      {"all blank", WriteFits(dir / "nan.fit", -32, 4, 2, nan), kDarkFlatFits},
      {"all infinite", WriteFits(dir / "inf.fit", -32, 4, 2, inf), kDarkFlatFits},
      {"denormal", WriteFits(dir / "tiny.fit", -32, 4, 2, 1e-42), kDarkFlatFits},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(LoadFlatField(*s, c.path, c.entry));
    EXPECT_EQ(host.Messages().back().Title, "Flatfield error");
    EXPECT_NEAR(s->FlatPlanes[1](0, 0), 0.75, 1e-6);  // the good flat stays
    EXPECT_EQ(s->Controls.Info("UseFlatfield").Caption, "Use Flatfield:good.bmp");
  }
  // Half blank: the other half averages 100, the blanks correct nothing.
  const std::string half = WriteFits(dir / "half.fit", -32, 4, 2, 0, 0, [&](int i) { return i < 4 ? nan : 100.0; });
  ASSERT_TRUE(LoadFlatField(*s, half, kDarkFlatFits));
  EXPECT_EQ(host.Messages().back().Title, "Flatfield warning");
  EXPECT_NE(host.Messages().back().Text.find("12 samples"), std::string::npos) << host.Messages().back().Text;
  for (int x = 0; x < 4; ++x) {
    EXPECT_FLOAT_EQ(s->FlatPlanes[1](x, 1), 1.0f);  // file row 0, the bottom row
    EXPECT_FLOAT_EQ(s->FlatPlanes[1](x, 0), 0.5f);  // 100 against the mean 50 of the samples read
  }
  const std::string dark = WriteFits(dir / "dark.fitl", -32, 4, 2, 0, 0, [&](int i) { return i == 0 ? nan : 640.0; });
  ASSERT_TRUE(LoadDarkFrame(*s, dark, kDarkFlatSpecialFits));
  EXPECT_EQ(host.Messages().back().Title, "Darkframe warning");
  EXPECT_FLOAT_EQ(s->DarkPlanes[1](0, 1), 0.0f);
  EXPECT_FLOAT_EQ(s->DarkPlanes[1](1, 1), 640.0f);
}

// A file that cannot be used says so and leaves the dark that was loaded.
TEST_F(DarkFlat, ABadFileLeavesTheDarkThatWasThere) {
  ASSERT_TRUE(LoadDarkFrame(*s, Bmp("good.bmp", 4, 3, [](int, int) -> std::uint8_t { return 10; }), kDarkFlatBmp));
  const std::string truncated = (dir / "cut.fit").string();
  {
    const std::string whole = WriteFits(dir / "whole.fit", 16, 40, 30, 7);
    std::ifstream in(whole, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes.resize(2880 + 100);
    std::ofstream(truncated, std::ios::binary) << bytes;
  }
  for (const auto& [path, entry] : {std::pair{WriteFits(dir / "eight.fit", 8, 4, 3, 1), int(kDarkFlatFits)},
                                     std::pair{truncated, int(kDarkFlatFits)},
                                     std::pair{(dir / "missing.bmp").string(), int(kDarkFlatBmp)}}) {
    SCOPED_TRACE(path);
    const int before = s->MessagesShown;
    EXPECT_FALSE(LoadDarkFrame(*s, path, entry));
    EXPECT_EQ(s->MessagesShown, before + 1);
    EXPECT_EQ(s->DarkPlanes[1].Width(), 4);
    EXPECT_NEAR(s->DarkPlanes[1](0, 0), 1280, 0.01);
    EXPECT_EQ(s->Controls.Info("UseDarkframe").Caption, "Use Darkframe:good.bmp");
  }
}

// The stacker's dark and flat terms run: a dark of 10 lowers the stack by 10, by 25 at the
// factor 2.5; a flat scales each pixel by its factor.
TEST_F(DarkFlat, TheStackTakesTheDarkAndTheFlat) {
  const cv::Mat moon = cv::imread(std::string(LUMIVANE_SOURCE_DIR) + "/data/skimage_moon.png", cv::IMREAD_GRAYSCALE);
  ASSERT_FALSE(moon.empty());
  std::vector<std::string> frames;
  for (int i = 0; i < 6; ++i) {
    frames.push_back((dir / ("f" + std::to_string(i) + ".png")).string());
    ASSERT_TRUE(cv::imwrite(frames.back(), moon(cv::Rect(150 + i % 3, 140 + i % 2, 160, 160))));
  }
  const std::string dark = Bmp("dark10.bmp", 160, 160, [](int, int) -> std::uint8_t { return 10; });
  const std::string flat = Bmp("flat.bmp", 160, 160, [](int x, int) -> std::uint8_t { return x < 80 ? 200 : 100; });
  auto stack = [&](bool useDark, double factor, bool useFlat = false) {
    auto run = MakeSession({dir.string(), &host, false, 2});
    run->Controls.SetInt("MatrixEdgesetting", 30);
    if (useDark) EXPECT_TRUE(LoadDarkFrame(*run, dark, kDarkFlatBmp));
    if (useFlat) EXPECT_TRUE(LoadFlatField(*run, flat, kDarkFlatBmp));
    run->Controls.SetDouble("DarkframeAdjust", factor);
    RunReport report;
    OpenAndPlacePoints(*run, {frames, "", std::nullopt, ""}, report);
    AlignFrames(*run, report);
    run->Controls.SetIndex("LimitMethod", 2);
    run->Controls.SetInt("LimitNoOfFrames", 6);
    LimitAndStack(*run, report);
    return run->Stack.StackImage.Display;
  };
  const Bitmap24 plain = stack(false, 1.0), darkened = stack(true, 1.0), twice = stack(true, 2.5);
  double lower = 0, lowerTwice = 0;
  int n = 0;
  for (int y = 20; y < plain.Height() - 20; ++y)
    for (int x = 20; x < plain.Width() - 20; ++x)
      if (plain.Pixel(x, y)[1] >= 60) {
        lower += plain.Pixel(x, y)[1] - darkened.Pixel(x, y)[1];
        lowerTwice += plain.Pixel(x, y)[1] - twice.Pixel(x, y)[1];
        ++n;
      }
  ASSERT_GT(n, 1000);
  EXPECT_NEAR(lower / n, 10.0, 0.6);
  EXPECT_NEAR(lowerTwice / n, 25.0, 0.6);
  // The flat's factors: 0.75 where it was 200, 1.5 where it was 100 (away from its edge
  // and from where the brighter half would clip).
  const Bitmap24 flattened = stack(false, 1.0, true);
  double left = 0, right = 0;
  int nl = 0, nr = 0;
  for (int y = 20; y < plain.Height() - 20; ++y)
    for (int x = 20; x < plain.Width() - 20; ++x) {
      const int v = plain.Pixel(x, y)[1];
      if (v < 40 || v > 160 || std::abs(x - 80) < 6) continue;
      (x < 80 ? left : right) += static_cast<double>(flattened.Pixel(x, y)[1]) / v;
      ++(x < 80 ? nl : nr);
    }
  ASSERT_GT(nl, 500);
  ASSERT_GT(nr, 500);
  EXPECT_NEAR(left / nl, 0.75, 0.03);
  EXPECT_NEAR(right / nr, 1.5, 0.05);
}

// UseDarkframe and Rawdark exclude each other; the menu is ticked while any of dark and flat
// is in use.
TEST_F(DarkFlat, TheSwitchesUseTheDarkInOnePlaceAndTickTheMenu) {
  Controls& c = s->Controls;
  EXPECT_FALSE(s->DarkFlat.MenuTicked);
  ASSERT_TRUE(LoadDarkFrame(*s, Bmp("d.bmp", 4, 3, [](int, int) -> std::uint8_t { return 10; }), kDarkFlatBmp));
  EXPECT_TRUE(c.Checked("UseDarkframe"));
  EXPECT_TRUE(s->DarkFlat.MenuTicked);
  EXPECT_EQ(s->DarkFlat.DarkEntry, kDarkFlatBmp);
  c.SetChecked("Rawdark", true, Origin::User);
  EXPECT_FALSE(c.Checked("UseDarkframe"));
  EXPECT_TRUE(s->ActiveOptions[kOptionDarkframe]);
  EXPECT_TRUE(s->DarkFlat.MenuTicked);
  c.SetChecked("UseDarkframe", true, Origin::User);
  EXPECT_FALSE(c.Checked("Rawdark"));
  c.SetChecked("UseDarkframe", false, Origin::User);
  EXPECT_FALSE(s->ActiveOptions[kOptionDarkframe]);
  EXPECT_FALSE(s->DarkFlat.MenuTicked);
  ASSERT_TRUE(LoadFlatField(*s, Bmp("f.bmp", 4, 3, [](int, int) -> std::uint8_t { return 90; }), kDarkFlatBmp));
  EXPECT_TRUE(s->DarkFlat.MenuTicked);
  EXPECT_TRUE(s->ActiveOptions[kOptionFlatfield]);
  c.SetChecked("UseFlatfield", false, Origin::User);
  EXPECT_FALSE(s->DarkFlat.MenuTicked);
  EXPECT_FALSE(s->ActiveOptions[kOptionFlatfield]);
}

// The flat corrects the frame shown and the frames the alignment reads, inside its own area
// only; the stack's frames are left to the stacker.
TEST_F(DarkFlat, TheFlatCorrectsThePreviewAndTheAlignmentFramesInsideItsArea) {
  ASSERT_TRUE(LoadFlatField(*s, Bmp("flat.bmp", 4, 2, [](int x, int) -> std::uint8_t { return x < 2 ? 200 : 100; }),
                            kDarkFlatBmp));
  const std::string frame = Bmp("frame.bmp", 6, 4, [](int, int) -> std::uint8_t { return 100; });
  ASSERT_TRUE(OpenRecording(*s, {{frame}, 0}));
  struct Case { int X, Y, Want; };
  const Case cases[] = {{0, 0, 75}, {1, 1, 75}, {3, 0, 150}, {2, 1, 150}, {4, 0, 100}, {0, 2, 100}, {5, 3, 100}};
  input::SlotReadLog log;
  input::RecordingFrames frames(*s);
  frames.ReadToSlot(0, 0, log);
  for (const Case& k : cases) {
    EXPECT_EQ(s->Work.Bitmap.Pixel(k.X, k.Y)[1], k.Want) << k.X << "," << k.Y;
    EXPECT_EQ(s->Slots[0].SlotImage.Pixel(k.X, k.Y)[2], k.Want) << k.X << "," << k.Y;
  }
  s->Controls.SetChecked("UseFlatfield", false);
  input::ReadFrame(*s, 0);
  EXPECT_EQ(s->Work.Bitmap.Pixel(0, 0)[0], 100);
}

// With Rawdark the dark comes off the mosaic before it is debayered (a mosaic of 50 less a
// dark of 10 is interpolated as 40); a dark smaller than the frame corrects what it covers.
TEST_F(DarkFlat, TheRawDarkComesOffTheMosaicBeforeDebayering) {
  const std::string frame = Bmp("mosaic.bmp", 16, 16, [](int, int) -> std::uint8_t { return 50; });
  for (const int darkSide : {16, 9}) {
    auto run = MakeSession({dir.string(), &host, false, 2});
    ASSERT_TRUE(LoadDarkFrame(*run, Bmp("dark.bmp", darkSide, darkSide, [](int, int) -> std::uint8_t { return 10; }),
                              kDarkFlatBmp));
    run->Controls.SetChecked("Rawdark", true, Origin::User);
    run->Controls.SetChecked("Avidebay", true);
    ASSERT_TRUE(OpenRecording(*run, {{frame}, 0}));
    run->Controls.SetChecked("Avidebay", true);
    input::ReadFrame(*run, 0);
    // Debayer moves the block from (2, 2) to the corner.
    EXPECT_EQ(run->Work.Bitmap.Pixel(2, 2)[1], 40) << darkSide;
    EXPECT_EQ(run->Work.Bitmap.Pixel(2, 2)[2], 40) << darkSide;
    if (darkSide == 16) EXPECT_EQ(run->Work.Bitmap.Pixel(9, 9)[0], 40);
    else EXPECT_EQ(run->Work.Bitmap.Pixel(10, 10)[1], 50);
  }
}

}  // namespace lumivane::pipeline

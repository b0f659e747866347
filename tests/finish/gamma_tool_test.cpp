// The gamma tool acting on the processed picture: a typed gamma per channel or for all, and
// tone curves from ".lgs" files; the 16-bit picture follows the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/error.hpp"
#include "finish/gamma_tool.hpp"
#include "../wavelet/wavelet_fixture.hpp"

namespace lumivane::finish {

using wavelet::Calc_Waveletlayers;

// A wavelet run with the gamma tool's handlers installed.
class GammaRun : public wavelet::WaveletRun {
 protected:
  void SetUp() override {
    WaveletRun::SetUp();
    InstallGammaTool(s);
  }
};

namespace {

// The largest difference between a picture channel and f(the same channel before), over
// pixels 8 and more inside the borders; 8-bit and 16-bit each against its own full scale.
struct Worst {
  double Byte = 0, Deep = 0;
};
Worst Compare(const Bitmap24& before, const Image16& before16, const Bitmap24& after, const Image16& after16, int channel,
              const std::function<double(double)>& f) {
  Worst w;
  for (int y = 8; y < before.Height() - 8; ++y)
    for (int x = 8; x < before.Width() - 8; ++x) {
      const double b = before.Pixel(x, y)[2 - channel] / 255.0, d = before16.Pixel(x, y)[channel] / 65025.0;
      w.Byte = std::max(w.Byte, std::fabs(after.Pixel(x, y)[2 - channel] - 255.0 * f(b)));
      w.Deep = std::max(w.Deep, std::fabs(after16.Pixel(x, y)[channel] - 65025.0 * f(d)));
    }
  return w;
}

}  // namespace

TEST_F(GammaRun, ATypedGammaActsOnTheChosenChannelsOfBothPictures) {
  SetMoonStack(120, 100, true);
  s.Controls.SetChecked("Colourstack", true);
  Calc_Waveletlayers(s);
  const Bitmap24 before = s.Finishing.ProcessedImage.DisplayBitmap;
  const Image16 before16 = s.Data.Processed16;
  auto root = [](double v) { return std::sqrt(v); };
  auto same = [](double v) { return v; };

  s.Controls.SetIndex("HistoChannel", 2);  // "G"
  s.Controls.SetDouble("Gamma1spin", 2.0, Origin::User);
  const Bitmap24& after = s.Finishing.ProcessedImage.DisplayBitmap;
  const Image16& after16 = s.Data.Processed16;
  Worst g = Compare(before, before16, after, after16, 1, root);
  EXPECT_LE(g.Byte, 2.5);
  EXPECT_LE(g.Deep, 2.5 * 257);
  Worst r = Compare(before, before16, after, after16, 0, same);
  EXPECT_LE(r.Byte, 0.5);
  EXPECT_LE(r.Deep, 1.0);

  s.Controls.SetIndex("HistoChannel", 0);  // "RGB": every table
  s.Controls.SetDouble("Gamma1spin", 1.0, Origin::User);
  s.Controls.SetDouble("Gamma1spin", 2.0, Origin::User);
  r = Compare(before, before16, after, after16, 0, root);
  EXPECT_LE(r.Byte, 2.5);
  EXPECT_LE(r.Deep, 2.5 * 257);
}

TEST_F(GammaRun, ACurveFileShapesThePictureAndABrokenOneChangesNothing) {
  SetMoonStack(120, 100);
  Calc_Waveletlayers(s);
  const Bitmap24 before = s.Finishing.ProcessedImage.DisplayBitmap;
  const Image16 before16 = s.Data.Processed16;
  const auto dir = std::filesystem::temp_directory_path() / ("lv_gamma_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // A straight line from black to full output at input 127.5: the picture doubles, clipped.
  const std::string doubled = (dir / "double.lgs").string();
  std::ofstream(doubled) << "3\r\n0\r\n255\r\n64\r\n128\r\n128\r\n0\r\n";
  std::ofstream(dir / "broken.lgs") << "3\r\n0\r\n255\r\n64\r\n";
  const GammaLUT kept = s.Finishing.GammaLUT;
  EXPECT_THROW(LoadGammaCurve(s, (dir / "broken.lgs").string()), Error);
  EXPECT_EQ(s.Finishing.GammaLUT.MasterLUT(), kept.MasterLUT());
  EXPECT_EQ(s.Finishing.Curve.Count(), 3);

  LoadGammaCurve(s, doubled);
  const Worst w = Compare(before, before16, s.Finishing.ProcessedImage.DisplayBitmap, s.Data.Processed16, 1,
                          [](double v) { return std::min(1.0, 2 * v); });
  EXPECT_LE(w.Byte, 3.0);
  EXPECT_LE(w.Deep, 3.0 * 257);
  SaveGammaCurve(s, (dir / "again.lgs").string());
  std::ifstream again(dir / "again.lgs", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(again)), {});
  EXPECT_EQ(text, "3\r\n0\r\n255\r\n64\r\n128\r\n128\r\n0\r\n");
  std::filesystem::remove_all(dir);
}

}  // namespace lumivane::finish

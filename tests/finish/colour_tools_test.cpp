// The colour tools: mixing weights in the channel captions, colourising, black and white.
#include <gtest/gtest.h>

#include "finish/colour_tools.hpp"
#include "../wavelet/wavelet_fixture.hpp"

namespace lumivane::finish {

class ColourToolsRun : public wavelet::WaveletRun {
 protected:
  void SetUp() override {
    WaveletRun::SetUp();
    InstallColourTools(s);
  }
  std::string Caption(const char* name) const { return s.Controls.Info(name).Caption; }
};

TEST_F(ColourToolsRun, TheCaptionsShowTheMixingWeightsOfTheChannelsShown) {
  EXPECT_EQ(Caption("Showred"), "Red   30%");
  EXPECT_EQ(Caption("Showgreen"), "Green 59%");
  EXPECT_EQ(Caption("Showblue"), "Blue  11%");
  s.Controls.SetChecked("Showblue", false, Origin::User);  // 299 and 587 of 886
  EXPECT_EQ(Caption("Showred"), "Red   34%");
  EXPECT_EQ(Caption("Showgreen"), "Green 66%");
  EXPECT_EQ(Caption("Showblue"), "Blue  13%");  // its slider over the same sum, not used
  s.Controls.SetChecked("Showblue", true, Origin::User);
  s.Controls.SetSliderPosition("RedLRGBSlider", 1000, Origin::User);
  EXPECT_EQ(Caption("Showred"), "Red   59%");
}

TEST_F(ColourToolsRun, ColourisingZeroesTheAdjustmentsAndBlackAndWhiteGreysBothPictures) {
  SetMoonStack(100, 80, true);
  s.Controls.SetChecked("Colourstack", true);
  wavelet::Calc_Waveletlayers(s);
  s.Controls.SetSliderPosition("HueSlider", 40, Origin::User);
  s.Controls.SetSliderPosition("Lightnessslider", -20, Origin::User);
  s.Controls.SetChecked("Colourizing", true, Origin::User);
  EXPECT_EQ(s.Controls.Slider("HueSlider").Position, 0);
  EXPECT_EQ(s.Controls.Slider("Lightnessslider").Position, 0);
  s.Controls.SetChecked("Colourizing", false, Origin::User);

  s.Controls.SetChecked("CreateBW", true, Origin::User);
  const Bitmap24& p = s.Finishing.ProcessedImage.DisplayBitmap;
  const Image16& p16 = s.Data.Processed16;
  int colourful = 0;
  for (int y = 5; y < 75; ++y)
    for (int x = 5; x < 95; ++x) {
      const std::uint8_t* b = p.Pixel(x, y);
      const std::uint16_t* d = p16.Pixel(x, y);
      colourful += b[0] != b[1] || b[1] != b[2] || d[0] != d[1] || d[1] != d[2];
    }
  EXPECT_EQ(colourful, 0);
}

}  // namespace lumivane::finish

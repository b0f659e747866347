// The colour tools: mixing weights in the channel captions, colourising, black and white.
#include <gtest/gtest.h>

#include "finish/colour_tools.hpp"
#include "../wavelet/wavelet_fixture.hpp"

namespace lumivane::finish {

// Fixture: a wavelet run whose session also has the colour tools installed, so tests can watch how
// user changes to one control move others.
class ColourToolsRun : public wavelet::WaveletRun {
 protected:
  void SetUp() override {
    WaveletRun::SetUp();
    InstallColourTools(s);
  }
  std::string Caption(const char* name) const { return s.Controls.Info(name).Caption; }
};

// The default weights 299, 587 and 114 of 1000 round to the shown percentages: 29.9 becomes 30,
// 58.7 becomes 59 and 11.4 becomes 11.
TEST_F(ColourToolsRun, TheCaptionsShowTheMixingWeightsOfTheChannelsShown) {
  EXPECT_EQ(Caption("Showred"), "Red   30%");
  EXPECT_EQ(Caption("Showgreen"), "Green 59%");
  EXPECT_EQ(Caption("Showblue"), "Blue  11%");
  s.Controls.SetChecked("Showblue", false, Origin::User);  // 299 and 587 of 886
  // 299 / 886 is 33.7%, shown as 34, and 587 / 886 is 66.3%, shown as 66.
  EXPECT_EQ(Caption("Showred"), "Red   34%");
  EXPECT_EQ(Caption("Showgreen"), "Green 66%");
  EXPECT_EQ(Caption("Showblue"), "Blue  13%");  // its slider over the same sum, not used
  s.Controls.SetChecked("Showblue", true, Origin::User);
  // With blue shown again, red at 1000 gives 1000 / (1000 + 587 + 114) = 1000 / 1701, about 58.8%,
  // shown as 59.
  s.Controls.SetSliderPosition("RedLRGBSlider", 1000, Origin::User);
  EXPECT_EQ(Caption("Showred"), "Red   59%");
}

TEST_F(ColourToolsRun, ColourisingZeroesTheAdjustmentsAndBlackAndWhiteGreysBothPictures) {
  SetMoonStack(100, 80, true);
  s.Controls.SetChecked("Colourstack", true);
  wavelet::Calc_Waveletlayers(s);
  // Hue and lightness are moved away from 0 first, so the check below proves that switching
  // colourising on resets them.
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
      // A pixel counts when any of its three 8-bit or three 16-bit channels differ, so a total of
      // 0 means both pictures are grey inside the 5-pixel border.
      colourful += b[0] != b[1] || b[1] != b[2] || d[0] != d[1] || d[1] != d[2];
    }
  EXPECT_EQ(colourful, 0);
}

}  // namespace lumivane::finish

namespace lumivane::finish {

TEST_F(ColourToolsRun, TheMirroredBoxesShowOneStateAndTheEnablingFollowsTheMode) {
  Controls& c = s.Controls;
  // Colourprocess2 and Colourstack mirror one state, so checking one checks the other.
  c.SetChecked("Colourprocess2", true, Origin::User);
  EXPECT_TRUE(c.Checked("Colourstack"));
  ColourEnabling e = ColourEnablingOf(c);
  EXPECT_TRUE(e.Lrgb && e.RedBlueOffsets && !e.Colourizing);
  c.SetChecked("LRGB2", true, Origin::User);
  EXPECT_TRUE(c.Checked("LRGB") && c.Checked("CreateLuminance"));
  EXPECT_FALSE(ColourEnablingOf(c).Mask);
  // Unchecking CreateLuminance also clears both LRGB boxes, the reverse of the link checked just
  // above.
  c.SetChecked("CreateLuminance", false, Origin::User);
  EXPECT_FALSE(c.Checked("LRGB2") || c.Checked("LRGB"));
  // Using the luminance channel turns LRGB2 back on and takes the mixers out of use.
  c.SetChecked("LumiChannelUse", true, Origin::User);
  EXPECT_TRUE(c.Checked("LRGB2"));
  EXPECT_FALSE(ColourEnablingOf(c).Mixers);
  c.SetChecked("LumiChannelUse", false, Origin::User);
  c.SetChecked("LRGB", true, Origin::User);
  c.SetChecked("Colourstack", false, Origin::User);  // monochrome: no LRGB, colourising possible
  EXPECT_FALSE(c.Checked("Colourprocess2") || c.Checked("LRGB"));
  e = ColourEnablingOf(c);
  EXPECT_TRUE(!e.Lrgb && !e.RedBlueOffsets && e.Colourizing && e.Adjusters);
  // With colourising on, the adjusters are disabled.
  c.SetChecked("Colourizing", true, Origin::User);
  EXPECT_FALSE(ColourEnablingOf(c).Adjusters);
  // Redshow mirrors Showred, just as the LRGB pair does.
  c.SetChecked("Redshow", false, Origin::User);
  EXPECT_FALSE(c.Checked("Showred"));
}

TEST_F(ColourToolsRun, ResetHslZeroesTheThreeAdjustments) {
  for (const char* n : {"HueSlider", "SaturationSlider", "Lightnessslider"}) s.Controls.SetSliderPosition(n, 33, Origin::User);
  ResetHsl(s);
  for (const char* n : {"HueSlider", "SaturationSlider", "Lightnessslider"}) EXPECT_EQ(s.Controls.Slider(n).Position, 0) << n;
}

}  // namespace lumivane::finish

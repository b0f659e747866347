// The save commands: every format of both dialogs, the file-name rules, the overwrite and
// Do All questions, grey PNG output, the stamp band, the quality list; PNG and TIFF files
// checked by pngcheck and tiffinfo when they are installed.
#include "files/image_saving.hpp"
#include "session/rounding.hpp"

#include "codecs/bmp_reader.hpp"
#include "codecs/fits_reader.hpp"
#include "codecs/jpeg_reader.hpp"
#include "codecs/png_codec.hpp"
#include "codecs/tiff_codec.hpp"
#include "files_fixture.hpp"

namespace lumivane::files {
namespace {

// Each stack entry replaces the given moon.xyz extension with its own. The colour FITS entries
// write one file per channel with _R, _G and _B suffixes, and the special variant uses .fitl.
TEST_F(SaveRun, EveryStackFormatIsWrittenUnderTheChosenName) {
  SetStack(40, 30, true, [](int c, int x, int y) { return static_cast<float>(3 * x + 2 * y + 20 * c); });
  struct Case {
    int entry;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {kStackBmp, {"moon.bmp"}},   {kStackJpeg, {"moon.jpg"}},  {kStackTiff, {"moon.tif"}},
      {kStackPng, {"moon.png"}},   {kStackFit16, {"moon_R.fit", "moon_G.fit", "moon_B.fit"}},
      {kStackFitFloat, {"moon_R.fit", "moon_G.fit", "moon_B.fit"}},
      {kStackFitSpecial, {"moon_R.fitl", "moon_G.fitl", "moon_B.fitl"}},  // loads back as a dark by its extension
  };
  for (const Case& c : cases) {
    std::vector<std::string> expect;
    for (const auto& f : c.files) expect.push_back(Path(f));
    EXPECT_EQ(SaveStackImage(s, {Path("moon.xyz"), c.entry, true}), expect) << c.entry;
  }
  // The BMP holds exactly the stack's display bitmap.
  EXPECT_EQ(codecs::ReadBMP(Path("moon.bmp")), s.Stack.StackImage.Display);
  EXPECT_EQ(codecs::ReadJPEG(Path("moon.jpg")).Width(), 40);
  // The loop ends on the special FITS entry, yet the stored type is "FIT", so all three FITS
  // variants record the same type.
  EXPECT_EQ(s.KeyStore.Get("Files", "Laststacksavetype", ""), "FIT");
  // SaveDir becomes the folder of the last file saved.
  EXPECT_EQ(s.KeyStore.Get("Files", "SaveDir", ""), dir.string());
  // Checker returns -1 when the tool is absent, so these checks run only where it is installed.
  const int png = Checker("pngcheck", "-q " + Path("moon.png"));
  if (png >= 0) EXPECT_EQ(png, 0);
  const int tiff = Checker("tiffinfo", Path("moon.tif"));
  if (tiff >= 0) EXPECT_EQ(tiff, 0);
}

TEST_F(SaveRun, AGreyPngHasTheGreenSamplesInEveryChannel) {
  SetStack(8, 6, true, [](int c, int x, int) { return static_cast<float>(10 * c + x); });
  // With Colourprocess2 off, the PNG is grey: channels 0 and 2 carry the stack's channel 1
  // samples.
  s.Controls.SetChecked("Colourprocess2", false);
  SaveStackImage(s, {Path("grey.png"), kStackPng, true});
  const codecs::PngImage png = codecs::ReadPNG(Path("grey.png"));
  ASSERT_TRUE(png.SixteenBit);
  const Image16& deep = png.Samples;
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(deep.Pixel(x, 2)[0], s.Data.Stack16.Pixel(x, 2)[1]);
    EXPECT_EQ(deep.Pixel(x, 2)[2], s.Data.Stack16.Pixel(x, 2)[1]);
  }
}

TEST_F(SaveRun, ProcessedSavesAskForDoAllNameDefaultAndStamp) {
  SetStack(640, 480, false, [](int, int x, int y) { return static_cast<float>((x ^ y) & 255); });
  s.Finishing.ProcessedImage.FullyProcessed = false;
  // The Yes answer goes to the Do All question, which then marks the image fully processed.
  host.Answer(kResultYes);  // Do All now
  // An empty file name becomes default with the format's extension, in the same folder.
  EXPECT_EQ(SaveWaveletImage(s, {Path(""), kWaveletBmp, false}), std::vector<std::string>{Path("default.bmp")});
  EXPECT_TRUE(s.Finishing.ProcessedImage.FullyProcessed);
  ASSERT_GE(host.Messages().size(), 1u);
  EXPECT_EQ(host.Messages()[0].Title, "Image not fully processed");
  EXPECT_EQ(host.Messages()[0].Text, "You have NOT used the DO ALL function, perform this now ?");

  // An existing file stays when the answer is No.
  host.Answer(kResultNo);
  const std::string before = Bytes(Path("default.bmp"));
  s.Controls.SetChecked("StampImage", true);
  // StampImage is already on, but the No answer to the overwrite question stops the save before
  // anything is written.
  EXPECT_TRUE(SaveWaveletImage(s, {Path("default.bmp"), kWaveletBmp, false}).empty());
  EXPECT_EQ(Bytes(Path("default.bmp")), before);

  // The stamp band: 100 white rows with the four lines under a 640 x 480 picture.
  s.Controls.SetSliderPosition("StackSlider", 199);
  SaveWaveletImage(s, {Path("stamped.bmp"), kWaveletBmp, true});
  const Bitmap24 stamped = codecs::ReadBMP(Path("stamped.bmp"));
  ASSERT_EQ(stamped.Width(), 640);
  // The 100-row stamp band makes 480 + 100 = 580 rows.
  ASSERT_EQ(stamped.Height(), 580);
  EXPECT_EQ(stamped.Pixel(600, 570)[0], 255);
  int ink = 0;
  // Counts dark green samples in the left 200 columns of the band. More than 200 shows the lines
  // were drawn onto the white.
  for (int y = 480; y < 580; ++y)
    for (int x = 0; x < 200; ++x) ink += stamped.Pixel(x, y)[1] < 128;
  EXPECT_GT(ink, 200);
  // The picture above the band is unchanged.
  EXPECT_EQ(stamped.Pixel(10, 10)[1], s.Finishing.ProcessedImage.DisplayBitmap.Pixel(10, 10)[1]);

  // 16-bit TIFF and PNG of the processed image.
  SaveWaveletImage(s, {Path("sharp.TIF"), kWaveletTiff, true});
  SaveWaveletImage(s, {Path("sharp.png"), kWaveletPng, true});
  // The checks use lower-case names, so they show the extension was written in lower case.
  EXPECT_TRUE(std::filesystem::exists(Path("sharp.tif")));
  EXPECT_TRUE(std::filesystem::exists(Path("sharp.png")));
  EXPECT_EQ(s.KeyStore.Get("Files", "Lastwaveletsavetype", ""), "PNG");
}

TEST_F(SaveRun, ATurnedPictureIsSavedAsTheScreenShowsIt) {
  s.Controls.SetChecked("Colourprocess2", true);  // mirrors Colourstack, as in the window
  SetStack(41, 31, true, [](int c, int x, int y) { return static_cast<float>(20 * c + 3 * x + 2 * y); });
  s.Finishing.ProcessedImage.FullyProcessed = true;
  s.Finishing.RotationCentreX = 12;
  s.Finishing.RotationCentreY = 9;
  s.Controls.SetDouble("RxSpinEdit4", 35, Origin::User);
  SaveWaveletImage(s, {Path("turned.png"), kWaveletPng, true});
  SaveWaveletImage(s, {Path("turned.bmp"), kWaveletBmp, true});
  const Image16 deep = codecs::ReadPNG(Path("turned.png")).Samples;
  const Bitmap24 flat = codecs::ReadBMP(Path("turned.bmp"));
  const Bitmap24& shown = s.Finishing.ProcessedImage.DisplayBitmap;
  EXPECT_EQ(flat, shown);
  for (int y = 0; y < 31; ++y)
    for (int x = 0; x < 41; ++x)
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(shown.Pixel(x, y)[2 - c], std::min(RoundInt(deep.Pixel(x, y)[c] / 255.0), 255)) << x << "," << y;
  // The centre is in the middle of both.
  EXPECT_EQ(deep.Pixel(20, 15)[1], s.Data.Processed16.Pixel(12, 9)[1]);
}

TEST_F(SaveRun, ACropIsWhatEveryWriterSaves) {
  SetStack(64, 48, true, [](int c, int x, int y) { return static_cast<float>(20 * c + 3 * x + 2 * y); });
  s.Finishing.ProcessedImage.FullyProcessed = true;
  // The right edge of 60 gives a width of 60 - 10 = 50. The bottom edge of 50 is held to the
  // picture's 48 rows, giving a height of 48 - 20 = 28.
  s.Finishing.CropRect = {10, 20, 60, 50};  // 50 x 28 once kept inside the 64 x 48 picture
  s.Controls.SetChecked("ShowCropArea", true);
  const Bitmap24& shown = s.Finishing.ProcessedImage.DisplayBitmap;
  const Image16& deep = s.Data.Processed16;
  SaveWaveletImage(s, {Path("crop.bmp"), kWaveletBmp, true});
  SaveWaveletImage(s, {Path("crop.jpg"), kWaveletJpeg, true});
  SaveWaveletImage(s, {Path("crop.tif"), kWaveletTiff, true});
  SaveWaveletImage(s, {Path("crop.png"), kWaveletPng, true});
  SaveWaveletImage(s, {Path("crop.fit"), kWaveletFit16, true});
  const Bitmap24 flat = codecs::ReadBMP(Path("crop.bmp"));
  const Image16 png = codecs::ReadPNG(Path("crop.png")).Samples;
  codecs::TiffImage tif;
  std::uint16_t scale = 0;
  codecs::ReadTIFF(tif, Path("crop.tif"), scale);
  // Every format, JPEG included, must come out 50 x 28.
  for (auto [w, h, what] : {std::tuple{flat.Width(), flat.Height(), "bmp"}, std::tuple{png.Width(), png.Height(), "png"},
                            std::tuple{tif.Pixels16.Width(), tif.Pixels16.Height(), "tif"},
                            std::tuple{codecs::ReadJPEG(Path("crop.jpg")).Width(), codecs::ReadJPEG(Path("crop.jpg")).Height(), "jpg"}}) {
    EXPECT_EQ(w, 50) << what;
    EXPECT_EQ(h, 28) << what;
  }
  for (int y = 0; y < 28; y += 3)
    for (int x = 0; x < 50; x += 7) {
      // Each saved sample matches the source sample offset by the crop's corner (10, 20). The BMP
      // is compared with the display bitmap; PNG and TIFF are compared with the 16-bit processed
      // data.
      ASSERT_EQ(flat.Pixel(x, y)[1], shown.Pixel(10 + x, 20 + y)[1]) << x << "," << y;
      ASSERT_EQ(png.Pixel(x, y)[1], deep.Pixel(10 + x, 20 + y)[1]) << x << "," << y;
      ASSERT_EQ(tif.Pixels16.Pixel(x, y)[1], deep.Pixel(10 + x, 20 + y)[1]) << x << "," << y;
    }
  // Colour FITS is written one file per channel, so the crop is checked on the green file.
  const codecs::FitsFrame fits = codecs::ReadFITS(Path("crop_G.fit"));
  EXPECT_EQ(fits.Width, 50);
  EXPECT_EQ(fits.Height, 28);
}

TEST_F(SaveRun, TheQualityListHasALineAFrame) {
  s.Frames.ResizeEntries(2);
  s.Frames.FrameCount = 2;
  s.Frames.Entries[0].Quality = 0.5f;
  s.Frames.Entries[1].Quality = 1.0f;
  // The list is written under the given name plus "-QSave.csv", one line per frame: its number
  // counted from 1, a semicolon and its quality with five decimals.
  const std::string path = WriteQualityList(s.Frames, Path("result"));
  EXPECT_EQ(path, Path("result-QSave.csv"));
  EXPECT_EQ(Bytes(path), "1;0.50000\n2;1.00000\n");
}

TEST(ExtensionEntries, EachDialogsFormats) {
  // Extensions match regardless of case, so ".FIT" maps to the 16-bit stack entry.
  EXPECT_EQ(StackEntryForExtension(".FIT"), kStackFit16);
  EXPECT_EQ(StackEntryForExtension(".fitl"), kStackFitSpecial);
  // The processed-image dialog has no .fitl entry, so the lookup gives 0.
  EXPECT_EQ(WaveletEntryForExtension(".fitl"), 0);
  EXPECT_EQ(WaveletEntryForExtension(".jpeg"), kWaveletJpeg);
  // A name that is only a dot-file becomes default with the new extension; an ordinary name keeps
  // its stem and only swaps the extension.
  EXPECT_EQ(OutputPath("/x/y/.hidden", ".bmp", true), "/x/y/default.bmp");
  EXPECT_EQ(OutputPath("/x/y/moon.fit", ".png", false), "/x/y/moon.png");
}

}  // namespace
}  // namespace lumivane::files

// Wavelet scheme and filter files, named presets and the settings summary: round trips, the
// defaults of missing keys, the Gaussian values only for the Gaussian method, files refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "files/file_controls.hpp"
#include "files/image_info_name.hpp"
#include "platform/error.hpp"
#include "session/settings_groups.hpp"
#include "wavelet/scheme_file.hpp"
#include "wavelet_fixture.hpp"

namespace lumivane::wavelet {
namespace {

// Builds on WaveletRun by adding the file and settings controls, and gives each test its own
// temporary folder, which is also set as the session's application folder so that files written
// beside the application, such as savefilter.ini and the presets, land in it.
class SchemeFiles : public WaveletRun {
 protected:
  void SetUp() override {
    WaveletRun::SetUp();
    files::RegisterFileControls(s.Controls);
    RegisterSettingsControls(s);
    // The folder name joins the process id and the test name, so parallel runs and the tests of
    // this suite never share a folder. TearDown removes it together with everything written into
    // it.
    dir = std::filesystem::temp_directory_path() /
          ("lv_scheme_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    s.AppDir = dir.string();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Path(const std::string& name) const { return (dir / name).string(); }
  std::filesystem::path dir;
};

TEST_F(SchemeFiles, ASchemeComesBackAsSaved) {
  Controls& c = s.Controls;
  c.SetIndex("ConvolveMethod", 1);
  c.SetIndex("Waveletscheme", 1);
  c.SetInt("LevelStep", 3);
  c.SetInt("Multiplicant", 2);
  c.SetChecked("Showlayer4", false);
  c.SetSliderPosition("Layer2slider", 37);
  c.SetDouble("Gausslayer3", 0.456);
  c.SetDouble("Blurlayer5", 1.25);
  // The saved scheme holds the method, scheme, step, multiplicant, layer visibility, sliders and
  // the Gaussian and blur widths set above.
  SaveWaveletScheme(s, Path("mine.lwv"));
  // Everything changed, then the file applied.
  c.SetIndex("Waveletscheme", 0);
  c.SetInt("LevelStep", 1);
  c.SetChecked("Showlayer4", true);
  c.SetSliderPosition("Layer2slider", 10);
  c.SetDouble("Gausslayer3", 2.0);
  c.SetDouble("Blurlayer5", 0.0);
  // Every value changed after saving must come back. Multiplicant was never changed, so its check
  // only shows that the value survives the round trip.
  ASSERT_TRUE(LoadWaveletScheme(s, Path("mine.lwv")));
  EXPECT_EQ(c.Index("Waveletscheme"), 1);
  EXPECT_EQ(c.Int("LevelStep"), 3);
  EXPECT_EQ(c.Int("Multiplicant"), 2);
  EXPECT_FALSE(c.Checked("Showlayer4"));
  EXPECT_TRUE(c.Checked("Showlayer3"));
  EXPECT_EQ(c.Slider("Layer2slider").Position, 37);
  // The scheme was saved with 0.456 and comes back as 0.46.
  EXPECT_DOUBLE_EQ(c.Double("Gausslayer3"), 0.46);  // kept to hundredths
  EXPECT_DOUBLE_EQ(c.Double("Blurlayer5"), 1.25);
  EXPECT_FALSE(s.Wavelet.SchemeLoading);
  // The listing gives the file name alone, without its folder.
  EXPECT_EQ(ListWaveletSchemes(dir.string()), std::vector<std::string>{"mine.lwv"});

  // A scheme of the default filter leaves the Gaussian values; missing keys take the defaults.
  std::ofstream(Path("plain.lwv")) << "[method]\nitemindex=0\n[slider]\nlayer1=25\n[Gauss]\nlayer3=900\n";
  // plain.lwv names method 0 with a Gauss layer3 of 900. That value is ignored because the method
  // is not Gaussian. Keys the file lacks, such as the layer 2 slider and LevelStep, take their
  // defaults instead of keeping the values loaded from mine.lwv.
  ASSERT_TRUE(LoadWaveletScheme(s, Path("plain.lwv")));
  EXPECT_EQ(c.Index("ConvolveMethod"), 0);
  EXPECT_DOUBLE_EQ(c.Double("Gausslayer3"), 0.46);
  EXPECT_EQ(c.Slider("Layer1Slider").Position, 25);
  EXPECT_EQ(c.Slider("Layer2slider").Position, 10);
  EXPECT_FALSE(c.Checked("ShowLayer1"));
  EXPECT_EQ(c.Int("LevelStep"), 1);

  // Files that are no scheme change nothing.
  std::ofstream(Path("broken.lwv")) << "\x01\x02 not ini at all";
  // There are three refusals: bytes that are not an INI file, a file that does not exist, and a
  // folder. Each returns false and leaves the slider that plain.lwv set at 25.
  for (const std::string bad : {Path("broken.lwv"), Path("missing.lwv"), dir.string()}) {
    EXPECT_FALSE(LoadWaveletScheme(s, bad)) << bad;
    EXPECT_EQ(c.Slider("Layer1Slider").Position, 25);
  }
  // A refusal is reported through the host under the title "Wavelet scheme".
  EXPECT_EQ(host.Messages().back().Title, "Wavelet scheme");
}

TEST_F(SchemeFiles, FilterFilesAndNamedPresets) {
  Controls& c = s.Controls;
  c.SetInt("Filter22", 4);
  c.SetInt("Filter03", -2);
  // Saving a filter also writes savefilter.ini into the application folder, which here is the test
  // folder.
  SaveWaveletFilter(s, Path("edge.lsf"));
  EXPECT_TRUE(std::filesystem::exists(Path("savefilter.ini")));
  c.SetInt("Filter22", 1);
  c.SetInt("Filter03", 0);
  ASSERT_TRUE(LoadWaveletFilter(s, Path("edge.lsf")));
  EXPECT_EQ(c.Int("Filter22"), 4);
  EXPECT_EQ(c.Int("Filter03"), -2);
  // An INI file with only an [ALIGN] section is not a filter file: it is refused, and Filter22
  // keeps 4.
  std::ofstream(Path("other.lsf")) << "[ALIGN]\nMaxMove=3\n";
  EXPECT_FALSE(LoadWaveletFilter(s, Path("other.lsf")));
  EXPECT_EQ(c.Int("Filter22"), 4);

  // SAVE: "wavelet-" + the name as typed, listed and chosen; a name that is no file name is refused.
  c.SetSliderPosition("Layer3slider", 44);
  // The preset is stored as "wavelet-" + name + ".ini", and the name becomes both the only item
  // and the text of WAVELETNAME.
  const std::string saved = SavePreset(s, "WAVELETSTORAGE", "Mars best");
  EXPECT_EQ(std::filesystem::path(saved).filename(), "wavelet-Mars best.ini");
  EXPECT_EQ(c.Items("WAVELETNAME"), std::vector<std::string>{"Mars best"});
  EXPECT_EQ(c.Text("WAVELETNAME"), "Mars best");
  c.SetSliderPosition("Layer3slider", 10);
  // Choosing the preset by name applies it again, moving Layer3slider from 10 back to 44.
  ASSERT_TRUE(ChoosePreset(s, "WAVELETSTORAGE", "Mars best"));
  EXPECT_EQ(c.Slider("Layer3slider").Position, 44);
  // Each of these names throws Error: an empty name, one with a parent step, one with a separator,
  // one starting with a dot, and one of 80 characters.
  for (const std::string bad : {std::string(), std::string("../up"), std::string("a/b"), std::string(".hidden"), std::string(80, 'x')})
    EXPECT_THROW(SavePreset(s, "WAVELETSTORAGE", bad), Error) << bad;
}

TEST_F(SchemeFiles, TheSettingsSummaryNamesWhatIsAsked) {
  Controls& c = s.Controls;
  c.AddText("test", "Objectnameedit", "Mars");
  c.AddText("test", "Datetimeedit", "2026-12-13");
  c.SetIndex("Waveletscheme", 0);
  c.SetIndex("ConvolveMethod", 1);
  c.SetChecked("ShowWaveletscheme", true);
  c.SetChecked("Showwaveletvalues", true);
  c.SetDouble("BlurLayer1", 0);
  c.SetDouble("Gausslayer1", 0.1);
  for (const char* n : {"Showlayer2", "Showlayer3", "Showlayer4", "Showlayer5", "Showlayer6"}) c.SetChecked(n, false);
  // With layers 2 to 6 hidden, the info name holds the object, the date and the scheme and layer 1
  // part, followed by five X, one for each hidden layer.
  EXPECT_EQ(files::ImageInfoName(s), "Mars_2026-12-13_WSDG_WVb0g100v10_X_X_X_X_X_");
  // While ActiveImageinfo is off the default save name is only the object name; once it is on, the
  // info name is used and, with Showgamma checked, a gamma part is appended.
  EXPECT_EQ(files::DefaultSaveName(s), "Mars");
  c.SetChecked("ActiveImageinfo", true);
  c.SetChecked("Showgamma", true);
  EXPECT_EQ(files::DefaultSaveName(s), "Mars_2026-12-13_WSDG_WVb0g100v10_X_X_X_X_X__GA100");
}

TEST_F(SchemeFiles, SavesOpenInTheRecordingsSubfolderWhenAsked) {
  Controls& c = s.Controls;
  s.KeyStore.Set("Files", "SaveDir", Path("last"));
  s.KeyStore.Set("Files", "Dir", dir.string());
  // With no subfolder asked for, the default is the last save folder stored under Files/SaveDir.
  EXPECT_EQ(files::DefaultSaveFolder(s), Path("last"));
  c.SetChecked("SaveSubcontrol", true);
  c.SetText("SaveSubdirname", "stacks");
  // With SaveSubcontrol on, the folder is the named subfolder of the recordings folder stored
  // under Files/Dir, and it is created when missing.
  EXPECT_EQ(files::DefaultSaveFolder(s), Path("stacks"));
  EXPECT_TRUE(std::filesystem::is_directory(Path("stacks")));
  // Names that would climb out of the folder, contain a separator or are empty fall back to the
  // last save folder.
  for (const char* bad : {"..", "a/b", ""}) {
    c.SetText("SaveSubdirname", bad);
    EXPECT_EQ(files::DefaultSaveFolder(s), Path("last")) << bad;
  }
}

}  // namespace
}  // namespace lumivane::wavelet

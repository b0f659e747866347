/*
 * Exercises storing and restoring groups of control values in settings files kept in the session's
 * application directory. It covers a group round trip, corrupt and missing files, and presets
 * found without regard to case. It also covers the start groups saved at close, the key store
 * under XDG_CONFIG_HOME with its file-type filter indexes, the recent-file list, the start-up core
 * rule, window placement and the close question. A fixture gives each test its own temporary
 * directory and a session wired to a recording host.
 */
#include "session/settings_groups.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "session/key_store.hpp"
#include "session/recent_files.hpp"
#include "session/session.hpp"
#include "session/startup.hpp"
#include "support/test_host.hpp"

namespace fs = std::filesystem;

namespace lumivane {

namespace {
// Each test gets a directory named from the process id and the test name, so separate runs and
// tests never share files; TearDown removes it.
class SettingsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("lv_settings_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    s.AppDir = dir.string();
    s.SetHost(&host);
    // The shell registers Cores, ShowAlign and Processarea; stand-ins for later stages' controls.
    s.Controls.AddInt("t", "MaxMove", 1, 50, 10);
    s.Controls.AddInt("t", "Dist", 5, 500, 40);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Write creates or overwrites a file in the test directory with the given text.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
  fs::path dir;
  Session s;
  test::TestHost host;
};
}  // namespace

TEST_F(SettingsFixture, AGroupRoundTripsThroughItsFile) {
  s.Controls.SetChecked("ShowAlign", true);
  s.Controls.SetInt("MaxMove", 17);
  // FindGroup looks a group up by name; its File is the file name used inside the directory.
  const SettingsGroup& g = FindGroup("AlignStorage");
  const std::string path = (dir / g.File).string();
  StoreGroup(s.Controls, g, path);
  // The fresh session has to register MaxMove itself before restoring, while ShowAlign comes with
  // the shell's controls.
  Session t;
  t.Controls.AddInt("t", "MaxMove", 1, 50, 10);
  ASSERT_TRUE(RestoreGroup(t.Controls, g, path));
  EXPECT_TRUE(t.Controls.Checked("ShowAlign"));
  EXPECT_EQ(t.Controls.Int("MaxMove"), 17);
  // GroupOfControl matches without regard to case and returns the first group that stores the
  // control, or "-" when no group does.
  EXPECT_EQ(GroupOfControl("maxmove"), "FormSettings");  // the first group that stores it
  EXPECT_EQ(GroupOfControl("LovalSpin"), "HistoStorage");
  EXPECT_EQ(GroupOfControl("PreviewSlider"), "-");
}

TEST_F(SettingsFixture, CorruptFilesKeepOrClampValuesAndAreNotOverwritten) {
  s.Controls.SetInt("MaxMove", 12);
  s.Controls.SetInt("Dist", 60);
  // The junk mixes an unparsable number, an out-of-range number, control bytes, an empty key and
  // an unclosed header.
  const std::string garbage = "[ALIGN]\nMaxMove=lots\n[ESTIMATE]\nDist=99999\n\x01\x02 binary junk\n=\n[broken\n";
  Write("lumivane6.ini", "Cores=3\n");  // no section at all: nothing applies
  Write("ALIGN-SETTING.INI", garbage);
  Write("estimate-setting.ini", garbage);  // found without regard to case
  // Restoring keeps MaxMove because its text does not parse and clamps Dist from 99999 to the
  // control's maximum of 500. Cores stays at its default because the main file's key sits in the
  // unnamed section.
  RestoreStartGroups(s);
  EXPECT_EQ(s.Controls.Int("MaxMove"), 12);
  EXPECT_EQ(s.Controls.Int("Dist"), 500);  // clamped like the control
  EXPECT_EQ(s.Controls.Int("Cores"), 1);
  std::ifstream in(dir / "ALIGN-SETTING.INI");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, garbage);  // reading never writes
  // RestoreGroup returns false when the file does not exist.
  EXPECT_FALSE(RestoreGroup(s.Controls, FindGroup("LimitStorage"), (dir / "missing.ini").string()));
}

TEST_F(SettingsFixture, PresetsAreListedAndFoundWithoutRegardToCase) {
  // Files named estimate-<name>.ini become presets; the empty name and the .txt file are left out
  // of the list.
  Write("estimate-moon.ini", "[ESTIMATE]\nDist=77\n");
  Write("Estimate-Jupiter.INI", "[estimate]\ndist=33\n");
  Write("estimate-.ini", "");
  Write("notes.txt", "");
  FillPresetLists(s);
  // The list holds Jupiter, then moon, with the first one selected.
  EXPECT_EQ(s.Controls.Items("ESTIMATENAME"), (std::vector<std::string>{"Jupiter", "moon"}));
  EXPECT_EQ(s.Controls.Index("ESTIMATENAME"), 0);
  // Both the group name and the preset name match without regard to case, and an unknown preset
  // returns false.
  ASSERT_TRUE(ChoosePreset(s, "EstimateStorage", "MOON"));
  EXPECT_EQ(s.Controls.Int("Dist"), 77);
  ASSERT_TRUE(ChoosePreset(s, "estimatestorage", "jupiter"));
  EXPECT_EQ(s.Controls.Int("Dist"), 33);
  EXPECT_FALSE(ChoosePreset(s, "EstimateStorage", "saturn"));
  // A user-origin change of the list index loads that preset at once, so Dist becomes 77 again.
  s.Controls.SetIndex("ESTIMATENAME", 1, Origin::User);  // the user picks "moon" in the list
  EXPECT_EQ(s.Controls.Int("Dist"), 77);
  // FindFileNoCase returns the path with the spelling found on disk.
  EXPECT_EQ(FindFileNoCase(dir.string(), "ESTIMATE-MOON.INI"), (dir / "estimate-moon.ini").string());
}

TEST_F(SettingsFixture, StartGroupsAreSavedAtCloseAndReadAtStart) {
  s.Controls.SetInt("Cores", 5);
  s.Controls.SetIndex("Processarea", 1);
  // StoreStartGroups writes both the main file and the align settings file into the application
  // directory.
  StoreStartGroups(s);
  EXPECT_TRUE(fs::exists(dir / "lumivane6.ini"));
  EXPECT_TRUE(fs::exists(dir / "ALIGN-SETTING.INI"));
  Session t;
  t.AppDir = dir.string();
  RestoreStartGroups(t);
  EXPECT_EQ(t.Controls.Int("Cores"), 5);
  // Index 1 set before the save reads back as the item text 1024 after the restore.
  EXPECT_EQ(t.Controls.Text("Processarea"), "1024");
}

TEST_F(SettingsFixture, KeyStoreDefaultsAreWrittenToAFreshStore) {
  // The old XDG_CONFIG_HOME is saved and restored afterwards, so pointing it at the test directory
  // does not leak into other tests; the store then lives at lumivane/lumivane.ini beneath it.
  const std::string saved = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  EXPECT_EQ(KeyStorePath(), (dir / "config" / "lumivane" / "lumivane.ini").string());
  // Loading with true writes defaults into the fresh store, including the last file types and a
  // directory equal to the application directory.
  LoadKeyStore(s, true);
  IniFile written(KeyStorePath());
  ASSERT_TRUE(written.Load());
  EXPECT_EQ(written.Get("Files", "lasttype").value_or(""), "AVI");
  EXPECT_EQ(written.Get("FILES", "Laststacksavetype").value_or(""), "BMP");
  EXPECT_EQ(written.Get("Files", "Dir").value_or(""), dir.string());
  // The save dialogs write their own spelling; the same key is read back.
  s.KeyStore.Set("Files", "LastStacksavetype", "TIF");
  SaveKeyStore(s);
  Session t;
  LoadKeyStore(t, false);
  // TIF, saved under the dialog's spelling, maps to filter index 6 for that key.
  EXPECT_EQ(FilterIndexOfKey(t.KeyStore, "Laststacksavetype"), 6);
  if (saved.empty()) unsetenv("XDG_CONFIG_HOME");
  else setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  struct Case { const char* key; const char* type; int index; };
  // FilterIndexOfType gives a type's position in the filter list of that key; an unknown type
  // gives 0.
  for (const Case& c : {Case{"Lasttype", "mpeg", 1}, {"Lasttype", "SER", 7}, {"Lastwaveletsavetype", "PNG", 5},
                        {"LastDarkFlattype", "FTL", 2}, {"LastResizetype", "JPG", 2}, {"LastSaveMask", "PNG", 2},
                        {"LastloadMask", "BMP", 1}, {"Lasttype", "XYZ", 0}})
    EXPECT_EQ(FilterIndexOfType(c.key, c.type), c.index) << c.key << " " << c.type;
}

TEST_F(SettingsFixture, RecentFilesPutTheNewestFirstOnce) {
  EXPECT_TRUE(LoadRecentFiles(dir.string()).empty());
  // Twelve files are added and then 5 again: it moves to the front instead of appearing twice, and
  // only kRecentFilesKept names stay, so 11 comes next.
  for (int i = 0; i < 12; ++i) AddRecentFile(dir.string(), "/rec/" + std::to_string(i) + ".ser");
  AddRecentFile(dir.string(), "/rec/5.ser");
  auto list = LoadRecentFiles(dir.string());
  ASSERT_EQ(list.size(), static_cast<size_t>(kRecentFilesKept));
  EXPECT_EQ(list[0], "/rec/5.ser");
  EXPECT_EQ(list[1], "/rec/11.ser");
  EXPECT_EQ(std::count(list.begin(), list.end(), "/rec/5.ser"), 1);
}

TEST(Startup, CoresRuleColoursAndWindowPlacement) {
  Session s;
  // A stored Cores of 1 is replaced by the processor count, any other value stays, and with one
  // processor it stays at 1.
  ApplyStartupWorkerCount(s, 4);
  EXPECT_EQ(s.Controls.Int("Cores"), 4);  // a stored 1 becomes the processor count
  s.Controls.SetInt("Cores", 3);
  ApplyStartupWorkerCount(s, 6);
  EXPECT_EQ(s.Controls.Int("Cores"), 3);
  Session one;
  ApplyStartupWorkerCount(one, 1);
  EXPECT_EQ(one.Controls.Int("Cores"), 1);
  // CoresLook compares the setting with the processor count: equal, more and fewer each get their
  // own colour, and the flag only changes the hint's wording.
  EXPECT_EQ(CoresLook(4, 4, true).Colour, 0x008000u);
  EXPECT_EQ(CoresLook(4, 4, true).Hint, "Core-setting equals the number of CPUs");
  EXPECT_EQ(CoresLook(4, 4, false).Hint, "Core-setting equals number of CPUs");
  EXPECT_EQ(CoresLook(8, 4, true).Hint, "Core-setting might not improve processingspeed");
  EXPECT_EQ(CoresLook(8, 4, true).Colour, 0x0000FFu);
  EXPECT_EQ(CoresLook(2, 4, false).Colour, 0xFF0000u);

  // The position text holds left, top, right and bottom, so 100,50,900,650 gives width 700 and
  // height 550 for an 800 by 600 screen.
  auto r = StoredWindowPlacement("1", "100,50,900,650", 800, 600);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Left, 100);
  EXPECT_EQ(r->Top, 50);
  EXPECT_EQ(r->Width, 700);
  EXPECT_EQ(r->Height, 550);
  // Each of these is rejected: a first argument other than "1", fewer than four numbers,
  // non-numbers, or a left edge beyond the screen width.
  for (auto [cmd, pos] : {std::pair{"3", "1,2,3,4"}, {"0", "1,2,3,4"}, {"1", "0"}, {"1", "900,10,950,20"},
                          {"1", "a,b,c,d"}, {"1", "1,2,3"}})
    EXPECT_FALSE(StoredWindowPlacement(cmd, pos, 800, 600)) << cmd << " " << pos;
}

TEST(Closing, AskOnlyForAnUnsavedStackAndCancelKeepsWorkRunning) {
  Session s;
  test::TestHost host;
  s.SetHost(&host);
  // Before anything is stacked, the window closes without asking.
  EXPECT_TRUE(FormCloseQuery(s).Close);  // nothing stacked
  EXPECT_TRUE(host.Messages().empty());
  s.StageReached = StagesOpen::All;
  // Cancel keeps the window open and leaves the cancel request alone; Yes asks for a save first
  // and No closes, and both of these set the request.
  host.Answer(kResultCancel);
  CloseDecision d = FormCloseQuery(s);
  EXPECT_FALSE(d.Close);
  EXPECT_FALSE(s.CancelRequested);
  EXPECT_EQ(host.Messages().back().Title, "Closing Lumivane");
  EXPECT_EQ(host.Messages().back().Text, "You have not saved your results.\n\rSave before quitting ?");
  EXPECT_EQ(host.Messages().back().Buttons, kButtonsYesNoCancel);
  host.Answer(kResultYes);
  d = FormCloseQuery(s);
  EXPECT_TRUE(d.SaveFirst);
  EXPECT_TRUE(s.CancelRequested);
  s.CancelRequested = false;
  host.Answer(kResultNo);
  EXPECT_TRUE(FormCloseQuery(s).Close);
  EXPECT_TRUE(s.CancelRequested);
  // Once the result is saved, closing asks nothing more.
  s.ResultSaved = true;
  const size_t asked = host.Messages().size();
  EXPECT_TRUE(FormCloseQuery(s).Close);
  EXPECT_EQ(host.Messages().size(), asked);
}

}  // namespace lumivane

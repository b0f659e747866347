// Opening image sets and single images, the colour test and the file-name rules.
#include "input/open_recording.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "codecs/bmp_writer.hpp"
#include "codecs/png_codec.hpp"
#include "input/colour_test.hpp"
#include "input/frame_reader.hpp"
#include "input/input_controls.hpp"
#include "input/source_kind.hpp"
#include "input_fixture.hpp"
#include "platform/error.hpp"

namespace fs = std::filesystem;

namespace lumivane::input {

namespace {

// Each pixel's grey level is (x + 3y) mod 256, e.g. 64 at (4, 20). With colour set, bit 0x40 of
// channel 0 is flipped, so every pixel's channel 0 differs from the other two by exactly 64.
Bitmap24 Gradient(int w, int h, bool colour) {
  Bitmap24 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = b.Pixel(x, y);
      p[0] = p[1] = p[2] = static_cast<std::uint8_t>((x + 3 * y) & 0xFF);
      if (colour) p[0] = static_cast<std::uint8_t>(p[0] ^ 0x40);
    }
  return b;
}

class OpenFixture : public InputFixture {
 protected:
  // Writes the bitmap as a BMP in the fixture's folder and returns its full path for OpenFiles.
  std::string Bmp(const std::string& name, const Bitmap24& b) {
    std::string p = (dir / name).string();
    codecs::WriteBMP(p, b);
    return p;
  }
};

}  // namespace

// Each name is checked three ways. First is the filter index from the extension, in either case.
// Second is the channel tag from the letter after an underscore (R, G, B, L give 0 to 3, in either
// case); a bare R.bmp or an unknown X gives -1. Third is whether the name is taken as a still: CR2
// is accepted with no filter, while video, SER, list and text names are not.
TEST(FileNames, FilterIndexAndChannelTags) {
  struct Case { const char* name; int filter; int tag; bool accepted; };
  const Case cases[] = {
      {"/a/moon.AVI", kFilterVideo, -1, false},   {"/a/m.mpeg", kFilterVideo, -1, false},
      {"/a/moon_R.fit", kFilterFits, 0, true},    {"/a/x_g.FITS", kFilterFits, 1, true},
      {"/a/jup_B.tiff", kFilterTiff, 2, true},    {"/a/sat_L.png", kFilterPng, 3, true},
      {"/a/capture.ser", kFilterSer, -1, false},  {"/a/list.lfl", kFilterFrameList, -1, false},
      {"/a/img.CR2", kFilterNone, -1, true},      {"/a/notes.txt", kFilterNone, -1, false},
      {"/a/R.bmp", kFilterBmp, -1, true},         {"/a/frame_X.jpg", kFilterJpeg, -1, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FilterIndexFromExtension(c.name), c.filter) << c.name;
    EXPECT_EQ(ChannelTagFromName(c.name), c.tag) << c.name;
    EXPECT_EQ(IsAcceptedStillExtension(c.name), c.accepted) << c.name;
  }
}

TEST(ColourTest, FindsColourOnTheSampleGridOnly) {
  // The grey ramp has all three channels equal everywhere, so no colour is found.
  EXPECT_FALSE(colourimage(Gradient(640, 480, false)));
  Bitmap24 b = Gradient(640, 480, false);
  b.Pixel(6 * 10, 4 * 20)[1] = 7;  // on the grid (steps 6 and 4)
  EXPECT_TRUE(colourimage(b));
  Bitmap24 off = Gradient(640, 480, false);
  off.Pixel(6 * 10 + 1, 4 * 20)[1] = 7;  // between grid columns: not seen, as designed
  EXPECT_FALSE(colourimage(off));
  // A single black pixel counts as grey.
  EXPECT_FALSE(colourimage(Bitmap24(1, 1)));
  Bitmap24 small = Gradient(20, 20, false);
  small.Pixel(19, 19)[0] ^= 0x40;
  EXPECT_TRUE(colourimage(small));  // small pictures are looked at whole
}

TEST_F(OpenFixture, ImageSetOpensWithItsFramesAndState) {
  std::vector<std::string> files;
  // The files are written as f2, f1, f0, so the sort by name must reverse the order they were
  // given in.
  for (int i = 0; i < 3; ++i) files.push_back(Bmp("f" + std::to_string(2 - i) + ".bmp", Gradient(64, 48, false)));
  files.push_back((dir / "readme.txt").string());
  std::ofstream(files.back()) << "not a frame";
  ASSERT_TRUE(OpenFiles(s, {files, kFilterBmp}));
  EXPECT_EQ(s.Frames.FrameCount, 3);  // the text file is left out
  EXPECT_EQ(FileNameOf(s.Frames.FrameFileNames[0]), "f0.bmp");  // sorted by name
  EXPECT_EQ(s.FrameW, 64);
  EXPECT_EQ(s.FrameH, 48);
  EXPECT_EQ(s.AlignState, AlignStage::Opened);
  EXPECT_EQ(s.ViewState, PreviewShows::Frames);
  EXPECT_TRUE(s.StageReached == StagesOpen::AlignOnly);
  EXPECT_EQ(s.Recording.Source, SourceKind::Bmp);
  EXPECT_TRUE(s.Recording.IndexedSource);
  // The preview slider runs over frame indices 0 to FrameCount - 1.
  EXPECT_EQ(s.Controls.Slider("PreviewSlider").Max, 2);
  EXPECT_EQ(s.Data.StackSizeW, 64);
  // The set's type and folder are remembered in the key store for the next open.
  EXPECT_EQ(s.KeyStore.Get("Files", "Lasttype").value_or(""), "BMP");
  EXPECT_EQ(s.KeyStore.Get("Files", "Dir").value_or(""), dir.string());
  const auto summary = host.StatusTexts(kStatusSummary);
  EXPECT_NE(std::find(summary.begin(), summary.end(), "Frames : 3 Imagesize : 64x48"), summary.end());
  EXPECT_EQ(s.WindowCaption, "Lumivane processing BMP: " + (dir / "f0.bmp").string() + " (64x48)");
  EXPECT_EQ(FrameListItemText(s, 1), "f1.bmp");
  // Every frame holds the same ramp, so frame 2 (f2.bmp) must read back as that ramp.
  ReadFrame(s, 2);
  EXPECT_EQ(s.Work.Bitmap, Gradient(64, 48, false));
}

TEST_F(OpenFixture, MissingOrBrokenFilesLeaveTheSessionAsItWas) {
  std::vector<std::string> good = {Bmp("a.bmp", Gradient(32, 32, false)), Bmp("b.bmp", Gradient(32, 32, false))};
  ASSERT_TRUE(OpenFiles(s, {good, 0}));
  const std::string broken = (dir / "broken.bmp").string();
  // Only the BMP magic and two more bytes: a file that exists but cannot be read as an image.
  std::ofstream(broken, std::ios::binary) << "BM\x10\x00";
  struct Case { std::vector<std::string> files; const char* title; };
  const Case cases[] = {
      {{(dir / "gone.bmp").string()}, "Missing file"},
      {{broken}, "Open error"},
  };
  // Each failed open must leave the earlier two-frame 32 x 32 set open, and must name the
  // offending file in its message.
  for (const Case& c : cases) {
    EXPECT_FALSE(OpenFiles(s, {c.files, 0}));
    const Message m = host.Messages().back();
    EXPECT_EQ(m.Title, c.title);
    EXPECT_NE(m.Text.find(c.files.front()), std::string::npos) << m.Text;
    EXPECT_EQ(s.Frames.FrameCount, 2);
    EXPECT_EQ(s.AlignState, AlignStage::Opened);
    EXPECT_EQ(s.FrameW, 32);
  }
  // Message 0 is the missing-file one, so the good open before it posted no message. The path
  // follows the colon with no space.
  EXPECT_EQ(host.Messages()[0].Text, "non existing file :" + (dir / "gone.bmp").string());
}

TEST_F(OpenFixture, ColourQuestionsFollowTheColourTest) {
  std::vector<std::string> colour = {Bmp("c1.bmp", Gradient(200, 200, true)), Bmp("c2.bmp", Gradient(200, 200, true))};
  // The host answers Yes and ticks the "do not ask again" box, which turns autodetection on.
  host.Answer(kResultYes, true);
  ASSERT_TRUE(OpenFiles(s, {colour, 0}));
  Message m = host.Messages().back();
  EXPECT_EQ(m.Title, "Colourimage");
  EXPECT_EQ(m.Text, "Image seems to be in colour, process in colour ?");
  EXPECT_EQ(m.CheckText, "Do not ask this again, autodetect colour/B-W ");
  EXPECT_TRUE(s.Controls.Checked("Colourstack"));
  EXPECT_TRUE(s.Controls.Checked("Colourprocess2"));
  EXPECT_TRUE(s.Controls.Checked("AutoDetectColour"));  // the box was ticked
  // Autodetecting now: a grey set unchecks colour without asking.
  const size_t asked = host.Messages().size();
  std::vector<std::string> grey = {Bmp("g1.bmp", Gradient(200, 200, false)), Bmp("g2.bmp", Gradient(200, 200, false))};
  ASSERT_TRUE(OpenFiles(s, {grey, 0}));
  EXPECT_EQ(host.Messages().size(), asked);
  EXPECT_FALSE(s.Controls.Checked("Colourstack"));
}

TEST_F(OpenFixture, ASingleImageIsTwoIdenticalFrames) {
  const std::string one = Bmp("single.bmp", Gradient(40, 30, false));
  ASSERT_TRUE(OpenFiles(s, {{one}, 0}));
  EXPECT_TRUE(s.Recording.SingleImage);
  EXPECT_EQ(s.Frames.FrameCount, 2);
  EXPECT_EQ(s.Frames.FrameFileNames[1], one);
  // The copy is given quality 1.0 in the quality order.
  EXPECT_EQ(s.Frames.QualityOrder[1].Quality, 1.0f);
  // The wavelet tab is asked for, but stays closed until the image has been stacked.
  EXPECT_EQ(s.ViewState, PreviewShows::Limited);
  // The selected tab stays on the first one.
  EXPECT_EQ(s.SelectedTab, 0);
}

TEST_F(OpenFixture, DroppedFilesOfAnotherKindAreSkipped) {
  // A 16-bit PNG with one known sample, so the full-depth read can be checked.
  Image16 px(16, 8);
  px.Pixel(3, 2)[0] = 0x1234;
  const std::string png = (dir / "a.png").string();
  codecs::WritePNG16(png, px);
  const std::string bmp = Bmp("b.bmp", Gradient(16, 8, false));
  // The PNG is the first file and sets the kind, so the BMP of another kind is dropped and only
  // one image opens.
  ASSERT_TRUE(OpenDroppedFiles(s, {png, bmp}));
  EXPECT_EQ(s.Recording.Source, SourceKind::Png);
  EXPECT_TRUE(s.Recording.SingleImage);  // only the PNG: one frame
  EXPECT_TRUE(s.Recording.DeepPng);
  EXPECT_EQ(s.Work.DeepFrame.Pixel(3, 2)[0], 0x1234);
  EXPECT_EQ(s.Work.DeepFrame.Width(), 17);  // (w + 1) x (h + 1)

  // A text file alone opens nothing and brings the drag-and-drop warning.
  EXPECT_FALSE(OpenDroppedFiles(s, {(dir / "x.txt").string()}));
  EXPECT_EQ(host.Messages().back().Title, "Warning");
  EXPECT_EQ(host.Messages().back().Text, "Used File-format not available for drag&drop");
}

TEST_F(OpenFixture, StretchPolicyAsksOnlyWhenSetToAsk) {
  // Answering Yes with the box ticked both stretches and stores Yes as the default in both stretch
  // controls.
  host.Answer(kResultYes, true);
  EXPECT_TRUE(DecideStretch(s, "Tiff format"));
  EXPECT_EQ(host.Messages().back().Text, "Stretch intensity-levels ");
  EXPECT_EQ(host.Messages().back().CheckText, "Make my choice the default for TIF/FITS");
  EXPECT_EQ(s.Controls.Index("Fittifstretch"), 1);  // made the default
  EXPECT_EQ(s.Controls.Index("RecFITTIFSTRETCH"), 1);
  const size_t asked = host.Messages().size();
  // With the default now set to stretch, this call returns true without a new question. The count
  // check below covers it.
  EXPECT_TRUE(DecideStretch(s, "Fit format"));
  // Index 2 means no stretch, decided without asking.
  s.Controls.SetIndex("Fittifstretch", 2);
  EXPECT_FALSE(DecideStretch(s, "Fit format"));
  EXPECT_EQ(host.Messages().size(), asked);
}

TEST_F(OpenFixture, SlotReadsReportWhatTheySawWithoutTouchingTheSession) {
  std::vector<std::string> files = {Bmp("m_R.bmp", Gradient(8, 8, false)), Bmp("m_G.bmp", Gradient(8, 8, false))};
  ASSERT_TRUE(OpenFiles(s, {files, 0}));
  // Colour is cleared and frame 1's tag is blanked, so any change must come from the slot read's
  // log.
  s.Controls.SetChecked("Colourstack", false);
  s.Frames.FrameChannelTag[1] = kTagNone;
  SlotReadLog log;
  // The read fills slot 3 and notes what it saw in the log, but writes nothing to the frame tags
  // or controls until MergeSlotLog.
  ReadFrameToSlot(s, 3, 1, log);
  EXPECT_EQ(s.Slots[3].SlotImage, Gradient(8, 8, false));
  EXPECT_EQ(s.Frames.FrameChannelTag[1], kTagNone);  // not yet
  EXPECT_FALSE(s.Controls.Checked("Colourstack"));
  MergeSlotLog(s, log);
  EXPECT_EQ(s.Frames.FrameChannelTag[1], kTagRed);  // m_G sorts first, m_R is frame 1
  EXPECT_TRUE(s.Controls.Checked("Colourstack"));
}

}  // namespace lumivane::input

namespace lumivane::input {

// The clipboard picture is written to the cache folder and opened as a single image made of that
// one file twice.
TEST_F(OpenFixture, AClipboardPictureIsASingleImageKeptInTheCacheFolder) {
  const Bitmap24 picture = Gradient(30, 20, false);
  s.AppDir = dir.string();
  s.CacheDir = (dir / "cache").string();
  std::filesystem::create_directories(s.CacheDir);
  ASSERT_TRUE(OpenClipboardPicture(s, picture));
  const std::string kept = (dir / "cache" / "cliplumivane.bmp").string();
  EXPECT_FALSE(std::filesystem::exists(dir / "cliplumivane.bmp"));
  EXPECT_EQ(s.Frames.FrameFileNames[0], kept);
  EXPECT_EQ(s.Frames.FrameFileNames[1], kept);
  EXPECT_TRUE(s.Recording.SingleImage);
  EXPECT_EQ(s.Recording.Source, SourceKind::Bmp);
  EXPECT_EQ(s.Data.StackSizeW, 30);
  ReadFrame(s, 1);
  EXPECT_EQ(s.Work.Bitmap, picture);
  // An empty bitmap does not open.
  EXPECT_FALSE(OpenClipboardPicture(s, Bitmap24()));
}

}  // namespace lumivane::input

namespace lumivane::input {

TEST_F(OpenFixture, WorkersReadTheSetThroughTheirOwnSlotReaders) {
  const std::vector<std::string> set = {Bmp("w0.bmp", Gradient(24, 16, false)), Bmp("w1.bmp", Gradient(24, 16, false)),
                                        Bmp("w2.bmp", Gradient(24, 16, false))};
  ASSERT_TRUE(OpenFiles(s, {set, 0}));
  // The reader takes the set as opened. The file removed next is seen as missing only when its
  // frame is read.
  RecordingFrames frames(s);
  fs::remove(set[2]);
  SlotReadLog log;
  frames.ReadToSlot(3, 1, log);
  EXPECT_EQ(s.Slots[3].SlotImage.Width(), 24);
  EXPECT_EQ(log.Width, 24);
  EXPECT_TRUE(s.Slots[2].SlotImage.Empty()) << "only the asked slot is written";
  // Reading the removed file must throw an Error with this exact text.
  try {
    frames.ReadToSlot(0, 2, log);
    ADD_FAILURE() << "a missing frame file was read";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "the file is missing");
  }
  // Skip records the frame's file in the log's skipped list, so the run can report it.
  frames.Skip(log, 2, "the file is missing");
  ASSERT_EQ(log.Skipped.size(), 1u);
  EXPECT_EQ(log.Skipped[0].File, set[2]);
  // Slot indices run from 0 to kWorkerSlots - 1, so kWorkerSlots itself is refused.
  EXPECT_THROW(frames.ReadToSlot(kWorkerSlots, 0, log), Error);
}

TEST_F(OpenFixture, ARecordingWithoutReadersFailsEveryWorkerRead) {
  // A SER source is set by hand with no reader opened, so each worker read must throw an Error
  // saying the reader is not set up.
  s.Recording.Source = SourceKind::Ser;
  s.Recording.IndexedSource = true;
  s.Recording.OpenedFileName = "/no/such.ser";
  RecordingFrames frames(s);
  SlotReadLog log;
  try {
    frames.ReadToSlot(0, 0, log);
    ADD_FAILURE() << "read without a reader";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("not set up"), std::string::npos) << e.what();
  }
  // For this SER source, FileOf gives the recording's own file name for frame 5, a frame that was
  // never read.
  EXPECT_EQ(frames.FileOf(5), "/no/such.ser");
}

}  // namespace lumivane::input

// Choosing frames by hand: used or left out through the quality order, counts, tags, sorting.
#include "align/frame_selection.hpp"

#include <gtest/gtest.h>

#include "session/session.hpp"

namespace lumivane::align {

namespace {

void ImageSet(Session& s, std::vector<std::string> names) {
  s.Frames.FrameCount = static_cast<int>(names.size());
  s.Frames.ResizeEntries(s.Frames.FrameCount + 1);
  for (size_t i = 0; i < names.size(); ++i) s.Frames.FrameFileNames[i] = names[i];
  s.Recording.IndexedSource = true;
  s.Recording.Source = SourceKind::Bmp;
}

}  // namespace

TEST(FrameSelection, BoxesFollowTheQualityOrderAndCount) {
  Session s;
  ImageSet(s, {"/a/f0.bmp", "/a/f1.bmp", "/a/f2.bmp", "/a/f3.bmp", "/a/f4.bmp"});
  SetFrameUsed(s, 4, false);  // position 4 is frame 4 before sorting
  EXPECT_TRUE(s.Frames.Entries[4].Excluded);
  EXPECT_EQ(UsedFrameCount(s), 4);
  // Sorted by quality: position 0 is the best frame, 3.
  for (int r = 0; r < 5; ++r) s.Frames.QualityOrder[static_cast<size_t>(r)].Frame = (3 + r) % 5;
  s.Alignment.QualitySortedView = true;
  EXPECT_EQ(FrameAtListPosition(s, 0), 3);
  EXPECT_FALSE(FrameUsed(s, 1));  // frame 4
  SetFrameUsed(s, 0, false);
  EXPECT_TRUE(s.Frames.Entries[3].Excluded);
  EXPECT_EQ(UsedFrameCount(s, 1), 0);  // positions 0 and 1: frames 3 and 4
  EXPECT_EQ(CheckListItemText(s, 0), "f3.bmp");
  // The preview's caption: the real frame number, the rank, the quality against the best.
  s.Frames.QualityOrder[0].Quality = 10.0f;
  s.Frames.QualityOrder[2].Quality = 7.0f;
  EXPECT_EQ(PreviewCaption(s, 2), "Frame (1): 3/5 [Low quality 69.9 %]");
  s.ViewState = PreviewShows::Limited;
  EXPECT_EQ(PreviewCaption(s, 2), "Frame (1) :  (stacksize 1 / 5) [Low quality 69.9 %]");
  s.Alignment.QualitySortedView = false;
  s.ViewState = PreviewShows::Frames;
  EXPECT_EQ(PreviewCaption(s, 2), "Frame (3): 3/5");
  s.ScanBestFrame = 3;
  EXPECT_EQ(FrameSignColour(s, 3), 0x00FF00u);
  EXPECT_EQ(FrameSignColour(s, 4), 0xFF0000u);  // frame 4, left out
  EXPECT_EQ(FrameSignColour(s, 0), 0x008000u);
  CheckNone(s);
  EXPECT_EQ(UsedFrameCount(s), 0);
}

TEST(FrameSelection, TagKeysPrefixTheItemAndSortingIgnoresCase) {
  Session s;
  ImageSet(s, {"/a/c.bmp", "/a/b.bmp", "/a/A.bmp"});
  EXPECT_TRUE(TagFrameByKey(s, 1, 'r'));
  EXPECT_EQ(CheckListItemText(s, 1), "*R*b.bmp");
  EXPECT_TRUE(TagFrameByKey(s, 1, 'G'));  // the red prefix gives way
  EXPECT_EQ(CheckListItemText(s, 1), "*G*b.bmp");
  EXPECT_EQ(s.Frames.FrameChannelTag[1], 1);
  EXPECT_TRUE(TagFrameByKey(s, 1, 'X'));
  EXPECT_EQ(CheckListItemText(s, 1), "b.bmp");
  EXPECT_FALSE(TagFrameByKey(s, 1, 'Q'));
  s.Frames.Entries[2].Excluded = 1;
  ASSERT_TRUE(SortFramelist(s));
  EXPECT_EQ(s.Frames.FrameFileNames[0], "/a/A.bmp");
  EXPECT_EQ(s.Frames.FrameFileNames[1], "/a/b.bmp");
  EXPECT_EQ(s.Frames.FrameFileNames[2], "/a/c.bmp");
  EXPECT_EQ(UsedFrameCount(s), 3);
  s.Recording.Source = SourceKind::Ser;
  EXPECT_FALSE(SortFramelist(s));
}

TEST(FrameSelection, ATagBelongsToItsFrameInTheSortedViewAndThroughSorting) {
  Session s;
  ImageSet(s, {"/a/d.bmp", "/a/b.bmp", "/a/C.bmp", "/a/a.bmp"});
  // Ranked by quality: position p shows frame (p + 2) % 4.
  for (int r = 0; r < 4; ++r) s.Frames.QualityOrder[static_cast<size_t>(r)].Frame = (r + 2) % 4;
  s.Alignment.QualitySortedView = true;
  struct Key {
    int position;
    char key;
    int frame, tag;
    const char* item;
  };
  const Key keys[] = {{0, 'R', 2, kTagRed, "*R*C.bmp"}, {1, 'b', 3, kTagBlue, "*B*a.bmp"}, {3, 'L', 1, kTagLuminance, "*L*b.bmp"}};
  for (const Key& k : keys) {
    ASSERT_TRUE(TagFrameByKey(s, k.position, k.key));
    EXPECT_EQ(s.Frames.FrameChannelTag[static_cast<size_t>(k.frame)], k.tag) << k.key;
    EXPECT_EQ(CheckListItemText(s, k.position), k.item);
  }
  EXPECT_EQ(s.Frames.FrameChannelTag[0], kTagNone);  // frame 0 (d.bmp, position 2) untagged
  EXPECT_EQ(CheckListItemText(s, 2), "d.bmp");
  // Sorting moves every tag with its file: a, b, C, d.
  ASSERT_TRUE(SortFramelist(s));
  const std::uint8_t sorted[] = {kTagBlue, kTagLuminance, kTagRed, kTagNone};
  for (int f = 0; f < 4; ++f) EXPECT_EQ(s.Frames.FrameChannelTag[static_cast<size_t>(f)], sorted[f]) << "frame " << f;
  EXPECT_EQ(CheckListItemText(s, 0), "*B*a.bmp");
  EXPECT_EQ(CheckListItemText(s, 2), "*R*C.bmp");
}

}  // namespace lumivane::align

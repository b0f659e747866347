/*
 * Checks how a stage tab request is gated by the stage reached and what the selection changes in
 * the session: the shown tab, the preview view state, the tab colours, and whether project saving
 * and the process button are enabled.
 */
#include "session/stage_tabs.hpp"

#include <gtest/gtest.h>

#include "session/session.hpp"

namespace lumivane {

// Stack needs stage 1 and wavelet needs stage 3; a refused request drops to stack when that is
// allowed, otherwise to align.
TEST(StageTabs, GateTable) {
  struct Case { int requested, stageReached, shown; };
  const Case cases[] = {
      {kTabAlign, 0, kTabAlign},   {kTabAlign, 3, kTabAlign},     // align is always allowed
      {kTabStack, 0, kTabAlign},   {kTabWavelet, 0, kTabAlign},   // nothing stacked yet
      {kTabStack, 1, kTabStack},   {kTabWavelet, 1, kTabStack},   // after the limit stage
      {kTabStack, 3, kTabStack},   {kTabWavelet, 3, kTabWavelet}, // after stacking
  };
  for (const Case& c : cases)
    EXPECT_EQ(GateStageTab(c.requested, c.stageReached), c.shown) << c.requested << " at " << c.stageReached;
}

// A refused tab leaves the view state as it was, and only the tab actually shown is coloured as
// selected.
TEST(StageTabs, WaveletBeforeStackingShowsAlignAndLeavesViewState) {
  Session s;
  s.ViewState = PreviewShows::Limited;
  TabPagesOutcome o = SelectStageTab(s, kTabWavelet);
  EXPECT_EQ(o.Tab, kTabAlign);
  EXPECT_EQ(s.SelectedTab, kTabAlign);
  EXPECT_EQ(s.ViewState, PreviewShows::Limited);
  EXPECT_EQ(o.TabColours[0], kTabColourSelected);
  EXPECT_EQ(o.TabColours[1], kTabColourClosed);
  EXPECT_EQ(o.TabColours[2], kTabColourClosed);
}

TEST(StageTabs, StackAndWaveletTabsSetViewStateAndLeaveTheLayersToTheCaller) {
  Session s;
  s.StageReached = StagesOpen::All;
  s.Wavelet.LayersDirty = true;
  // Dirty layers stay dirty here: the outcome reports no recompute, so recomputing them is left to
  // the caller.
  s.Controls.SetIndex("CopyConvolveMethod", 0);
  EXPECT_EQ(SelectStageTab(s, kTabStack).Tab, kTabStack);
  EXPECT_EQ(s.ViewState, PreviewShows::Stack);
  TabPagesOutcome o = SelectStageTab(s, kTabWavelet);
  EXPECT_EQ(s.ViewState, PreviewShows::Wavelet);
  EXPECT_FALSE(o.LayersRecomputed);
  EXPECT_TRUE(s.Wavelet.LayersDirty);
  EXPECT_EQ(s.Controls.Index("ConvolveMethod"), 0);
  EXPECT_EQ(o.TabColours[0], kTabColourOpen);
  EXPECT_EQ(o.TabColours[2], kTabColourSelected);
}

TEST(StageTabs, ProjectSavingAndProcessButton) {
  Session s;
  s.AlignState = AlignStage::Tracked;
  // Project saving follows the align state, and a checked Autoprocessbox disables the process
  // button.
  EXPECT_TRUE(SelectStageTab(s, kTabAlign).ProjectSaveEnabled);
  s.AlignState = AlignStage::Opened;
  EXPECT_FALSE(SelectStageTab(s, kTabAlign).ProjectSaveEnabled);
  s.Controls.SetChecked("Autoprocessbox", true);
  EXPECT_FALSE(SelectStageTab(s, kTabAlign).ProcessButtonEnabled);
}

}  // namespace lumivane

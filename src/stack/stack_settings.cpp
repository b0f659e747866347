/*
 * Copies the stacking options from the controls into a StackSettings value, one control read per
 * field, so a stack runs from a fixed snapshot.
 */
#include "stack/stack_settings.hpp"

#include "session/controls.hpp"

namespace lumivane::stack {

StackSettings ReadStackSettings(const Controls& c) {
  StackSettings st;
  // Position and tag come from a single slider read, so they belong to the same state.
  const SliderState slider = c.Slider("StackSlider");
  st.SliderPosition = slider.Position;
  st.SliderTag = slider.Tag;
  st.LimitMethod = c.Index("LimitMethod");
  // Only item 1 of MultiAlign selects per-point limits; every other index means one limit for all
  // points.
  st.PerPointLimit = c.Index("MultiAlign") == 1;
  st.SizeOption = c.Index("StackSizeOption");
  st.Resampled = c.Checked("Resampled");
  st.ResampleFactor = c.Double("Resamplespin");
  st.ResampleMethod = c.Index("ResampleMethod");
  st.Drizzling = c.Checked("Drizzling");
  st.PixFrac = c.Double("PixFrac");
  st.Subpixel = c.Checked("SubpixelStack");
  // Only item 1 selects bicubic; any other index leaves bilinear sampling.
  st.Bicubic = c.Index("SubpixelInterpolation") == 1;
  st.Derotate = c.Checked("derotate1");
  st.Neighbours = c.Int("IDWPts");
  st.CorrectGeometry = c.Checked("CorrectGeometryCheckbox");
  st.IntensityBalance = c.Checked("NewIntensBalance");
  st.ColourProcess = c.Checked("Colourprocess2");
  st.ColourStack = c.Checked("Colourstack");
  st.RedBlueSwap = c.Checked("RedBlueSwap");
  st.Lrgb = c.Checked("LRGB2");
  st.Debayer = c.Checked("Avidebay");
  st.DebayerFullDepth = c.Checked("DebayerFullDepth");
  st.Stretch = c.Checked("Histostretch");
  st.KeepSerBits = c.Checked("KeepSerBits");
  st.UseFlat = c.Checked("UseFlatfield");
  st.UseDark = c.Checked("UseDarkframe");
  st.DarkAdjust = c.Double("DarkframeAdjust");
  // The core count is taken as set; StackFrames later clamps the job count to the worker slots.
  st.Cores = c.Int("Cores");
  return st;
}

}  // namespace lumivane::stack
